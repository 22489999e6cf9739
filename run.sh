#!/usr/bin/env bash
# Installs what is missing, builds and starts Vantro.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup
scripts/build --target vantro
exec build/vantro "$@"
