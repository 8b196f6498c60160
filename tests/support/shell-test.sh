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
