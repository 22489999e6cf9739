#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (offscreen, with a real keyring).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup
scripts/format-check
scripts/build
export QT_QPA_PLATFORM=offscreen
jobs=${VANTRO_JOBS:-$(nproc 2>/dev/null || echo 2)}
dbus-run-session -- scripts/with-keyring \
    ctest --test-dir build --output-on-failure --parallel "$jobs" "$@"
