#!/usr/bin/env bash
# scripts/run and scripts/test configure the same build folder with the same
# flags, so running one after the other rebuilds nothing. Stand-ins for cmake,
# ctest and dpkg-query record what the scripts ask for and build nothing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/fake" "$scratch/build/bin"
cat >"$scratch/fake/cmake" <<'FAKE'
#!/bin/sh
[ "$1" = -S ] && echo "$*" >>"$QS_FAKE_LOG"
exit 0
FAKE
printf '#!/bin/sh\nexit 0\n' >"$scratch/fake/ctest"
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$scratch/fake/dpkg-query"
printf '#!/bin/sh\nexit 0\n' >"$scratch/build/bin/quillsend"
chmod +x "$scratch/fake/"* "$scratch/build/bin/quillsend"

export PATH="$scratch/fake:$PATH" QS_BUILD_DIR="$scratch/build"
unset SUDO_USER
QS_FAKE_LOG="$scratch/run.log" "$root/scripts/run" --version >/dev/null
QS_FAKE_LOG="$scratch/test.log" "$root/scripts/test" >/dev/null

run=$(cat "$scratch/run.log")
test=$(cat "$scratch/test.log")
echo "scripts/run:  $run"
echo "scripts/test: $test"
[[ "$run" == *"-B $scratch/build "* ]] || { echo "scripts/run does not build in QS_BUILD_DIR"; exit 1; }
[ "$run" = "$test" ] || { echo "scripts/run and scripts/test configure the build differently"; exit 1; }
