# `cmake --install` puts exactly the program's files under the prefix it is given, or under the
# configured CMAKE_INSTALL_PREFIX, below DESTDIR, each with the mode a package would give it.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# check_tree ROOT: the files below ROOT are the expected ones, with their modes, and nothing else.
check_tree() {
  local root=$1 found
  [ -d "$root" ] || fail "nothing was installed under $root"
  found=$(cd "$root" && find . -type f -printf '%m %P\n' | sort -k2)
  if [ "$found" != "$(expected_files)" ]; then
    diff <(expected_files) <(echo "$found") >&2 || true
    fail "files under $root differ from the expected list (< expected, > installed)"
  fi
  local other
  other=$(cd "$root" && find . ! -type f ! -type d -printf '%P -> %l\n' | sort)
  [ "$other" = "$(expected_links)" ] || fail "links or special files under $root: $other, not $(expected_links)"
}

install_into "$tmp/usr-root" /usr
check_tree "$tmp/usr-root/usr"
[ "$(find "$tmp/usr-root" -mindepth 1 -maxdepth 1)" = "$tmp/usr-root/usr" ] ||
  fail "the install wrote outside DESTDIR/usr"
ok "--prefix /usr installs $(expected_files | wc -l) files under DESTDIR/usr"

install_into "$tmp/opt-root" /opt/trevan
check_tree "$tmp/opt-root/opt/trevan"
ok "--prefix /opt/trevan installs them under DESTDIR/opt/trevan"

install_into "$tmp/configured-root"
check_tree "$tmp/configured-root$TREVAN_PREFIX"
ok "without --prefix they go under the configured prefix $TREVAN_PREFIX"

bin=$tmp/usr-root/usr/$TREVAN_BINDIR/trevan
runpath=$(readelf -d "$bin" | grep -E 'R(UN)?PATH' || true)
[ -z "$runpath" ] || fail "the installed binary still points into the build tree: $runpath"
ok "the installed binary carries no build-tree RUNPATH"
