#!/usr/bin/env bash
# Instructions per MIDI event of each case of bench_lv2, counted by cachegrind and so
# independent of the machine's load: each case runs twice, for a short and a long
# number of cycles, and the difference is divided by the events in between, so that
# loading and instantiating count for nothing.
#   bench/lv2/instructions-per-event.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bench=$build/bench/lv2/bench_lv2
short=200
long=1200
events_per_cycle=64

count() { # case cycles -> instructions
    valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null \
        "$bench" --instructions "$1" "$2" 2>&1 |
        sed -n 's/.*I *refs: *\([0-9,]*\).*/\1/p' | tr -d ,
}

declare -A per_event
for c in Ours/NoRules Ours/16NonMatching Ours/16Matching Ours/4096NonMatching \
    X42/PassThru X42/ChannelMap Bare/PassThrough; do
    a=$(count "$c" $short) || true
    b=$(count "$c" $long) || true
    if [[ -z "$a" || -z "$b" ]]; then
        echo "$c: not measured (x42-plugins missing? scripts/install-deps --bench)"
        continue
    fi
    per_event[$c]=$(( (b - a) / ((long - short) * events_per_cycle) ))
    printf '%-22s %6d instructions per event\n' "$c" "${per_event[$c]}"
done

ratio() { # a b goal
    if [[ -n "${per_event[$1]:-}" && -n "${per_event[$2]:-}" ]]; then
        awk -v a="${per_event[$1]}" -v b="${per_event[$2]}" -v g="$3" -v n1="$1" -v n2="$2" \
            'BEGIN { printf "%s / %s: %.2f (goal: at most %s)\n", n1, n2, a / b, g }'
    fi
}
echo "Ratios:"
ratio Ours/NoRules X42/PassThru 1.0
ratio Ours/16NonMatching X42/ChannelMap 1.0
ratio Ours/16Matching X42/ChannelMap 1.2
ratio Ours/4096NonMatching Ours/16NonMatching 2.0
