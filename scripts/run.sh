#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it; with no file among
# the arguments it opens the example score (written first when it is
# missing): scripts/run.sh [-Key value ...] [file ...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
example=examples/minuet-in-g.mid
[ -f "$example" ] || python3 examples/make_minuet.py "$example"
# The program's own rule (UserDefaults::argumentsOutsidePairs): "-Key value"
# sets a default when a value follows and Key does not start with "-";
# every other argument names a file.
files=0
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  a=${args[i]}
  if [[ $a == -[!-]* ]] && ((i + 1 < ${#args[@]})); then
    i=$((i + 1))
  else
    files=$((files + 1))
  fi
done
if [ "$files" -eq 0 ]; then
  set -- "$@" "$example"
fi
exec build/stage/bin/OmbrinoApp "$@"
