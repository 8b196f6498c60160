#!/usr/bin/env bash
# The run command's JACK side, on a JACK server of its own (dummy driver), with stand-ins
# for MIDI hardware made by jack-test-ports:
#   1. scripts/connect-midi connects device sources to midi_in and midi_out to device
#      sinks, and leaves alone Midi Through, programs' ports and audio; it says so, and
#      says how to connect when there is nothing to connect
#   2. scripts/run-plugin without a terminal opens the effect in the console jalv, connects
#      it, and exits 0 when the host quits (SIGINT to the host, or to the script)
#   3. scripts/run-plugin with no JACK server starts one, logs it under the user's state
#      folder, and stops it again at the end
#
#   run-command-test.sh <source dir> <build dir> <jack-test-ports> <output dir>
#
# Installs only into the output directory (HOME and LV2_PATH point there). Starts and
# stops only its own processes, by their ids. Exits 77 (skipped) when a tool is missing
# or JACK cannot start. Every wait is bounded.
set -u

src=$1
build=$2
ports=$3
out=$4
rm -rf "$out"
mkdir -p "$out/home" "$out/lv2"

# shellcheck source=../support/shell-test.sh
source "$(dirname "$0")/../support/shell-test.sh"
require_tools jackd jack_wait jack_lsp jack_connect jalv timeout setsid

