#!/bin/sh
# Installs the Debian packages the build and the tests need; quiet and quick when all are present.
set -e
PKGS="cmake ninja-build g++ clang libclang-rt-14-dev ccache qt6-base-dev libqt6printsupport6 qt6-translations-l10n libgl1-mesa-dev libgtest-dev libgmock-dev pkg-config libreadstat-dev pspp r-base-core r-cran-haven r-cran-foreign"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -q >/dev/null
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing >/dev/null
