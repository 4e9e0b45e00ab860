# lintian, Debian's own package checker, finds no error and no warning in the .deb cpack builds.
# The only tags let pass are those in the package's lintian-overrides, and each of them is
# preceded there by a comment giving the reason.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
deb=$(build_deb "$tmp/out")

overrides=$TREVAN_SOURCE_DIR/resources/debian/lintian-overrides
unexplained=$(awk '/^#/ { reason = 1; next } /^[[:space:]]*$/ { next } !reason { print } { reason = 0 }' "$overrides")
[ -z "$unexplained" ] || fail "lintian overrides without a comment giving the reason: $unexplained"
ok "every lintian override in the package comes with its reason"

# --pedantic shows every tag, --fail-on decides which count; root is fine in a throw-away check.
lintian --pedantic --display-info --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 || {
  grep -v 'running with root privileges' "$tmp/lintian.log" >&2
  fail "lintian reports errors or warnings on $(basename "$deb")"
}
ok "lintian --pedantic: no error or warning on $(basename "$deb")"
tags=$(grep -E '^[IPX]: ' "$tmp/lintian.log" || true)
[ -z "$tags" ] || echo "$tags" | sed 's/^/note: /'
