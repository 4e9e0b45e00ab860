# A user building only the program needs none of the test libraries: configuring without the
# end-to-end tests' X11 libraries, or without GoogleTest, succeeds with one line saying what is
# left out, and the program still builds. With TREVAN_REQUIRE_TESTS, as scripts/test configures,
# the same gap stops the configure step. Missing libraries are played by CMake's
# CMAKE_DISABLE_FIND_PACKAGE_<name>, so the machine's packages stay as they are.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# configure NAME ARGS...: configures the sources into $tmp/NAME; sets status and err.
configure() {
  local name=$1
  shift
  "$CMAKE" -S "$TREVAN_SOURCE_DIR" -B "$tmp/$name" -G Ninja "$@" >"$tmp/$name.out" 2>"$tmp/$name.err" && status=0 || status=$?
  err=$(cat "$tmp/$name.err")
}

for missing in "X11|the end-to-end tests|libxtst-dev" "GTest|the tests|libgtest-dev"; do
  IFS='|' read -r package what names <<<"$missing"
  configure "no-$package" -DCMAKE_DISABLE_FIND_PACKAGE_$package=ON
  ((status == 0)) || fail "configuring without $package fails: $err"
  [ "$(wc -l <<<"$err")" = 1 ] || fail "configuring without $package says more than one line: $err"
  [[ $err == "Leaving out $what: "*"$names"* ]] || fail "configuring without $package says: $err"
  ok "without $package: configured, with the one line '$err'"

  configure "require-$package" -DCMAKE_DISABLE_FIND_PACKAGE_$package=ON -DTREVAN_REQUIRE_TESTS=ON
  ((status != 0)) || fail "with TREVAN_REQUIRE_TESTS, configuring without $package succeeds"
  [[ $err == *"$names"* ]] || fail "with TREVAN_REQUIRE_TESTS the error names no package: $err"
  ok "without $package and with TREVAN_REQUIRE_TESTS: the configure step fails, naming $names"
done

targets=$("$CMAKE" --build "$tmp/no-X11" --target help)
grep -q '^e2e_tests:' <<<"$targets" && fail "the build without X11 still has the e2e_tests target"
grep -q '^trevan:' <<<"$targets" || fail "the build without X11 has no trevan target"
"$CMAKE" --build "$tmp/no-GTest" --target trevan >"$tmp/build.log" 2>&1 || {
  tail -n 20 "$tmp/build.log" >&2
  fail "the program does not build without GoogleTest"
}
ok "without the test libraries the program builds and the left-out tests have no targets"
