# --help and --version print on stdout and exit 0, as GNU programs do, before the program goes
# near a window system: with no display at all, and with a DISPLAY no server answers on, they
# answer the same. A command line that names two ways of starting, an option twice, or --output
# without --root, is refused with status 2 and one line, before any window system too. Any other argument is ignored: the
# program starts as it always does. The options tried here and those the manual page lists are
# the ones the program's help lists, no more and no fewer.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
process_census "$tmp/census"
trap 'status=$?; nothing_left "$tmp/census" "${unused:-}" || status=1; rm -rf "$tmp"; exit $status' EXIT

# Every argument given to the program, one a line, for the check at the end.
: >"$tmp/tried"

# run ENV... -- ARGS...: the program in a bare environment; sets status, out and err.
run() {
  local env=()
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  (($# == 0)) || printf '%s\n' "$@" >>"$tmp/tried"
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

# Arguments that are none of the program's options, tried to show they are ignored.
others=(--bogus -x --fps -help --root=1 ---window)
for args in "--bogus" "-x --fps" "-help" "--root=1" "---window" "--window"; do
  read -ra argv <<<"$args"
  run -- "${argv[@]}"
  ((status == 1)) || fail "trevan $args without a display exits with $status, not the usual 1"
  [ "$err" = "trevan: cannot open display: DISPLAY is not set" ] || fail "trevan $args says: $err"
done
ok "other arguments are ignored, and --window is the default start: without a display the program says so as it always does"

# The screen-saver options are taken, with one dash as with two, and a value after = in both:
# without a display each says that it needs one.
for args in "--root" "-root" "--window-id 5" "-window-id 0x5" "--window-id=5" "-window-id=5"; do
  read -ra argv <<<"$args"
  run -- "${argv[@]}"
  line="trevan: ${argv[0]%%=*} draws on an X11 window and needs an X11 display, but DISPLAY is not set"
  ((status == 1)) && [ "$err" = "$line" ] || fail "trevan $args: status $status, not 1 with '$line', and says: $err"
done
ok "--root and --window-id are taken with one dash or two, the id after a blank or ="

# --output is taken after --root or before it, in each spelling: without WAYLAND_DISPLAY --root
# draws on X11, where there are no outputs to pick, which the program says before it looks for a
# display.
for args in "--root --output DP-1" "-output=DP-1 -root" "--output=DP-1 --root" "-root -output DP-1"; do
  read -ra argv <<<"$args"
  run -- "${argv[@]}"
  line="trevan: --output picks the Wayland output --root draws on, but here --root draws on an X11 window"
  ((status == 1)) && [ "$err" = "$line" ] || fail "trevan $args: status $status, not 1 with '$line', and says: $err"
done
ok "--output is taken with one dash or two, before or after --root, the name after a blank or ="

usage="usage: trevan [--window | --root [--output NAME] | --window-id ID]"
# stderr before the usage # arguments
refused=(
  "--root and --window-id cannot be given together#--root --window-id 5"
  "--window-id and --root cannot be given together#--window-id 5 --root"
  "--window and --root cannot be given together#--window --root"
  "-window and -window-id cannot be given together#-window -window-id=7"
  "--window-id is given twice#--window-id 1 --window-id 2"
  "-root is given twice#--root -root"
  "--window is given twice#--window --window"
  "'abc' is not a window id (a number, decimal or hexadecimal with 0x)#-window-id=abc"
  "-window-id needs a window id#-window-id"
  "--output picks the output --root draws on#--output DP-1"
  "-output picks the output --root draws on#--window-id 5 -output=DP-1"
  "--output needs the name of an output#--root --output"
  "--output needs the name of an output#--output= --root"
  "-output is given twice#--root --output A -output A"
)
for entry in "${refused[@]}"; do
  IFS='#' read -r why args <<<"$entry"
  read -ra argv <<<"$args"
  for where in "no display" "DISPLAY=$unused"; do
    env=()
    [ "$where" = "no display" ] || env=("$where")
    run "${env[@]}" -- "${argv[@]}"
    ((status == 2)) || fail "trevan $args ($where) exits with $status, not 2: $err"
    [ "$err" = "trevan: $why; $usage" ] || fail "trevan $args ($where) does not say the one line 'trevan: $why; $usage' but: $err"
    [ -z "$out" ] || fail "trevan $args ($where) writes to stdout: $out"
  done
  ok "trevan $args: status 2 and 'trevan: $why; $usage'"
done

run -- --root --window-id 5 --help
((status == 0)) && [[ $out == "Usage: trevan "* ]] || fail "trevan --root --window-id 5 --help does not print the help: $status $out $err"
ok "--help is answered whatever else the command line holds"

env -i PATH=/usr/bin:/bin "$TREVAN_PROGRAM" --help >/dev/full 2>"$tmp/err" && status=0 || status=$?
((status == 1)) || fail "trevan --help into a full disk exits with $status"
[ "$(wc -l <"$tmp/err")" = 1 ] || fail "trevan --help into a full disk says: $(cat "$tmp/err")"
ok "a help text that cannot be written is one line on stderr and status 1"

# What the program has: the options its help lists, each with the name of its value if it takes
# one ("--window-id ID"). The help is made from the table the program reads its options by.
run -- --help
mapfile -t listed < <(sed -n 's/^  \(--[a-z-]*\( [A-Z][A-Z]*\)\?\)  .*/\1/p' <<<"$out")
((${#listed[@]} >= 2)) || fail "the help lists no options: $out"
options=()
declare -A takes_value=()
for term in "${listed[@]}"; do
  options+=("${term%% *}")
  [[ $term != *" "* ]] || takes_value[${term%% *}]=1
done
has_option() {
  local option
  for option in "${options[@]}"; do [ "$option" = "$1" ] && return 0; done
  return 1
}

# This script tries every option, and nothing it takes for another argument is one. grep reads
# the file itself: fed by a pipe, it stops at its first match while the writer may still be
# writing, and the writer's SIGPIPE would fail the pipeline.
mapfile -t tried <"$tmp/tried"
for option in "${options[@]}"; do
  grep -qE -- "^-?$option(=|\$)" "$tmp/tried" || fail "the program has $option, which this script never tries"
done
for other in "${others[@]}"; do
  ! has_option "$other" || fail "$other is an option of the program's, not another argument"
done
for ((i = 0; i < ${#tried[@]}; i++)); do
  argument=${tried[i]}
  name=${argument%%=*}
  [[ $argument == -* ]] || continue
  for option in "$name" "-$name"; do
    if has_option "$option"; then
      # Its value, when it follows as an argument of its own.
      [[ -z ${takes_value[$option]:-} || $argument == *=* ]] || ((i += 1))
      continue 2
    fi
  done
  for other in "${others[@]}"; do [ "$argument" = "$other" ] && continue 2; done
  fail "this script tries $argument, which the program does not have and which is not among the other arguments"
done
ok "this script tries each of the program's options (${options[*]}) and no other"

# The manual page lists the same options under OPTIONS, with the same values, and in its
# SYNOPSIS the same ones again.
page=$TREVAN_SOURCE_DIR/resources/desktop/trevan.6
section() { sed -n "/^\.SH $1\$/,/^\.SH /p" "$page" | sed '1d;$d'; }
# .TP then ".B \-\-help" or ".BI \-\-window\-id " id"": the term of each item, as the help writes it.
mapfile -t documented < <(section OPTIONS | sed -n '/^\.TP/{n;p}' |
  sed -E 's/\\-/-/g; s/^\.BI? ([^ ]+)( "? *([^"]*)"?)?$/\1 \3/; s/ +$//' | tr '[:lower:]' '[:upper:]')
want=$(printf '%s\n' "${listed[@]}" | tr '[:lower:]' '[:upper:]' | sort)
got=$(printf '%s\n' "${documented[@]}" | sort)
[ "$got" = "$want" ] || fail "the manual page's OPTIONS lists
$got
where the program has
$want"
synopsis=$(section SYNOPSIS | grep -oE -- '(\\-){2}[a-z\\-]*[a-z]' | sed 's/\\-/-/g' | sort -u)
[ "$synopsis" = "$(printf '%s\n' "${options[@]}" | sort -u)" ] ||
  fail "the manual page's SYNOPSIS names $(echo $synopsis) where the program has ${options[*]}"
ok "the manual page lists the program's options under OPTIONS and in its SYNOPSIS, no more and no fewer"
