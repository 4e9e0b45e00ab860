# The commands the README and the pages under docs/ give work when pasted into a fresh machine
# as root, where there is no sudo, as much as for a user with sudo: no command in them starts
# with sudo, every script they name is there, and the Debian package blocks (the README's
# Install and docs/install.md's) are the one script, scripts/package, which this test then runs
# as a fresh root shell would (env -i, no sudo on the PATH), into a build directory of its own,
# with apt-get only simulating the install. Every page they link to is there, too.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
readme=$TREVAN_SOURCE_DIR/README.md
install_page=$TREVAN_SOURCE_DIR/docs/install.md
pages=("$readme" "$TREVAN_SOURCE_DIR"/docs/*.md)
for page in "$readme" "$install_page" "$TREVAN_SOURCE_DIR/docs/testing.md"; do
  [ -f "$page" ] || fail "${page#"$TREVAN_SOURCE_DIR"/} is missing"
done

# blocks HEADING FILE...: the commands of the ```sh blocks, or of those under HEADING, comments removed.
blocks() {
  awk -v want="$1" '
    FNR == 1 { heading = ""; inside = 0 }
    /^#+ / { heading = $0; sub(/^#+ /, "", heading) }
    /^```sh$/ { inside = (want == "" || heading == want); next }
    /^```/ { inside = 0; next }
    inside { sub(/[[:space:]]+#.*$/, ""); if ($0 != "") print }' "${@:2}"
}
commands=$(blocks "" "${pages[@]}")
[ -n "$commands" ] || fail "the README and docs/ have no sh command blocks"

with_sudo=$(grep -E '(^|[;&|(][[:space:]]*)sudo([[:space:]]|$)' <<<"$commands" || true)
[ -z "$with_sudo" ] || fail "commands in the README or docs/ that need sudo, which root on a fresh machine lacks: $with_sudo"
ok "none of the $(wc -l <<<"$commands") commands of the README and docs/ starts with sudo"

for script in $(grep -oE '(^|[[:space:]])scripts/[a-z-]+' <<<"$commands" | sort -u); do
  [ -x "$TREVAN_SOURCE_DIR/$script" ] || fail "the README or docs/ run $script, which is not an executable script"
done
ok "every script the README and docs/ run is there and executable"

package_block=$(blocks "Install" "$readme")
[ "$package_block" = scripts/package ] || fail "the README's Install block is not just scripts/package: $package_block"
package_block=$(blocks "As a Debian package" "$install_page")
[ "$package_block" = scripts/package ] || fail "docs/install.md's Debian package block is not just scripts/package: $package_block"
ok "the Debian package blocks are scripts/package"

# Links to pages of the checkout, and to their headings: a page or heading moved or renamed must
# not leave a newcomer at a dead end. Headings are named as GitHub names them (lower case,
# punctuation dropped, spaces as hyphens).
anchors() { sed -n 's/^#\{1,\} //p' "$1" | tr '[:upper:]' '[:lower:]' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'; }
for page in "${pages[@]}"; do
  for link in $(grep -oE '\]\([^)[:space:]]+\)' "$page" | sed 's/^](//; s/)$//'); do
    case $link in [a-z]*:*) continue ;; esac # another site
    target=${link%%#*}
    file=$(dirname "$page")/$target
    [ -z "$target" ] && file=$page
    [ -e "$file" ] || fail "${page#"$TREVAN_SOURCE_DIR"/} links to $target, which is not there"
    if [ "$link" != "$target" ]; then
      anchors "$file" | grep -qxF "${link#*#}" || fail "${page#"$TREVAN_SOURCE_DIR"/} links to $link, a heading that is not there"
    fi
  done
done
ok "every page and heading the README and docs/ link to is there"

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
