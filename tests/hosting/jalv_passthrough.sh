#!/usr/bin/env bash
# Runs the built LV2 plug-in in jalv, a real LV2 host, on jackd's dummy driver. A looping stereo
# tone goes into the plug-in while jack_rec records the tone and the plug-in's output in the same
# cycles. The plug-in opens on its factory "Default" preset, whose input trim is -6 dB: the output
# is the tone delayed by the plug-in's latency at half its level, channel for channel.
# usage: jalv_passthrough.sh BUILD_FOLDER
set -euo pipefail
source "$(dirname "$0")/jack_session.sh" jalv "${1:-}"

# Only the built bundle is on the LV2 path, so it is the one plug-in lilv lists.
export LV2_PATH=$build/orvane_core_artefacts/Release/LV2
uri=$(lv2ls)
[[ -n $uri && $uri != *$'\n'* ]] || fail "expected one LV2 plug-in in $LV2_PATH, found: ${uri:-none}"
start_jack --sync

# jalv runs until its standard input ends: hold a pipe open for it until the check exits.
mkfifo "$work/jalv.in"
jalv -x -n orvane "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
remember $!
exec 3>"$work/jalv.in"
wait_for_port orvane:audio_out_2 || fail_host_check "jalv did not run the plug-in $uri" "$work/jalv.log"

play_tone
jack_connect jackplay:out_1 orvane:audio_in_1
jack_connect jackplay:out_2 orvane:audio_in_2
sleep 0.5

# Channels 1-2: the tone going in; 3-4: the plug-in's output. The recorder's buffer holds the
# whole recording, so that its disk thread, starved on a loaded machine, loses nothing.
jack_rec -f "$work/recorded.wav" -d 2 -b 24 -B 262144 jackplay:out_1 jackplay:out_2 orvane:audio_out_1 orvane:audio_out_2 \
    >"$work/jack_rec.log" 2>&1 || fail_host_check "jack_rec failed" "$work/jack_rec.log"
! grep -q overrun "$work/jack_rec.log" \
    || fail "jack_rec lost samples (the recorder fell behind on this machine, not the plug-in)" "$work/jack_rec.log"

# The first two periods are left out: a recorder that joins the graph may run before the plug-in
# in its first cycle and record the plug-in's previous buffer.
level() { sox "$work/recorded.wav" -n trim 1024s remix "$1" stat 2>&1 | awk -v key="$2" '$0 ~ key { print $NF }'; }
in_left=$(level 1 "RMS +amplitude") in_right=$(level 2 "RMS +amplitude")
out_left=$(level 3 "RMS +amplitude") out_right=$(level 4 "RMS +amplitude")
echo "jalv: tone in RMS $in_left / $in_right, plug-in out RMS $out_left / $out_right"

awk -v l="$in_left" -v r="$in_right" 'BEGIN { exit !(l > 0.35 && r > 0.17) }' \
    || fail "the tone did not reach the recording" "$work/jack_rec.log"
trim=$(awk 'BEGIN { print 10 ^ (-6 / 20) }')
awk -v il="$in_left" -v ir="$in_right" -v ol="$out_left" -v outr="$out_right" -v g="$trim" \
    'function off(a, b) { return a > b ? a - b : b - a } BEGIN { exit !(off(g * il, ol) < 0.001 * g * il && off(g * ir, outr) < 0.001 * g * ir) }' \
    || fail_host_check "the plug-in's output level is not its input's 6 dB down" "$work/jalv.log"
echo "jalv LV2: OK"
