#!/bin/sh
# Starts the main program from the program folder with the sample data sets as the working folder.
set -e
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
scratch="${TMPDIR:-/tmp}/KOLMEN"
mkdir -p "$scratch"
# The first run starts in the examples folder; later runs keep the folder the user chose.
[ -f "$scratch/kostore.ini" ] || printf '%s\n' "$top/examples" > "$scratch/kostore.ini"
cd "$top/examples"
exec "$top/$build/bin/kolmwin"
