# What the program says on stderr when it starts. A start that cannot work is one line and exit
# status 1, never an abort, a core dump or a flood: a platform with no screen (linuxfb without
# its frame buffer), a Wayland socket that is not there while XDG_RUNTIME_DIR is unset (libwayland
# has its own say then), an X screen of 8-bit colour. A start that works prints nothing, even as
# root with no desktop session; Qt's diagnostics still come when asked for.
source "$(dirname "$0")/lib.sh"

private_x_session

# expect_refusal NAME LINE ENV...: in a bare environment with ENV, the program ends within 20 s
# with status 1, having written LINE and nothing else to stderr and nothing to stdout.
expect_refusal() {
  local name=$1 line=$2 status err
  shift 2
  env -i PATH=/usr/bin:/bin HOME="$tmp" "$@" "$TREVAN_PROGRAM" >"$tmp/out" 2>"$tmp/err" &
  program=$!
  stopped() { ! running "$program"; }
  wait_until 20 stopped || fail "$name: the program was still running after 20 s"
  wait "$program" && status=0 || status=$?
  program=
  err=$(cat "$tmp/err")
  ((status == 1)) || fail "$name: exit status $status, not 1; stderr: $err"
  [ "$err" = "$line" ] || fail "$name: stderr is not the one line '$line' but:
$(head -n 20 "$tmp/err")"
  [ ! -s "$tmp/out" ] || fail "$name: the program wrote to stdout: $(head -n3 "$tmp/out")"
  ok "$name: status 1 and the one line '$line'"
}

expect_refusal "linuxfb without a frame buffer" \
  "trevan: cannot start the 'linuxfb:fb=$tmp/no-fb0' window-system platform" QT_QPA_PLATFORM="linuxfb:fb=$tmp/no-fb0"
for platform in wayland ""; do
  expect_refusal "missing Wayland socket, no XDG_RUNTIME_DIR${platform:+, QT_QPA_PLATFORM=$platform}" \
    "trevan: cannot connect to the Wayland display 'missing'" WAYLAND_DISPLAY=missing ${platform:+QT_QPA_PLATFORM=$platform}
done
expect_refusal "missing Wayland socket in XDG_RUNTIME_DIR" \
  "trevan: cannot connect to the Wayland display 'missing'" WAYLAND_DISPLAY=missing QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR="$tmp"

# Names from the environment are repeated with their control characters escaped, on one line:
# a new line or an escape sequence in DISPLAY must not reach the terminal as one.
expect_refusal "a DISPLAY with a new line and an escape sequence" \
  "trevan: cannot open display 'evil\nline2\e[31m'" DISPLAY=$'evil\nline2\e[31m'
expect_refusal "a WAYLAND_DISPLAY with a terminal title sequence" \
  "trevan: cannot connect to the Wayland display 'w\e]0;owned\a'" WAYLAND_DISPLAY=$'w\e]0;owned\a' QT_QPA_PLATFORM=wayland
expect_refusal "a QT_QPA_PLATFORM with a carriage return" \
  "trevan: cannot start the 'linuxfb:fb=$tmp/no-fb0\rok' window-system platform" QT_QPA_PLATFORM=$'linuxfb:fb='"$tmp"$'/no-fb0\rok'
expect_refusal "an empty DISPLAY" "trevan: cannot open display: DISPLAY is not set" DISPLAY=
expect_refusal "an empty DISPLAY beside a missing Wayland socket" \
  "trevan: cannot connect to the Wayland display 'missing'" DISPLAY= WAYLAND_DISPLAY=missing

start_xvfb 8
expect_refusal "an 8-bit X screen" "trevan: the screen has 8-bit colour; trevan needs at least 15-bit colour" \
  DISPLAY="$display"

# run_shown ENV...: the program on the 24-bit server until its window shows and a second more,
# still running at the end.
start_xvfb 24
run_shown() {
  env -i PATH=/usr/bin:/bin HOME="$tmp" DISPLAY="$display" "$@" "$TREVAN_PROGRAM" >"$tmp/out" 2>"$tmp/err" &
  program=$!
  # Waiting is over when the window shows or the program has ended; what it said last tells why.
  shown_or_ended() { ! running "$program" || DISPLAY=$display xdotool search --onlyvisible --pid "$program" >/dev/null 2>&1; }
  wait_until 30 shown_or_ended || fail "no window of the program showed within 30 s ($*): $(tail -n5 "$tmp/err")"
  running "$program" || fail "the program ended before its window showed ($*): $(tail -n5 "$tmp/err")"
  sleep 1
  running "$program" || fail "the program ended early ($*): $(tail -n5 "$tmp/err")"
  kill -KILL "$program"
  wait "$program" 2>/dev/null || true
  program=
}
run_shown
[ ! -s "$tmp/err" ] || fail "a normal start without XDG_RUNTIME_DIR writes to stderr: $(head -n5 "$tmp/err")"
ok "a normal start with no XDG_RUNTIME_DIR and no LANG writes nothing to stderr, up to a second after its window shows"

# Qt loads the platform plugin while it connects, the time a normal start holds back what Qt
# says: the diagnostics of that very load show that start-up's messages come back too.
run_shown QT_DEBUG_PLUGINS=1
grep -q 'qt\.core\.plugin\..*platforms/libqxcb\.so' "$tmp/err" ||
  fail "QT_DEBUG_PLUGINS=1 shows nothing of how Qt loaded its xcb platform plugin: $(tail -n5 "$tmp/err")"
ok "QT_DEBUG_PLUGINS=1 shows Qt's plugin diagnostics, the platform plugin's load at start-up among them ($(wc -l <"$tmp/err") lines)"

run_shown QT_LOGGING_RULES='qt.qpa.*=true'
grep -q '^qt\.qpa\.' "$tmp/err" || fail "QT_LOGGING_RULES='qt.qpa.*=true' shows no qt.qpa messages: $(head -n5 "$tmp/err")"
ok "QT_LOGGING_RULES='qt.qpa.*=true' shows Qt's qt.qpa messages ($(wc -l <"$tmp/err") lines)"
