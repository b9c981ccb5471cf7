#!/bin/sh
# scripts/flaky-tests on the log of a real CTest run with retries: a test that
# passes on its second try is named, one that fails both tries or passes at
# once is not, and a test whose output says "Test Passed." is judged by its
# exit code all the same.
#   flaky_tests_test.sh <flaky-tests script> <cmake> <ctest>
set -eu
script=$1 cmake=$2 ctest=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/project"
cat > "$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(flaky NONE)
enable_testing()
# Fails on its first try only: the first try leaves a mark.
function(fails_first_try name)
  add_test(NAME \${name} COMMAND sh -c "echo 'Test Passed.'; [ -e $work/\${name} ] || { touch $work/\${name}; exit 1; }")
endfunction()
fails_first_try(second_try_b)
fails_first_try(second_try_a)
add_test(NAME passes COMMAND true)
add_test(NAME always_fails COMMAND sh -c "echo 'Test Passed.'; exit 1")
CMAKE

"$cmake" -S "$work/project" -B "$work/build" >/dev/null
status=0
(cd "$work/build" && "$ctest" -j 4 --repeat until-pass:2 >/dev/null 2>&1) || status=$?
if [ "$status" -eq 0 ]; then
  echo "FAIL: ctest passed although always_fails failed twice" >&2
  exit 1
fi
got=$("$script" "$work/build/Testing/Temporary/LastTest.log")
expected="flaky: second_try_a, second_try_b"
if [ "$got" != "$expected" ]; then
  echo "FAIL: got '$got', expected '$expected'" >&2
  exit 1
fi

# A run without retries names none.
(cd "$work/build" && "$ctest" -R '^passes$' >/dev/null)
got=$("$script" "$work/build/Testing/Temporary/LastTest.log")
if [ "$got" != "flaky: none" ]; then
  echo "FAIL: got '$got' after a clean run" >&2
  exit 1
fi
echo "flaky-tests: ok"
