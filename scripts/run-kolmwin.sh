#!/bin/sh
# Starts the main program with the sample data sets as the working folder.
# It runs from a program folder of its own (build/run), refreshed from build/bin at every start, so the
# settings a user changes there (language, missing code ...) stay with the tried program and never
# reach the program folder the tests and kolmbatch use.
set -e
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/$build/bin"
run="$top/$build/run"
mkdir -p "$run"
for f in "$bin"/*; do
  name=$(basename "$f")
  if [ "$name" = KOLMEN.INI ] && [ -f "$run/KOLMEN.INI" ]; then continue; fi
  cp -p "$f" "$run/$name"
done
scratch="${TMPDIR:-/tmp}/KOLMEN"
mkdir -p "$scratch"
# The first run starts in the examples folder; later runs keep the folder the user chose.
[ -f "$scratch/kostore.ini" ] || printf '%s\n' "$top/examples" > "$scratch/kostore.ini"
cd "$top/examples"
echo "kolmwin: File > Load a Data Set opens survey.csv with survey.TXT, or commuters.csv with no parameter file"
echo "         (its description is inferred and shown before loading); see README.md."
exec "$run/kolmwin"
