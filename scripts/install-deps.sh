#!/bin/sh
# Installs the Debian packages the build and the tests need; quiet and quick when all are present.
set -e
# The tests run the engine under a decimal-comma locale (it_IT.UTF-8): made here when missing.
if ! locale -a 2>/dev/null | grep -qi '^it_IT\.utf-\?8$'; then
  SUDO_L=""
  [ "$(id -u)" -ne 0 ] && SUDO_L="sudo"
  if ! command -v localedef >/dev/null 2>&1; then
    $SUDO_L apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive $SUDO_L apt-get install -y -q locales >/dev/null
  fi
  $SUDO_L localedef -i it_IT -f UTF-8 it_IT.UTF-8 || echo "it_IT.UTF-8 could not be made: the decimal-comma tests are skipped"
fi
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
