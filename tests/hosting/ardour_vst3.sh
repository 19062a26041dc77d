#!/usr/bin/env bash
# Runs the built VST3 plug-in in Ardour 7, scripted through ardour7-lua on jackd's dummy driver
# (ardour_vst3.lua says what it checks), then saves ten sessions with every parameter at a seeded
# position and reopens them, in metric and in imperial display (ardour_session.lua). Ardour finds VST3
# plug-ins in ~/.vst3 and keeps its configuration and scan cache under the home folder, so the
# check gives it a home of its own.
# usage: ardour_vst3.sh BUILD_FOLDER
set -euo pipefail
source "$(dirname "$0")/jack_session.sh" ardour "${1:-}"
mkdir -p "$work/home/.vst3"

export HOME=$work/home ORVANE_WORK=$work
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
ln -s "$build/orvane_core_artefacts/Release/VST3/ZEM Orvane.vst3" "$HOME/.vst3/"

start_jack
play_tone

# ardour7-lua reads only Ardour's scan cache: scan the bundle first.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/ZEM Orvane.vst3" \
    >"$work/scan.log" 2>&1 || fail "Ardour's VST3 scanner rejected the bundle" "$work/scan.log"

timeout 120 ardour7-lua "$here/ardour_vst3.lua" >"$work/ardour.log" 2>&1 || fail_host_check "Ardour check failed" "$work/ardour.log"
grep -E '^(ardour|FAIL)' "$work/ardour.log"

# Ten sessions, each with every parameter at a position drawn from its seed, saved, closed and
# reopened; even seeds show every distance in its imperial unit, and four sessions (seeds 1-4) set
# the groove width so that it moves the width limit and the fixed pitch (ardour_session.lua).
passed=0 failed_log=
for seed in $(seq 1 10); do
    log=$work/session-$seed.log
    imperial=$((seed % 2 == 0 ? 1 : 0))
    interplay=$((seed <= 4 ? 1 : 0))
    status=0
    ORVANE_SEED=$seed ORVANE_IMPERIAL=$imperial ORVANE_INTERPLAY=$interplay \
        timeout 180 ardour7-lua "$here/ardour_session.lua" >"$log" 2>&1 || status=$?
    grep -E '^(ardour|FAIL)' "$log" || true
    if [[ $status == 0 ]]; then passed=$((passed + 1)); else failed_log=$log; fi
done
echo "ardour: $passed of 10 sessions read back exactly"
[[ $passed == 10 ]] || fail_host_check "Ardour's reopened sessions differ" "$failed_log"
