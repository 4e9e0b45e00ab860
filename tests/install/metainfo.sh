# The installed AppStream metainfo passes appstreamcli's validation on its own and together with
# the rest of the installed tree (the desktop entry it launches, the icon), and describes this
# version of the program.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
install_into "$tmp/root" /usr
id=io.github.trevan
metainfo=$tmp/root/usr/$TREVAN_DATADIR/metainfo/$id.metainfo.xml

# validate COMMAND TARGET: appstreamcli's verdict, passed if it passes, or if its only errors and
# warnings are the tags let pass here. AppStream 1.0 wants a homepage (url-homepage-missing, a
# warning that fails validation); the project has none yet, and the metainfo names no address it
# does not have. Debian 12's validator does not ask for one.
allowed='url-homepage-missing'
validate() {
  local report others
  report=$(appstreamcli "$1" --no-net --pedantic "$2" 2>&1) && return 0
  others=$(grep -E '^[[:space:]]*[EW]: ' <<<"$report" | grep -vE ": ($allowed)( |\$)" || true)
  [ -z "$others" ] && grep -qE '^[[:space:]]*[EW]: ' <<<"$report" || fail "appstreamcli $1: $report"
  echo "note: appstreamcli $1 lets pass only: $(grep -oE "$allowed" <<<"$report" | sort -u | tr '\n' ' ')"
}

validate validate "$metainfo"
ok "appstreamcli validate --no-net --pedantic accepts $id.metainfo.xml"

validate validate-tree "$tmp/root/usr"
ok "appstreamcli validate-tree finds the desktop entry and icon the metainfo refers to"

# text NAME: the text of the first <NAME> element that opens and closes on one line.
text() { sed -n "s|.*<$1>\(.*\)</$1>.*|\1|p" "$metainfo" | head -n1; }
[ "$(text id)" = "$id" ] || fail "the component id is '$(text id)', the file is named for $id"
[ "$(text name)" = "ТРЕВАН!" ] || fail "the component name is '$(text name)'"
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ "$launchable" = trevan.desktop ] || fail "the launchable is '$launchable'"
ok "the component $id is named ТРЕВАН! and launches trevan.desktop"

[ "$(text project_license)" = MIT ] || fail "the project licence is '$(text project_license)', LICENSE is MIT"
head -n1 "$TREVAN_SOURCE_DIR/LICENSE" | grep -qx 'MIT License' || fail "LICENSE is not the MIT licence"
ok "its project licence is MIT, as LICENSE says"

newest=$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n1)
[ "$newest" = "$TREVAN_VERSION" ] ||
  fail "the newest release in the metainfo is '$newest', the project is version $TREVAN_VERSION"
ok "its newest release is the project's version $TREVAN_VERSION"
