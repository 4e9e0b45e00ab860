# Sourced by the install, package and window-system tests. CMake hands every test the build's
# layout in TREVAN_* variables (see CMakeLists.txt here), so the scripts know no path of their own.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

ok() { echo "ok: $*"; }

# The files an install puts under its prefix, relative to it, with their modes.
expected_files() {
  printf '%s %s\n' \
    755 "$TREVAN_BINDIR/trevan" \
    644 "$TREVAN_DATADIR/applications/trevan.desktop" \
    644 "$TREVAN_DATADIR/icons/hicolor/48x48/apps/trevan.png" \
    644 "$TREVAN_DATADIR/metainfo/io.github.trevan.metainfo.xml" \
    644 "$TREVAN_DATADIR/xscreensaver/config/trevan.xml" \
    644 "$TREVAN_MANDIR/man6/trevan.6.gz" \
    644 "$TREVAN_DOCDIR/copyright" \
    644 "$TREVAN_DOCDIR/changelog.gz" \
    644 "$TREVAN_DATADIR/lintian/overrides/trevan" | sort -k2
}

# The links an install puts under its prefix, relative to it: the program in xscreensaver's
# directory of programs.
expected_links() {
  printf '%s -> %s\n' "$TREVAN_LIBEXECDIR/xscreensaver/trevan" "../../$TREVAN_BINDIR/trevan"
}

# install_into DESTDIR [PREFIX]: a plain `cmake --install` of the build into DESTDIR, under
# PREFIX or, without one, under the CMAKE_INSTALL_PREFIX the build was configured with.
install_into() {
  local destdir=$1 prefix=${2:-}
  local args=(--install "$TREVAN_BUILD_DIR")
  [ -n "$prefix" ] && args+=(--prefix "$prefix")
  DESTDIR=$destdir "$CMAKE" "${args[@]}" >"$destdir.log" 2>&1 || {
    cat "$destdir.log" >&2
    fail "cmake --install into $destdir failed"
  }
}

# build_deb OUTDIR: runs `cpack -G DEB` on the build into OUTDIR and prints the package's path.
build_deb() {
  local out=$1 deb
  "$CPACK" -G DEB --config "$TREVAN_BUILD_DIR/CPackConfig.cmake" -B "$out" >"$out.log" 2>&1 || {
    cat "$out.log" >&2
    fail "cpack -G DEB failed"
  }
  deb=$out/trevan_${TREVAN_VERSION}_$(dpkg --print-architecture).deb
  [ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$out")"
  echo "$deb"
}

# True while PID runs. A child that has exited stays a zombie until waited for, and kill -0 still
# finds a zombie, so the state letter in /proc is what tells.
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat:0:1}" != Z ]
}

