#!/usr/bin/env bash
# The effect bundle with its editor in jalv.gtk3, under Xvfb, on a JACK server of its own
# with the dummy driver:
#   1. the editor appears inside the host's window            (editor.png)
#   2. clicks add a rule and press "Send": the message leaves the host's MIDI output
#   3. the row's menu opens, "Duplicate" adds a row, "Delete" takes it away
#                                                    (menu.png, duplicated.png, deleted.png)
#   4. the import icon opens the file panel, which is cancelled (import-panel.png)
#   5. an incoming note shows in the log panel                 (log.png)
#   6. the log panel's arrow expands it and collapses it again (log-expanded.png)
# Every click is a person's: the button is held for about 120 ms before it comes up.
#
#   editor-end-to-end.sh <bundles dir> <output dir>
#
# Starts and stops only its own processes (by their ids). Exits 77 (skipped) with a
# message when a tool is missing or Xvfb or JACK cannot start. Every wait is bounded.
set -u

bundles=$1
out=$2
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt "$out"/*.log

# shellcheck source=../support/shell-test.sh
source "$(dirname "$0")/../support/shell-test.sh"
require_tools Xvfb jackd jack_wait jack_connect jack_lsp jack_midi_dump jack_midiseq jalv.gtk3 \
    xdotool import convert compare timeout flock zenity

# Runs of this test from several build trees on one machine would share the JACK server
# name below: they take turns.
exec 9>"${TMPDIR:-/tmp}/tessivane-editor-end-to-end.lock"
flock -w 120 9 || skip "another run of this test held the machine for two minutes"

# shellcheck disable=SC2317 # called by the trap
cleanup() { stop_own_processes; }
trap cleanup EXIT

start_xvfb
start_jack "tessivane-e2e"

# --- the host with the editor ----------------------------------------------------------
export LV2_PATH=$bundles
client="MIDI Tessivane"
timeout 120 jalv.gtk3 --no-menu urn:midi-tessivane:effect >"$out/jalv.log" 2>&1 &
jalv=$!
pids+=("$jalv")
waitfor 150 jack_lsp "$client:midi_out" || fail "jalv did not register its ports"
hostwindow=$(timeout 15 xdotool search --sync --name "^MIDI Tessivane\$" 2>/dev/null | head -n 1)
[[ -n $hostwindow ]] || fail "the host window did not appear"
grep -q "urn:midi-tessivane:ui" "$out/jalv.log" || fail "jalv did not load the editor"

jack_midi_dump tessivane-dump >"$out/midi-out.txt" 2>"$out/midi-dump.log" &
pids+=($!)
waitfor 100 jack_lsp tessivane-dump:input || fail "jack_midi_dump did not start"
jack_connect "$client:midi_out" tessivane-dump:input || fail "cannot connect the host's output"

# Positions inside the editor, which fills the host window (no menu) at the screen's
# top left: the window manager is absent, so nothing moves it.
click() {
    xdotool mousemove --sync "$1" "$2" mousedown 1 sleep 0.12 mouseup 1
    sleep 0.7
}
# The pointer rests on an empty part of the editor, so no hover highlight is in a picture.
rest() {
    xdotool mousemove --sync 300 190
    sleep 0.3
}
shot() { import -window root -crop 500x250+0+0 "$out/$1"; }
# Pixels that differ between two pictures, within a region (WxH+X+Y).
differ() {
    local n
    n=$(compare -metric AE -crop "$3" "$out/$1" "$out/$2" null: 2>&1)
    echo "${n%% *}"
}

# The editor's dark background fills the host window where GTK would draw light grey.
editorDrawn() {
    shot editor.png
    local rgb
    rgb=$(convert "$out/editor.png" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' \
        -crop 1x1+250+160 info:)
    IFS=, read -r r g b <<<"$rgb"
    ((r < 60 && g < 60 && b < 60 && r > 10))
}
waitfor 100 editorDrawn || fail "the editor did not draw into the host window"

# --- a rule from the editor, sent now ------------------------------------------------------
click 40 70  # "Add new"
click 36 133 # "Note On" in the list that opened below it
rest
shot rule.png
click 423 104 # the new row's "Send"
# Note on, channel 1, note 60, velocity 64.
sent() { grep -Eiq '(0x)?90 (0x)?3c (0x)?40' "$out/midi-out.txt"; }
waitfor 50 sent || fail "the sent note did not leave the host's MIDI output"

# --- the row's menu: "Duplicate", then "Delete" ------------------------------------------
click 472 104 # "•••"
shot menu.png
(($(differ rule.png menu.png 120x80+380+110) > 200)) || fail "the menu did not open"
click 450 139 # "Duplicate"
rest
shot duplicated.png
# A second row below the first, "Add new" further down.
(($(differ rule.png duplicated.png 480x50+0+155) > 200)) || fail "Duplicate added no row"
(($(differ rule.png duplicated.png 45x60+425+125) < 20)) || fail "the menu did not close"
click 463 104 # the first row's "•••", left of the scroll bar that two rows bring
shot menu-of-two.png
click 441 170 # "Delete"
rest
shot deleted.png
# One row again, as before (the log line below has the sent note since).
(($(differ rule.png deleted.png 500x195+0+0) < 50)) || fail "Delete did not take the row away"

# --- the import icon opens the file panel ------------------------------------------------
click 206 31
panel=$(timeout 15 xdotool search --sync --name "^Import rules\$" 2>/dev/null | head -n 1)
[[ -n $panel ]] || fail "the import icon opened no file panel"
import -window root -crop 1024x768+0+0 "$out/import-panel.png"
# Cancelled: the panel goes, the rules stay.
xdotool windowfocus --sync "$panel" key Escape
gone() { ! xdotool search --name "^Import rules\$" >/dev/null 2>&1; }
waitfor 100 gone || fail "the file panel did not close on Escape"
rest
shot after-panel.png
(($(differ rule.png after-panel.png 500x195+0+0) < 50)) || fail "a cancelled import changed the editor"

# --- an incoming note in the log panel --------------------------------------------------
shot before-note.png
jack_midiseq tessivane-seq 24000 0 62 8000 >"$out/midiseq.log" 2>&1 &
pids+=($!)
waitfor 100 jack_lsp tessivane-seq:out || fail "jack_midiseq did not start"
jack_connect tessivane-seq:out "$client:midi_in" || fail "cannot connect the note source"
sleep 1.5
shot log.png
# The log panel's line (In: and Out:) changed.
changed=$(compare -metric AE -crop 480x30+10+210 "$out/before-note.png" "$out/log.png" null: 2>&1)
if ! [[ ${changed%% *} =~ ^[0-9]+$ ]] || ((${changed%% *} <= 20)); then
    fail "the incoming note did not show in the log panel ($changed pixels changed)"
fi
# Not consumed by the on-load rule: it also left the output.
grep -Eiq '(0x)?90 (0x)?3e' "$out/midi-out.txt" || fail "the incoming note did not pass through"

# --- the log panel's arrow expands it, and collapses it again ------------------------------
click 476 226 # "icon-arrow-up"
rest
shot log-expanded.png
(($(differ log.png log-expanded.png 500x150+0+100) > 500)) || fail "the arrow did not expand the log"
click 476 163 # "icon-arrow-down", at the top of the expanded panel's right column
rest
shot log-collapsed.png
# The rule list has its room back (the log's lines change with every note that arrives).
(($(differ log.png log-collapsed.png 500x70+0+135) < 50)) || fail "the arrow did not collapse the log"

# --- the host quits with the editor open: editor, then instance, go cleanly --------------
kill -INT "$jalv"
for _ in $(seq 50); do
    kill -0 "$jalv" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$jalv" 2>/dev/null && fail "jalv did not quit"
wait "$jalv"
status=$?
((status == 0)) || fail "jalv quit with status $status"

echo "editor end to end: pictures in $out"
exit 0
