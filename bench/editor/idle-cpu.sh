#!/usr/bin/env bash
# What an open editor with nothing happening costs its host: the effect in jalv.gtk3 with
# our editor, beside the same effect in jalv.gtk3 with the host's generic controls, and
# beside the benchmark's bare pass-through with a blank X11 editor (a window that only
# reads its events: what the host's embedding costs any X11 editor by itself), run side
# by side on one X server (Xvfb) and one JACK server (dummy driver) of this script's own.
# Nothing moves the pointer, no MIDI arrives: the hosts idle. The CPU time of each host
# over the measured seconds comes from /proc/<pid>/stat (user + system, all its threads);
# the notes at the end give the ratios beside their goal.
#
#   bench/editor/idle-cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build, 20)
#
# Starts and stops only its own processes (by their ids). Exits 77 with a message when a
# tool is missing or Xvfb or JACK cannot start.
set -u

build=${1:-build}
seconds=${2:-20}
bundles=$(cd "$build/lv2" 2>/dev/null && pwd) || {
    echo "no bundles under $build/lv2: build first (make)"
    exit 1
}
bare=$(cd "$build/bench/lv2" 2>/dev/null && pwd)
[[ -n $bare && -e $bare/bare-pass-through.lv2/bare_x11_ui.so ]] || {
    echo "no blank X11 editor under $build/bench/lv2: build first (make)"
    exit 1
}
out=$(mktemp -d)

# shellcheck source=../../tests/support/shell-test.sh
source "$(dirname "$0")/../../tests/support/shell-test.sh"
require_tools Xvfb jackd jack_wait jack_lsp jalv.gtk3 xdotool timeout flock

# Two runs on one machine would share the JACK server name below: they take turns.
exec 9>"${TMPDIR:-/tmp}/tessivane-idle-cpu.lock"
flock -w 120 9 || skip "another run of this benchmark held the machine for two minutes"

# shellcheck disable=SC2317 # called by the trap
cleanup() {
    stop_own_processes
    if [[ -n ${KEEP:-} ]]; then echo "logs kept in $out"; else rm -rf "$out"; fi
}
trap cleanup EXIT

start_xvfb
# A fixed server name of our own (see start_jack for why fixed).
start_jack "tessivane-idle-cpu"

export LV2_PATH=$bundles:$bare
# Both hosts start and stay up for the whole measurement, whichever way it ends.
limit=$((seconds + 90))
timeout "$limit" jalv.gtk3 --no-menu --jack-name idle-editor urn:midi-tessivane:effect \
    >"$out/editor.log" 2>&1 &
editor=$!
pids+=("$editor")
timeout "$limit" jalv.gtk3 --no-menu --generic-ui --jack-name idle-generic \
    urn:midi-tessivane:effect >"$out/generic.log" 2>&1 &
generic=$!
pids+=("$generic")
timeout "$limit" jalv.gtk3 --no-menu --jack-name idle-blank urn:midi-tessivane:bench-bare-pass-through \
    >"$out/blank.log" 2>&1 &
blank=$!
pids+=("$blank")
waitfor 150 jack_lsp idle-editor:midi_out || fail "the host with the editor did not start"
waitfor 150 jack_lsp idle-generic:midi_out || fail "the host with generic controls did not start"
waitfor 150 jack_lsp idle-blank:midi_out || fail "the host with the blank editor did not start"

# The hosts themselves, under their timeouts.
editor=$(pgrep -P "$editor" -x jalv.gtk3) || fail "the host with the editor quit"
generic=$(pgrep -P "$generic" -x jalv.gtk3) || fail "the host with generic controls quit"
blank=$(pgrep -P "$blank" -x jalv.gtk3) || fail "the host with the blank editor quit"

# Side by side, not on top of each other, and the pointer over none.
timeout 15 xdotool search --sync --onlyvisible --pid "$blank" >/dev/null 2>&1
for w in $(xdotool search --onlyvisible --pid "$generic" 2>/dev/null); do
    xdotool windowmove "$w" 520 0
done
for w in $(xdotool search --onlyvisible --pid "$blank" 2>/dev/null); do
    xdotool windowmove "$w" 0 300
done
xdotool mousemove 1000 750
waitfor 50 grep -q "urn:midi-tessivane:ui" "$out/editor.log" || fail "jalv did not load the editor"
waitfor 50 grep -Eq "^UI: +None" "$out/generic.log" || fail "the generic host loaded an editor"
waitfor 50 grep -q "bench-bare-x11-ui" "$out/blank.log" || fail "jalv did not load the blank editor"
sleep 3 # both settle: first frames, fonts, JACK connections

# Clock ticks of user and system time of a process, all threads.
cputicks() {
    local stat
    stat=$(<"/proc/$1/stat") || return 1
    stat=${stat##*) } # after the command name, which may hold spaces
    read -r -a f <<<"$stat"
    # Fields 14 and 15 of the file: 12 and 13 after the name.
    echo $((f[11] + f[12]))
}
ticks() { cputicks "$editor" && cputicks "$generic" && cputicks "$blank"; }
before=$(ticks) || fail "a host quit before the measurement"
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks) || fail "a host quit during the measurement"
end=$(date +%s.%N)
hz=$(getconf CLK_TCK)

paste <(echo "$before") <(echo "$after") | awk -v hz="$hz" -v t0="$start" -v t1="$end" '
{ used[NR] = $2 - $1 }
END {
    wall = t1 - t0
    e = used[1]; g = used[2]; b = used[3]
    printf "Idle hosts over %.1f s, CPU time (user + system) as a share of one core:\n", wall
    printf "  jalv.gtk3 with the editor               %6.2f %%  (%d ticks)\n", 100 * e / hz / wall, e
    printf "  jalv.gtk3 with generic controls         %6.2f %%  (%d ticks)\n", 100 * g / hz / wall, g
    printf "  jalv.gtk3 with a blank X11 editor       %6.2f %%  (%d ticks)\n", 100 * b / hz / wall, b
    if (g > 0) printf "editor / generic controls: %.2f (goal: at most 1.3)\n", e / g
    if (b > 0) printf "editor / blank X11 editor: %.2f (goal: at most 1.3)\n", e / b
}'