# wait_until SECONDS COMMAND...: polls COMMAND every 50 ms; false if it never succeeded in time.
wait_until() {
  local i tries=$(($1 * 20))
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# wait_until_slowly SECONDS COMMAND...: as wait_until, for a COMMAND that is costly itself (a
# screenshot and its comparison): tries until SECONDS have passed, with a pause of 0.2 s between.
wait_until_slowly() {
  local end=$((SECONDS + $1))
  shift
  while :; do
    "$@" && return 0
    ((SECONDS < end)) || return 1
    sleep 0.2
  done
}

# What the program may leave on the machine once it has ended: nothing. A process it started
# for itself (a session bus it launched, say) outlives it without being its child any more, and
# is known by what it carries: the test's display in its environment or on its command line, or
# an XDG_RUNTIME_DIR of the test's own. The processes that ran at the census and this script's
# own (its server and compositor among them) do not count.

# process_census FILE: every process that runs now, as "pid start-time" lines.
process_census() {
  local stat line pid fields
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    pid=${stat#/proc/}
    read -ra fields <<<"${line##*) }"
    echo "${pid%/stat} ${fields[19]}"
  done >"$1"
}

# left_behind CENSUS DISPLAY [RUNTIME]: "pid command" of each live process not in CENSUS and not
# of this script, that carries DISPLAY (if not empty) or an XDG_RUNTIME_DIR at or under RUNTIME.
left_behind() {
  local census=$1 display=$2 runtime=${3:-} stat line pid p t fields carries own entry
  local -A before=() parent=()
  local new=() env=() argv=()
  while read -r p t; do before[$p]=$t; done <"$census"
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    pid=${stat#/proc/}
    pid=${pid%/stat}
    read -ra fields <<<"${line##*) }"
    [[ ${fields[0]} != [ZX] ]] || continue # ended, only not waited for
    parent[$pid]=${fields[1]}
    [ "${before[$pid]:-}" = "${fields[19]}" ] || new+=("$pid")
  done
  for pid in "${new[@]}"; do
    own=0
    for ((p = pid; p > 1; p = ${parent[$p]:-0})); do
      [ "$p" != "$$" ] || { own=1; break; }
    done
    ((own == 0)) || continue
    { mapfile -d '' env <"/proc/$pid/environ" && mapfile -d '' argv <"/proc/$pid/cmdline"; } 2>/dev/null || continue
    carries=0
    for entry in "${env[@]}"; do
      if [ -n "$display" ] && [[ $entry == "DISPLAY=$display" || $entry == "DISPLAY=$display".* ]]; then carries=1; fi
      if [ -n "$runtime" ] && [[ $entry == "XDG_RUNTIME_DIR=$runtime" || $entry == "XDG_RUNTIME_DIR=$runtime"/* ]]; then carries=1; fi
    done
    for entry in "${argv[@]}"; do
      if [ -n "$display" ] && [[ $entry == "$display" || $entry == "$display".* ]]; then carries=1; fi
    done
    ((carries == 0)) || echo "$pid ${argv[*]}"
  done
}

# nothing_left CENSUS DISPLAY [RUNTIME]: waits up to 10 s for what left_behind names to end (it
# may be on its way out on a loaded machine); false, naming and killing them, if some did not.
nothing_left() {
  local left end=$((SECONDS + 10))
  while left=$(left_behind "$@") && [ -n "$left" ]; do
    ((SECONDS < end)) || break
    sleep 0.05
  done
  [ -n "$left" ] || return 0
  kill -KILL $(cut -d' ' -f1 <<<"$left") 2>/dev/null || true
  echo "FAIL: the program left processes behind (that carry ${2:-XDG_RUNTIME_DIR $3}, 10 s after it ended):
$left" >&2
  return 1
}

# start_key_helper WORK FAILURE COMMAND...: starts a key helper of the tests' (trevan_mutter_keys,
# trevan_kwin_keys), which reads a key's name a line on its stdin and says on its stdout "ready"
# once it can type, then "typed NAME" for every key typed. Its stdin is fd 7 here, its pid is
# $keys, its output WORK/keys.out; waits until it is ready, else fails with FAILURE and what
# the helper said.
start_key_helper() {
  local work=$1 failure=$2
  shift 2
  mkfifo -m 666 "$work/keys"
  "$@" <"$work/keys" >"$work/keys.out" 2>"$work/keys.err" &
  keys=$!
  exec 7>"$work/keys"
  keys_ready() { grep -qx ready "$work/keys.out" || ! running "$keys"; }
  wait_until 15 keys_ready && running "$keys" || fail "$failure: $(cat "$work/keys.err")"
}

# helper_types WORK KEY COMPOSITOR: KEY typed by the helper start_key_helper started, waited for
# until the helper says it typed it.
helper_types() {
  local work=$1 key=$2 compositor=$3 before
  before=$(grep -c '^typed ' "$work/keys.out" || true)
  echo "$key" >&7
  typed() { [ "$(grep -c '^typed ' "$work/keys.out")" -gt "$before" ] || ! running "$keys"; }
  wait_until 15 typed && running "$keys" || fail "$compositor was not given $key: $(cat "$work/keys.err")"
}

# end_under_compositor STATUS WORK RUNTIME PID...: the end of a test's cleanup once the program
# is gone: nothing it started may carry RUNTIME (its XDG_RUNTIME_DIR; the census is WORK/census),
# then the compositor and its helpers (PID..., empty ones skipped) are killed and WORK removed,
# unless TREVAN_KEEP is set. Exits with STATUS, or 1 where something was left behind.
end_under_compositor() {
  local status=$1 work=$2 runtime=$3 pid
  shift 3
  nothing_left "$work/census" "" "$runtime" || status=1
  for pid in "$@"; do
    [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  [ -n "${TREVAN_KEEP:-}" ] || rm -rf "$work"
  exit "$status"
}

# private_x_session: a temporary directory in tmp, and on exit the program ($program) and the X
# server ($xvfb) the test started stopped and the directory removed; a process the program left
# on the server fails the test then.
private_x_session() {
  tmp=$(mktemp -d)
  xvfb=
  program=
  process_census "$tmp/census"
  trap end_private_x_session EXIT
}

end_private_x_session() {
  local status=$?
  [ -z "$program" ] || { kill -KILL "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; }
  [ -z "$xvfb" ] || nothing_left "$tmp/census" "$display" || status=1
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null
  rm -rf "$tmp"
  exit "$status"
}

# stop_xvfb: the test's X server stopped, once nothing the program started is left on it.
stop_xvfb() {
  [ -n "$xvfb" ] || return 0
  nothing_left "$tmp/census" "$display" || exit 1
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
}

# start_xvfb DEPTH: a private X server, in place of any the test started before, with one
# 1024 x 768 screen of DEPTH bits; sets display.
start_xvfb() {
  stop_xvfb
  rm -f "$tmp/display"
  # -noreset: without it the server resets when its last client leaves, and a program still
  # connecting at that moment is refused the display.
  Xvfb -displayfd 3 -screen 0 "1024x768x$1" -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb=$!
  wait_until 10 test -s "$tmp/display" || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
  display=":$(head -n1 "$tmp/display")"
}

# The read-back tests' private Wayland session: a directory in $work, and the compositor and the
# program (their pids in $weston and $program) killed, and the directory removed unless
# TREVAN_KEEP=1, on every way out.
weston_workspace() {
  work=$(mktemp -d)
  chmod 700 "$work"
  weston= program=
  process_census "$work/census"
  trap 'status=$?; stop_all || status=1; [ -n "${TREVAN_KEEP:-}" ] || rm -rf "$work"; exit $status' EXIT
}
# stop_all: false if the program left a process behind in the workspace's runtime directories.
stop_all() {
  local left=0
  [ -z "$program" ] || { kill -KILL "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; }
  nothing_left "$work/census" "" "$work" || left=1
  [ -z "$weston" ] || kill -KILL "$weston" 2>/dev/null || true
  wait 2>/dev/null || true
  program= weston=
  return $left
}

# start_headless_weston RUNTIME SOCKET WIDTH HEIGHT [WESTON OPTIONS]: weston's desktop shell on
# its headless CPU renderer, without a panel, lock screen or background picture; --debug lets its
# screenshot client in (under kiosk-shell it reads back only black). Sets $weston.
start_headless_weston() {
  local runtime=$1 socket=$2 width=$3 height=$4
  shift 4
  printf '[core]\nidle-time=0\n[shell]\nlocking=false\npanel-position=none\nbackground-color=0xff000000\n' \
    >"$runtime/weston.ini"
  XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --shell=desktop-shell.so --debug \
    --socket="$socket" --config="$runtime/weston.ini" --width="$width" --height="$height" "$@" \
    >"$runtime/weston.log" 2>&1 &
  weston=$!
  wait_until 10 test -S "$runtime/$socket" || fail "weston did not start in $runtime: $(tail -n5 "$runtime/weston.log")"
}

# weston_screenshot RUNTIME SOCKET DIR: weston's own screenshot client writes the whole output
# into DIR; $shot names the picture.
weston_screenshot() {
  local runtime=$1 socket=$2 dir=$3
  rm -rf "$dir"
  mkdir -p "$dir"
  (cd "$dir" && XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket timeout 10 weston-screenshooter) ||
    fail "weston-screenshooter failed for $dir"
  shot=$(ls "$dir"/*.png 2>/dev/null | head -n1)
  [ -n "$shot" ] || fail "no screenshot in $dir"
}

# The frozen program's ticks on screen (TREVAN_FROZEN_TICK_HASHES, tests/e2e/FrozenProgram.cpp),
# for the test of whole frames and the bench's count of screenshots that are none.
# tick_of TICKS HASH: the tick whose canvas has HASH, from the file TICKS the program writes; empty
# if none has.
tick_of() { sed -n "s/^\([0-9]*\) $2\$/\1/p" "$1" | head -n1; }
# shows_a_tick RUNTIME SOCKET TICKS HASHER DIR: a screenshot into DIR is one of the program's ticks;
# weston animates a new window in (it zooms) and shows it as it is only after that, so once one is,
# the window stands as it will. Sets $first_tick.
shows_a_tick() {
  weston_screenshot "$1" "$2" "$5"
  first_tick=$(tick_of "$3" "$("$4" "$shot")")
  [ -n "$first_tick" ]
}

# pixels_unlike A B: how many pixels of picture A differ from picture B (ImageMagick's absolute
# error count, no fuzz). ImageMagick 6 prints the bare count and 7 the count with its normalised
# share in brackets ("0 (0)"), so the count is taken as the first word; anything else compare
# says (pictures of different sizes, a file it cannot read) comes out whole, never as a count.
pixels_unlike() {
  local said
  said=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  if [[ $said =~ ^([0-9][0-9.e+]*)( \(.*\))?$ ]]; then echo "${BASH_REMATCH[1]}"; else echo "$said"; fi
}

# start_headless_sway DIR: sway on wlroots' headless backend with its CPU renderer and no input
# devices, two outputs side by side (HEADLESS-1 640 x 480, HEADLESS-2 800 x 600), no bar, no
# borders and no background program of its own (swaybg), so that where no client draws its
# outputs show sway's own grey. Its runtime directory is DIR/runtime. Sets $sway (its pid),
# $sway_socket and SWAYSOCK (its IPC socket, for swaymsg).
# sway refuses to run as root: run as root, the test starts it as nobody (setpriv, which execs, so
# $sway is sway itself); the program and grim, run as whoever runs the test, reach it through
# the socket as root may. Run as anyone else, sway runs as that user.
start_headless_sway() {
  local dir=$1 as=()
  mkdir -m 700 "$dir/runtime"
  printf '%s\n' 'output HEADLESS-1 resolution 640x480 position 0,0' 'output HEADLESS-2 resolution 800x600 position 640,0' \
    'swaybg_command -' 'default_border none' 'xwayland disable' >"$dir/sway.config"
  chmod 755 "$dir"
  chmod 644 "$dir/sway.config"
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$dir/runtime"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  "${as[@]}" env -i PATH="$PATH" HOME="$dir" XDG_RUNTIME_DIR="$dir/runtime" WLR_BACKENDS=headless \
    WLR_HEADLESS_OUTPUTS=2 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway --config "$dir/sway.config" \
    >"$dir/sway.log" 2>&1 &
  sway=$!
  sway_socket=
  find_sway_sockets() {
    local found
    for found in "$dir"/runtime/wayland-[0-9]; do [ -S "$found" ] && sway_socket=${found##*/}; done
    for found in "$dir"/runtime/sway-ipc.*.sock; do [ -S "$found" ] && SWAYSOCK=$found; done
    [ -n "$sway_socket" ] && [ -n "${SWAYSOCK:-}" ]
  }
  wait_until 15 find_sway_sockets || fail "sway did not start: $(tail -n5 "$dir/sway.log")"
  export SWAYSOCK
}

# frames_in_trace TRACE: from a client's libwayland log (WAYLAND_DEBUG=client), the number of
# buffers it attached, and how many times it attached one the compositor had not released since
# its last attach. libwayland 1.21 names an object interface@id, 1.23 interface#id.
frames_in_trace() {
  awk '
    /-> wl_surface[@#][0-9]+\.attach\(wl_buffer[@#]/ {
      match($0, /wl_buffer[@#][0-9]+/); b = substr($0, RSTART + 10, RLENGTH - 10)
      if (held[b]) reused++
      held[b] = 1; seen[b] = 1
    }
    /wl_buffer[@#][0-9]+\.release\(\)/ && !/->/ {
      match($0, /wl_buffer[@#][0-9]+/); held[substr($0, RSTART + 10, RLENGTH - 10)] = 0
    }
    END { n = 0; for (b in seen) n++; print n, reused + 0 }' "$1"
}

# start_headless_kwin DIR SOCKET: kwin_wayland on its virtual backend with its QPainter
# compositing, two outputs of 800 x 600 (Virtual-0, Virtual-1), no lock screen and no global
# shortcuts, its settings in DIR/home. Sets $kwin. The packaged kwin_wayland carries a file
# capability (cap_sys_resource) that a process may not be allowed to take (in a container, say),
# which makes it fail to start: a copy carries none. As root the copy runs as nobody, as for
# sway; the program reaches it through its socket as root may. kwin offers its fake-input
# protocol (trevan_kwin_keys) only to clients it trusts: with KWIN_WAYLAND_NO_PERMISSION_CHECKS
# that is every client of its own user, so $kwin_as is what runs a client as that user.
start_headless_kwin() {
  local dir=$1 socket=$2 as=()
  mkdir -m 700 "$dir/runtime" "$dir/home"
  cp "$(command -v kwin_wayland)" "$dir/kwin_wayland"
  chmod 755 "$dir" "$dir/kwin_wayland"
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$dir/runtime" "$dir/home"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  "${as[@]}" env -i PATH="$PATH" HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config" XDG_DATA_HOME="$dir/home/data" \
    XDG_CACHE_HOME="$dir/home/cache" XDG_RUNTIME_DIR="$dir/runtime" KWIN_COMPOSE=Q KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
    "$dir/kwin_wayland" --virtual --no-lockscreen --no-global-shortcuts --socket="$socket" --width=800 --height=600 \
    --output-count 2 >"$dir/kwin.log" 2>&1 &
  kwin=$!
  kwin_as=("${as[@]}")
  wait_until 20 test -S "$dir/runtime/$socket" || fail "kwin did not start: $(tail -n5 "$dir/kwin.log")"
}

# toplevels_in_trace TRACE: the state of a program's windows from its protocol log so far
# (WAYLAND_DEBUG=client): a line per live toplevel, "main" or "box" (a toplevel with a parent),
# whether its surface has the keyboard focus ("focused" or "-") and whether it asked to be
# full-screen ("fullscreen" or "-"), then "commits N", the commits of the main surface that
# carried damage. libwayland 1.21 names an object interface@id, 1.23 interface#id; ids are used
# again once destroyed, so the log is read in order.
toplevels_in_trace() {
  sed 's/#\([0-9]\)/@\1/g' "$1" | awk '
    # The id in "interface@id", and the id of the object a line is about (the first such word).
    function id(s) { sub(/^.*@/, "", s); sub(/[^0-9].*$/, "", s); return s }
    function object() { match($0, /@[0-9]+\./); return substr($0, RSTART + 1, RLENGTH - 2) }
    / -> xdg_wm_base@[0-9]+\.get_xdg_surface\(/ { split($0, a, "[(,)]"); surface_of[id(a[2])] = id(a[3]) }
    / -> xdg_surface@[0-9]+\.get_toplevel\(/ { split($0, a, "[(,)]"); t = id(a[2])
                                               live[t] = 1; kind[t] = "main"; fullscreen[t] = 0; surface[t] = surface_of[object()] }
    / -> xdg_toplevel@[0-9]+\.set_parent\(xdg_toplevel/ { kind[object()] = "box" }
    / -> xdg_toplevel@[0-9]+\.set_fullscreen\(/ { fullscreen[object()] = 1 }
    / -> xdg_toplevel@[0-9]+\.destroy\(\)/ { delete live[object()] }
    / wl_keyboard@[0-9]+\.enter\(/ { split($0, a, "[(,)]"); focus = id(a[3]) }
    / wl_keyboard@[0-9]+\.leave\(/ { focus = "" }
    / -> wl_surface@[0-9]+\.damage_buffer\(/ { damaged[object()] = 1 }
    / -> wl_surface@[0-9]+\.commit\(\)/ { s = object(); if (damaged[s]) commits[s]++; damaged[s] = 0 }
    END {
      for (t in live) {
        print kind[t], (surface[t] == focus ? "focused" : "-"), (fullscreen[t] ? "fullscreen" : "-")
        if (kind[t] == "main") main = surface[t]
      }
      print "commits", commits[main] + 0
    }'
}
