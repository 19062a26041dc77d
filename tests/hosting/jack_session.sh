# Sourced by the real-host checks with the check's name and the build folder: sets $here (this
# folder), $build and $work (an emptied working folder for logs and recordings), and offers a
# private jackd on the dummy driver (no sound card, no realtime rights needed), the processes
# started beside it, and their cleanup on exit.
# usage: source jack_session.sh NAME BUILD_FOLDER

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(realpath "${2:?usage: $(basename "$0") BUILD_FOLDER}")
work=$build/hosting-checks/$1
rm -rf "$work" && mkdir -p "$work"

pids=()

# True while the process runs (a finished child not yet reaped counts as gone).
running() { [[ -r /proc/$1/stat && $(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) != Z ]]; }

# Newest first, so that the clients go before their server. Each is given up to 5 s to finish:
# a jackd killed hard leaves its entry in JACK's shared registry, which holds only a few servers.
cleanup()
{
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || continue
        for _ in $(seq 50); do running "${pids[i]}" || break; sleep 0.1; done
        kill -9 "${pids[i]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
trap cleanup EXIT

# Remembers a started process for the cleanup.
remember() { pids+=("$1"); }

# Prints a failure with the tail of a log and exits.
fail()
{
    echo "FAIL: $1"
    [[ -n ${2:-} && -f $2 ]] && tail -n 20 "$2" | sed 's/^/  | /'
    exit 1
}

# Waits up to 10 s for a JACK port to exist.
wait_for_port()
{
    for _ in $(seq 100); do
        jack_lsp 2>/dev/null | grep -qxF "$1" && return 0
        sleep 0.1
    done
    return 1
}

# Starts jackd under a server name of its own, so that parallel runs and a user's JACK are
# left alone; every JACK client started afterwards from this shell talks to it. Without realtime
# rights a client on a loaded machine can answer the server late by far; the client timeout is
# long enough for a loaded machine, so that the server keeps such a client instead of shutting
# it out. Extra arguments go to jackd: --sync makes every cycle wait for all clients, so that a
# client that is late on a loaded machine cannot leave the others a cycle apart (a check that
# compares ports sample for sample needs it; a host that holds back its clients while it starts
# stalls under it).
jack_client_timeout_ms=20000
start_jack()
{
    export JACK_DEFAULT_SERVER="orvane-check-$$" JACK_NO_AUDIO_RESERVATION=1
    jackd --no-realtime "$@" -t "$jack_client_timeout_ms" -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 \
        >"$work/jackd.log" 2>&1 &
    jack_pid=$!
    remember "$jack_pid"
    wait_for_port system:playback_1 || fail "jackd did not start" "$work/jackd.log"
}

# Exit status of a check that the JACK server broke (it stopped, or it halted the host) rather
# than the host or the plug-in failing: the caller may run such a check again.
server_failure_status=75

# Fails a host's check, saying so when the JACK server stopped or halted the host rather than
# the host or the plug-in failing: usage: fail_host_check WHAT HOST_LOG
fail_host_check()
{
    if ! running "$jack_pid"; then
        echo "FAIL: $1: the JACK server stopped, not the plug-in"
        tail -n 20 "$work/jackd.log" | sed 's/^/  jackd | /'
        exit "$server_failure_status"
    elif grep -qiE "jack (halted|has shut ?down)|zombified|kicked out|server .*(shut|stopp)" "$2"; then
        echo "FAIL: $1: the JACK server halted the host (too slow on this machine?), not the plug-in"
        tail -n 20 "$work/jackd.log" | sed 's/^/  jackd | /'
        tail -n 20 "$2" | sed 's/^/  | /'
        exit "$server_failure_status"
    fi
    fail "$1" "$2"
}

# A 1 s stereo tone that loops without a seam: 440 Hz at 0.5 left, 1250 Hz at 0.25 right.
make_tone()
{
    sox -n -r 48000 -b 24 -c 2 "$1" synth 1 sine 440 sine 1250 remix 1v0.5 2v0.25
}

# Plays the tone in a loop from the JACK client "jackplay".
play_tone()
{
    make_tone "$work/tone.wav"
    sndfile-jackplay -l 0 "$work/tone.wav" >"$work/jackplay.log" 2>&1 &
    remember $!
    wait_for_port jackplay:out_2 || fail "sndfile-jackplay did not start" "$work/jackplay.log"
}
