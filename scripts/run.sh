#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it on the example
# score (written first when it is missing); arguments given replace the
# example: scripts/run.sh [-Key value ...] [file ...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
example=examples/minuet-in-g.mid
[ -f "$example" ] || python3 examples/make_minuet.py "$example"
if [ "$#" -eq 0 ]; then
  set -- "$example"
fi
exec build/stage/bin/OmbrinoApp "$@"
