# Every test CTest lists has a name of words: no parameterised case is named by its index or by
# GoogleTest's dump of its bytes, which change from build to build, so `ctest -R NAME` always
# finds the same case. Run on the build's own test list.
set -euo pipefail
build=${1:?usage: case-names.sh BUILD_DIR}
listing=$(ctest --test-dir "$build" -N) || { echo "FAIL: ctest -N failed" >&2; exit 1; }
names=$(sed -n 's/^ *Test *#[0-9]*: //p' <<<"$listing")
[ -n "$names" ] || { echo "FAIL: ctest -N lists no tests" >&2; exit 1; }
bad=$(grep -E 'byte object|GetParam|/[0-9]+$|[[:space:]]' <<<"$names" || true)
[ -z "$bad" ] || { echo "FAIL: tests named by index, bytes or printed values:" >&2; echo "$bad" >&2; exit 1; }
echo "ok: all $(wc -l <<<"$names") tests have stable names of words"
