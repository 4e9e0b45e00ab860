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

# --pedantic shows every tag; errors and warnings count. Root is fine in a throw-away check.
lintian --pedantic --display-info --fail-on none "$deb" >"$tmp/lintian.log" 2>&1 ||
  fail "lintian could not check $(basename "$deb"): $(tail -n5 "$tmp/lintian.log")"
# One warning is let pass, by name and only for its one reason: AppStream 1.0 (Debian 13 on)
# fails the metainfo for want of a homepage (url-homepage-missing), and the project has none yet;
# the metainfo names no address that does not exist. Debian 12's lintian does not ask.
allowed=appstream-metadata-validation-failed
counted=$(grep -E '^[EW]: ' "$tmp/lintian.log" | grep -v ": $allowed " || true)
[ -z "$counted" ] || fail "lintian reports errors or warnings on $(basename "$deb"): $counted"
if grep -q ": $allowed " "$tmp/lintian.log"; then
  dpkg-deb -x "$deb" "$tmp/unpacked"
  report=$(appstreamcli validate-tree --no-net --pedantic "$tmp/unpacked/usr" 2>&1) || true
  others=$(grep -E '^[[:space:]]*[EW]: ' <<<"$report" | grep -vE ': url-homepage-missing( |$)' || true)
  [ -z "$others" ] || fail "lintian's $allowed is for more than the missing homepage: $others"
  echo "note: let pass $allowed, whose only reason is AppStream 1.0's url-homepage-missing"
fi
ok "lintian --pedantic: no error or warning on $(basename "$deb")"
# Built with dpkg-buildflags' hardening, the binary gives none of lintian's hardening tags, which
# are only infos and would not fail the run above.
hardening=$(grep -E '^[EWIPX]: .*hardening-' "$tmp/lintian.log" || true)
[ -z "$hardening" ] || fail "lintian finds the binary not hardened as Debian's packages are: $hardening"
ok "lintian --pedantic -I reports no hardening tag"
tags=$(grep -E '^[IPX]: ' "$tmp/lintian.log" || true)
[ -z "$tags" ] || echo "$tags" | sed 's/^/note: /'
