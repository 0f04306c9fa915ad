#!/usr/bin/env bash
# Builds halvexfs when needed and runs it with the given arguments:
#   scripts/halvexfs.sh path join /srv/data plan.txt
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-deps.sh" build >&2
if [[ ! -f "$root/build/default/build.ninja" ]]; then
  (cd "$root" && cmake --preset default) >&2
fi
# installable: the tool and everything else cmake --install installs.
cmake --build "$root/build/default" --target installable >&2
exec "$root/build/default/bin/halvexfs" "$@"
