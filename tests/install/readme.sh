# The README's command blocks work when pasted into a fresh machine as root, where there is no
# sudo, as much as for a user with sudo: no command in them starts with sudo, every script they
# name is there, and the Debian package block is the one script, scripts/package, which this
# test then runs as a fresh root shell would (env -i, no sudo on the PATH), into a build
# directory of its own, with apt-get only simulating the install.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
readme=$TREVAN_SOURCE_DIR/README.md

# blocks [HEADING]: the commands of the ```sh blocks, or of those under HEADING, comments removed.
blocks() {
  awk -v want="$1" '
    /^#+ / { heading = $0; sub(/^#+ /, "", heading) }
    /^```sh$/ { inside = (want == "" || heading == want); next }
    /^```/ { inside = 0; next }
    inside { sub(/[[:space:]]+#.*$/, ""); if ($0 != "") print }' "$readme"
}
commands=$(blocks "")
[ -n "$commands" ] || fail "the README has no sh command blocks"

with_sudo=$(grep -E '(^|[;&|(][[:space:]]*)sudo([[:space:]]|$)' <<<"$commands" || true)
[ -z "$with_sudo" ] || fail "README commands that need sudo, which root on a fresh machine lacks: $with_sudo"
ok "none of the README's $(wc -l <<<"$commands") commands starts with sudo"

for script in $(grep -oE '(^|[[:space:]])scripts/[a-z-]+' <<<"$commands" | sort -u); do
  [ -x "$TREVAN_SOURCE_DIR/$script" ] || fail "the README runs $script, which is not an executable script"
done
ok "every script the README runs is there and executable"

package_block=$(blocks "As a Debian package")
[ "$package_block" = scripts/package ] || fail "the Debian package block is not just scripts/package: $package_block"
ok "the Debian package block is scripts/package"

# As root on a fresh machine: only PATH and HOME, and no sudo anywhere on that PATH.
fresh_path=/usr/sbin:/usr/bin:/sbin:/bin
if [ "$(id -u)" -eq 0 ]; then
  ! PATH=$fresh_path command -v sudo >/dev/null || echo "note: this machine has sudo; scripts/package must not use it as root"
fi
env -i PATH=$fresh_path HOME="$tmp" TREVAN_PACKAGE_BUILD_DIR="$tmp/build" \
  "$TREVAN_SOURCE_DIR/scripts/package" --simulate >"$tmp/package.log" 2>&1 || {
  tail -n 30 "$tmp/package.log" >&2
  fail "scripts/package --simulate failed"
}
deb=$tmp/build/trevan_${TREVAN_VERSION}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "scripts/package made no $(basename "$deb"): $(tail -n5 "$tmp/package.log")"
grep -q "^Built $deb\$" "$tmp/package.log" || fail "scripts/package does not say where the package is"
# Installed already (after scripts/package), it is put in again, not kept as the newest.
grep -q "^Inst trevan " "$tmp/package.log" || fail "apt-get would not install trevan: $(tail -n5 "$tmp/package.log")"
ok "scripts/package from a bare root environment builds $(basename "$deb") and apt-get would install it"
