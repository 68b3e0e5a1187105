#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it on the bundled example score.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
exec build/stage/bin/OmbrinoApp "$@"
