# --help and --version print on stdout and exit 0, as GNU programs do, before the program goes
# near a window system: with no display at all, and with a DISPLAY no server answers on, they
# answer the same. Any other argument is ignored: the program starts as it always does.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
process_census "$tmp/census"
trap 'status=$?; nothing_left "$tmp/census" "${unused:-}" || status=1; rm -rf "$tmp"; exit $status' EXIT

# run ENV... -- ARGS...: the program in a bare environment; sets status, out and err.
run() {
  local env=()
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  env -i PATH=/usr/bin:/bin HOME="$tmp" "${env[@]}" "$TREVAN_PROGRAM" "$@" >"$tmp/out" 2>"$tmp/err" && status=0 || status=$?
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
}

# The two ways of having no window system: none named, and one named that is not there.
unused=:$((4000 + RANDOM % 1000))
while [ -e "/tmp/.X11-unix/X${unused#:}" ]; do unused=:$((${unused#:} + 1)); done
for where in "no display" "DISPLAY=$unused QT_QPA_PLATFORM=xcb"; do
  env=()
  [ "$where" = "no display" ] || read -ra env <<<"$where"
  for args in "--help" "--version" "-x --help" "--version --help"; do
    read -ra argv <<<"$args"
    run "${env[@]}" -- "${argv[@]}"
    ((status == 0)) || fail "trevan $args ($where) exits with $status: $err"
    [ -z "$err" ] || fail "trevan $args ($where) writes to stderr: $err"
    for first in "${argv[@]}"; do [[ $first == --help || $first == --version ]] && break; done
    case $first in
    --help) [[ $out == "Usage: trevan [--help | --version]"* ]] || fail "trevan $args prints no usage: $out" ;;
    --version) [ "$(head -n1 <<<"$out")" = "trevan $TREVAN_VERSION" ] || fail "trevan $args prints: $out" ;;
    esac
  done
  ok "--help and --version print and exit 0 with $where, the first of them given winning"
done

run -- --version
[[ $out == *"License MIT"* ]] || fail "--version names no licence: $out"
ok "--version names the MIT licence"

run -- --bogus
((status == 1)) || fail "trevan --bogus without a display exits with $status, not the usual 1"
[ "$err" = "trevan: cannot open display: DISPLAY is not set" ] || fail "trevan --bogus says: $err"
ok "another argument is ignored: without a display the program says so as it always does"

env -i PATH=/usr/bin:/bin "$TREVAN_PROGRAM" --help >/dev/full 2>"$tmp/err" && status=0 || status=$?
((status == 1)) || fail "trevan --help into a full disk exits with $status"
[ "$(wc -l <"$tmp/err")" = 1 ] || fail "trevan --help into a full disk says: $(cat "$tmp/err")"
ok "a help text that cannot be written is one line on stderr and status 1"
