# scripts/run with no display, as on a fresh root shell (env -i): it shows the program under a
# private Xvfb and saves a screenshot; when the program ends early, or Xvfb never comes up, it
# says so and fails. Whichever way it ends, it leaves no process and no temporary file behind.
# Short runs: TREVAN_DEMO_SECONDS=2.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/tmpdir" "$tmp/bin"
# A build of its own, so that the test leaves the checkout's build/release alone.
shot=$tmp/build/screenshot.png

# run_script ENV...: scripts/run in a session of its own; sets status and log, and checks that
# nothing of that session and no temporary file outlives it.
run_script() {
  rm -f "$shot"
  setsid --wait bash -c 'echo $$ >"$0"; exec "$@"' "$tmp/session" \
    env -i PATH="$tmp/bin:/usr/sbin:/usr/bin:/sbin:/bin" HOME="$tmp" TMPDIR="$tmp/tmpdir" TREVAN_DEMO_SECONDS=2 TREVAN_RUN_BUILD_DIR="$tmp/build" "$@" \
    "$TREVAN_SOURCE_DIR/scripts/run" >"$tmp/log" 2>&1 && status=0 || status=$?
  log=$(cat "$tmp/log")
  local left
  left=$(pgrep -s "$(cat "$tmp/session")" -a || true)
  [ -z "$left" ] || { pkill -KILL -s "$(cat "$tmp/session")" || true; fail "scripts/run left processes behind: $left"; }
  # Qt's own per-user fallback for XDG_RUNTIME_DIR, runtime-USER, is meant to stay.
  local files
  files=$(ls -A "$tmp/tmpdir" | grep -v '^runtime-' || true)
  [ -z "$files" ] || fail "scripts/run left temporary files: $files"
}

run_script
((status == 0)) || fail "scripts/run failed ($status): $(tail -n5 <<<"$log")"
[[ $log == *"Screenshot: $shot"* ]] || fail "scripts/run names no screenshot: $(tail -n3 <<<"$log")"
[ "$(identify -format '%wx%h' "$shot")" = 1920x1080 ] || fail "the screenshot is not 1920 x 1080"
ok "no display: the program ran under Xvfb and scripts/run saved a 1920 x 1080 screenshot, leaving nothing behind"
# Two seconds may light no slot at all; when one is lit, the crop of the spray shows it.
particles=$(sed -n 's/^Particles on screen: \([0-9]*\) .*/\1/p' <<<"$log")
[ -n "$particles" ] || fail "scripts/run does not say how many particles were on screen: $(tail -n3 <<<"$log")"
if ((particles > 0)); then
  [[ $log == *"enlarged "*" times: $tmp/build/spray.png"* ]] || fail "scripts/run names no crop of the spray: $(tail -n3 <<<"$log")"
  colours=$(convert "$tmp/build/spray.png" -format '%k' info:)
  ((colours > 1)) || fail "the crop of the spray is all one colour"
  ok "scripts/run counted $particles particles and saved an enlarged crop of them"
else
  ok "scripts/run counted no particle yet after 2 s, and said so"
fi

run_script QT_QPA_PLATFORM=linuxfb:fb=/nonexistent
((status != 0)) || fail "scripts/run succeeded although the program ended at once"
[[ $log == *"the program ended before the screenshot"* ]] || fail "scripts/run does not say the program ended: $(tail -n3 <<<"$log")"
[ ! -e "$shot" ] || fail "scripts/run took a screenshot without the program"
ok "a program that ends early: scripts/run says so and fails, with no screenshot"

# An Xvfb that never says which display it took.
printf '#!/bin/sh\nexec sleep 60\n' >"$tmp/bin/Xvfb"
chmod +x "$tmp/bin/Xvfb"
run_script
((status != 0)) || fail "scripts/run succeeded with an X server that never started"
[[ $log == *"Xvfb did not start"* ]] || fail "scripts/run does not say Xvfb did not start: $(tail -n3 <<<"$log")"
ok "an Xvfb that never starts: scripts/run says so and fails, and stops it"
