#!/usr/bin/env bash
# Sets Keyloom up (packages, build) and runs every test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh"
exec ctest --test-dir "$here/build" --output-on-failure -j"$(nproc)" "$@"
