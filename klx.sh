#!/usr/bin/env bash
# Sets Keyloom up (packages, build) and starts klx; arguments pass through.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh"
exec "$here/build/src/klx" "$@"
