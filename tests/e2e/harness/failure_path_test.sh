#!/usr/bin/env bash
# The harness's own failure paths, run from outside it: a failing command's exit code
# comes through with a screenshot kept, a command past its time is ended, and nothing
# that a run started outlives it.
set -euo pipefail
run_hermetic=$(dirname "$0")/run-hermetic
artifacts=$(mktemp -d)
trap 'rm -rf "$artifacts"' EXIT
failures=0
check() {
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

status=0
"$run_hermetic" --keep-artifacts "$artifacts" -- bash -c 'exit 3' || status=$?
check "a failing command's exit code comes through" test "$status" = 3
check "a failing command leaves a screenshot" test -s "$artifacts/failure-screen.png"

status=0
started=$SECONDS
"$run_hermetic" --timeout 2 -- sleep 60 || status=$?
check "a command past its time ends with 124" test "$status" = 124
check "and is ended within seconds" test $((SECONDS - started)) -lt 30

# A detached process (own session, as a daemon makes) is gone when the run ends.
"$run_hermetic" -- bash -c 'setsid sleep 987.25 </dev/null >/dev/null 2>&1 & exit 0'
check "no process of a run outlives it" bash -c '! pgrep -f "sleep 98[7].25" >/dev/null'

echo "$((5 - failures)) passed, $failures failed"
((failures == 0))