pids=() # ours and not yet reaped
forget() {
  local keep=() p
  for p in "${pids[@]}"; do [[ "$p" != "$1" ]] && keep+=("$p"); done
  pids=("${keep[@]}")
}
stop() { # stops one process of ours, bounded: SIGKILL after two seconds
  kill "$1" 2>/dev/null
  for _ in $(seq 20); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  forget "$1"
}
# shellcheck disable=SC2317 # called by the trap
cleanup() {
  local all=("${pids[@]}") i
  for ((i = ${#all[@]} - 1; i >= 0; i--)); do
    stop "${all[i]}"
  done
}
trap cleanup EXIT

# One server name per build folder, so that test runs of several checkouts on one machine
# do not meet. (JACK keeps a few server names in a shared registry; a clean stop frees one.)
JACK_DEFAULT_SERVER="tessivane-run-$(cksum <<<"$build" | cut -d' ' -f1)"
export JACK_DEFAULT_SERVER JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
export HOME="$out/home" LV2_PATH="$out/lv2" JALV=jalv
unset DISPLAY XDG_STATE_HOME

jackd --no-realtime -d dummy -r 48000 -p 256 >"$out/jackd.log" 2>&1 &
jackd=$!
pids+=("$jackd")
timeout 15 jack_wait -w -t 10 >/dev/null 2>&1 || skip "the JACK server (dummy driver) did not start"

device() { # name, port specs...: a stand-in client, running once its ports are up
  local name=$1
  shift
  "$ports" "$name" "$@" >"$out/ports-${name// /_}.log" 2>&1 &
  pids+=($!)
  waitfor 50 grep -qx ready "$out/ports-${name// /_}.log" || fail "jack-test-ports $name did not start"
}
links() { # the ports connected to one port, one per line
  jack_lsp -c "$1" | tail -n +2 | sed 's/^   //' | sort
}
expect_links() { # port, expected ports (sorted, newline-separated)
  local got
  got=$(links "$1")
  [[ "$got" == "$2" ]] || fail "$1 is connected to [$got], expected [$2]"
}

# --- 1. the connection helper ----------------------------------------------------------
device keys "out:phys:midi:midi_capture_1" "in:phys:midi:midi_playback_1" \
  "out:phys:midi:Midi Through Port-0" \
  "in:phys:midi:through_in=alsa_pcm:Midi-Through/midi_playback_1" \
  "out:phys:audio:audio_out"
keys=${pids[-1]}
device a2j "out:soft:midi:Pad [24] (capture): Pad MIDI 1"
a2j=${pids[-1]}
device sequencer "out:soft:midi:out" "in:soft:midi:in"
device "MIDI Tessivane" "in:soft:midi:midi_in" "out:soft:midi:midi_out"
stand_in=${pids[-1]}

"$src/scripts/connect-midi" >"$out/connect.log" 2>&1 || fail "connect-midi failed"
cat "$out/connect.log"
expect_links "MIDI Tessivane:midi_in" $'a2j:Pad [24] (capture): Pad MIDI 1\nkeys:midi_capture_1'
expect_links "MIDI Tessivane:midi_out" "keys:midi_playback_1"
grep -qF "connected keys:midi_capture_1 -> MIDI Tessivane:midi_in" "$out/connect.log" ||
  fail "connect-midi did not say what it connected"
grep -q "a2jmidid" "$out/connect.log" && fail "connect-midi gave advice although it found devices"
# Again: already connected is fine, and nothing is doubled.
"$src/scripts/connect-midi" "MIDI Tessivane" >"$out/connect-again.log" 2>&1 ||
  fail "connect-midi failed on ports already connected"
grep -q "could not" "$out/connect-again.log" && fail "connect-midi failed on a connection already made"
expect_links "MIDI Tessivane:midi_out" "keys:midi_playback_1"

"$src/scripts/connect-midi" nobody >"$out/connect-nobody.log" 2>&1 &&
  fail "connect-midi succeeded for a client without ports"

stop "$keys" # the devices go; only programs are left
stop "$a2j"
"$src/scripts/connect-midi" >"$out/connect-none.log" 2>&1 || fail "connect-midi failed without devices"
cat "$out/connect-none.log"
for said in "no MIDI source" "no MIDI sink" "a2jmidid -e"; do
  grep -q "$said" "$out/connect-none.log" ||
    fail "without devices, connect-midi did not say so and how to connect one ($said)"
done
stop "$stand_in"

# --- 2. the run command without a terminal, on a running server ---------------------------
device keys "out:phys:midi:midi_capture_1" "in:phys:midi:midi_playback_1"
keys=${pids[-1]}
# Waits for the host's ports and connections, quits the host with $1 (host or script),
# and expects the script's exit status 0.
run_and_quit() {
  local log="$out/run-$1.log" script host
  "$src/scripts/run-plugin" "$build" </dev/null >"$log" 2>&1 &
  script=$!
  pids+=("$script")
  waitfor 300 grep -q "connected MIDI Tessivane:midi_out -> keys:midi_playback_1" "$log" ||
    fail "run-plugin ($1) did not connect the host's output"
  expect_links "keys:midi_capture_1" "MIDI Tessivane:midi_in"
  host=$(sed -n 's/.*(process \([0-9]*\);.*/\1/p' "$log")
  [[ -n "$host" ]] || fail "run-plugin did not say the host's process"
  if [[ $1 == host ]]; then kill -INT "$host"; else kill -TERM "$script"; fi
  waitfor 100 bash -c "! kill -0 $script" || fail "run-plugin did not end after the host quit ($1)"
  wait "$script"
  local status=$?
  forget "$script"
  ((status == 0)) || fail "run-plugin ended with status $status after a normal quit ($1)"
  kill -0 "$host" 2>/dev/null && fail "the host outlived run-plugin ($1)"
  cat "$log"
}
run_and_quit host
[[ -f "$LV2_PATH/midi-tessivane.lv2/manifest.ttl" && -f "$LV2_PATH/midi-tessivane-instrument.lv2/manifest.ttl" ]] ||
  fail "run-plugin did not install both bundles into LV2_PATH"
grep -qF "$HOME/.local/bin/midi-tessivane; $HOME/.local/bin is not on your PATH" "$out/run-host.log" ||
  fail "run-plugin did not say where the container application went and that it is not on PATH"
PATH="$HOME/.local/bin:$PATH" run_and_quit script
grep -qF "(on your PATH" "$out/run-script.log" || fail "run-plugin did not see its folder on PATH"
grep -q "starting one" "$out/run-script.log" && fail "run-plugin started a server although one ran"

# --- 3. no server: the run command starts one and stops it ----------------------------------
stop "$keys"
stop "$jackd"
waitfor 50 bash -c '! jack_wait -c | grep -qx running' || fail "our JACK server did not stop"
log="$out/run-own-server.log"
"$src/scripts/run-plugin" "$build" </dev/null >"$log" 2>&1 &
script=$!
pids+=("$script")
waitfor 300 grep -q "no MIDI source" "$log" || fail "run-plugin did not say that no device was found"
jack_log="$HOME/.local/state/midi-tessivane/jackd.log"
if ! grep -qF "log in $jack_log" "$log" || [[ ! -s "$jack_log" ]]; then
  fail "run-plugin did not keep the JACK log in the user's state folder"
fi
host=$(sed -n 's/.*(process \([0-9]*\);.*/\1/p' "$log")
kill -INT "$host"
waitfor 100 bash -c "! kill -0 $script" || fail "run-plugin did not end after the host quit"
wait "$script"
status=$?
forget "$script"
((status == 0)) || fail "run-plugin ended with status $status with its own server"
jack_wait -c 2>/dev/null | grep -qx running && fail "run-plugin left its JACK server running"
cat "$log"
echo "run command: all good"
exit 0
