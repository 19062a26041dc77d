#!/usr/bin/env bash
# Runs the built VST3 plug-in in Ardour 7, scripted through ardour7-lua on jackd's dummy driver
# (ardour_vst3.lua says what it checks), then saves a session with every parameter off the grid
# and reopens it, in metric and in imperial display (ardour_session.lua). Ardour finds VST3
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

# Every parameter set off the grid through the host, the session saved, closed and reopened;
# then the same with every distance in its imperial unit.
for imperial in 0 1; do
    log=$work/session-imperial-$imperial.log
    ORVANE_IMPERIAL=$imperial timeout 180 ardour7-lua "$here/ardour_session.lua" >"$log" 2>&1 \
        || fail_host_check "Ardour's reopened session differs" "$log"
    grep -E '^(ardour|FAIL)' "$log"
done
