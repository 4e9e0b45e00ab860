# `cpack -G DEB` builds trevan_VERSION_ARCH.deb holding exactly the installed files under /usr,
# owned by root, with the binary stripped, and with Depends computed by dpkg-shlibdeps: one entry
# for the package of every shared library the binary links, and nothing else. apt accepts it.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

arch=$(dpkg --print-architecture)
deb=$(build_deb "$tmp/out")
ok "cpack -G DEB built $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
expect_field() {
  [ "$(field "$1")" = "$2" ] || fail "$1 is '$(field "$1")', expected '$2'"
}
expect_field Package trevan
expect_field Version "$TREVAN_VERSION"
expect_field Architecture "$arch"
expect_field Section games
expect_field Recommends qt6-wayland
[ -n "$(field Maintainer)" ] || fail "the package has no Maintainer"
[ "$(field Description | head -n1)" = "full-screen fountain of coloured sparks" ] ||
  fail "the package summary is '$(field Description | head -n1)'"
ok "control: trevan $TREVAN_VERSION $arch, section games, recommends qt6-wayland"

# Contents: the install list under /usr, plus the directories leading to it, all root's.
listing=$(dpkg-deb --contents "$deb")
files=$(echo "$listing" | awk '$1 !~ /^[dl]/ { sub(/^\.\/usr\//, "", $6); print $6 }' | sort)
links=$(echo "$listing" | awk '$1 ~ /^l/ { sub(/^\.\/usr\//, "", $6); print $6, $7, $8 }' | sort)
[ "$links" = "$(expected_links)" ] || fail "the package's links are '$links', not '$(expected_links)'"
[ "$files" = "$(expected_files | cut -d' ' -f2)" ] || {
  diff <(expected_files | cut -d' ' -f2) <(echo "$files") >&2 || true
  fail "the package's files differ from the install list under /usr (< expected, > packaged)"
}
owners=$(echo "$listing" | awk '{ print $2 }' | sort -u)
[ "$owners" = root/root ] || fail "package files are owned by $owners, not root/root"
outside=$(echo "$listing" | awk '$6 !~ /^\.\/usr\//')
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"
ok "contents: the $(echo "$files" | wc -l) installed files under /usr, owned by root/root"

dpkg-deb --extract "$deb" "$tmp/root"
copyright=$tmp/root/usr/$TREVAN_DOCDIR/copyright
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
# The licence's terms, as the copyright file indents them, are LICENSE's from "Permission" on.
terms() { sed -n '/^ *Permission/,$p' "$1" | sed 's/^ //; s/^\.$//'; }
diff <(terms "$TREVAN_SOURCE_DIR/LICENSE") <(terms "$copyright") >&2 || fail "the copyright file's terms differ from LICENSE"
ok "usr/share/doc/trevan/copyright carries LICENSE's MIT terms in Debian's format"
bin=$tmp/root/usr/$TREVAN_BINDIR/trevan
case $(file -b "$bin") in
*", stripped"*) ok "the packaged binary is stripped" ;;
*) fail "the packaged binary is not stripped: $(file -b "$bin")" ;;
esac

# owner LIBRARY-PATH: the installed package holding that file. On a merged /usr the loader finds
# libraries under /lib while dpkg may have them under /usr/lib, or the other way round.
owner() {
  local path candidates=("$1")
  case $1 in
  /usr/*) candidates+=("${1#/usr}") ;;
  *) candidates+=("/usr$1") ;;
  esac
  for path in "${candidates[@]}"; do
    dpkg-query --search "$path" 2>/dev/null | sed -n '1s/:.*//p' && return 0
  done
  return 1
}

needed=$(readelf --dynamic "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "readelf finds no NEEDED libraries in the packaged binary"
resolved=$(ldd "$bin")
wanted=$(for lib in $needed; do
  path=$(echo "$resolved" | awk -v l="$lib" '$1 == l && $2 == "=>" { print $3 }')
  [ -n "$path" ] || fail "ldd cannot find $lib"
  owner "$path" || fail "no installed package owns $path ($lib)"
done | sort -u)
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | sort -u)
[ "$depends" = "$wanted" ] || {
  diff <(echo "$wanted") <(echo "$depends") >&2 || true
  fail "Depends does not name exactly the packages of the linked libraries (< needed, > Depends)"
}
ok "Depends names the packages of the $(echo "$needed" | wc -w) linked libraries: $(echo "$depends" | paste -sd' ')"
[[ $(field Depends) == *"(>= "* ]] || fail "Depends carries no minimum versions: $(field Depends)"
ok "with dpkg-shlibdeps' minimum versions: $(field Depends)"

apt-get install --simulate --no-install-recommends "$deb" >"$tmp/apt.log" 2>&1 || {
  cat "$tmp/apt.log" >&2
  fail "apt-get install --simulate refuses the package"
}
ok "apt-get install --simulate ./$(basename "$deb") has every dependency at hand"
