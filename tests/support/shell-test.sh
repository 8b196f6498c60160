# Shared by the shell tests: sourced after `out` (the test's output folder) is set.
# ctest reads exit status 77 as skipped (SKIP_RETURN_CODE 77).

skip() {
    echo "SKIPPED: $*"
    exit 77
}

# Fails the test and shows the end of every log the test wrote under $out.
fail() {
    echo "FAILED: $*"
    for f in "$out"/*.log; do
        [[ -s $f ]] && { echo "--- $f"; tail -n 30 "$f"; }
    done
    exit 1
}

# Skips the test unless every named program is installed.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps)"
    done
}

# Waits up to $1 tenths of a second for the command after it to succeed.
waitfor() {
    local n=$1 i
    shift
    for ((i = 0; i < n; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# The processes a script started, stopped by stop_own_processes in reverse order.
pids=()

# Stops every process in `pids`, newest first, by its own id. Bounded: a process that
# ignores SIGTERM gets SIGKILL after two seconds.
stop_own_processes() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
    done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 "${pids[i]}" 2>/dev/null || break
            sleep 0.2
        done
        kill -9 "${pids[i]}" 2>/dev/null
        wait "${pids[i]}" 2>/dev/null
    done
}

# Starts an Xvfb of our own on a display it picks itself (so that runs side by side never
# meet), logging to $out/xvfb.log, and exports DISPLAY; skips when it does not start.
start_xvfb() {
    local displayfile="$out/display"
    # A file left by an earlier run would pass the wait below at once, before this
    # server has written its display number: start from none.
    rm -f "$displayfile"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" >"$out/xvfb.log" 2>&1 &
    pids+=($!)
    waitfor 100 test -s "$displayfile" || skip "Xvfb did not start"
    DISPLAY=":$(head -n 1 "$displayfile")"
    export DISPLAY
    unset XAUTHORITY
}

# Starts a JACK server with the dummy driver under the name $1 (one fixed name per script:
# JACK's shared registry holds at most eight server names and frees a dead server's entry
# only when a server of the same name starts again, so a name per run would fill it after
# eight runs that did not shut down cleanly; with no JACK server running at all, every
# entry is stale and the registry is dropped), logging to $out/jackd.log; skips when it
# does not start.
start_jack() {
    export JACK_DEFAULT_SERVER=$1
    pgrep -x jackd >/dev/null || rm -f /dev/shm/jack-shm-registry 2>/dev/null
    export JACK_NO_AUDIO_RESERVATION=1
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$out/jackd.log" 2>&1 &
    pids+=($!)
    timeout 15 jack_wait -w -t 10 >/dev/null 2>&1 || skip "the JACK server (dummy driver) did not start"
}
