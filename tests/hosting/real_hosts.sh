#!/usr/bin/env bash
# Runs every real-host check on a build. A check that the JACK server broke on a loaded machine
# (status 75: the server stopped, or it halted the host) says so and runs once more.
# usage: real_hosts.sh BUILD_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $(basename "$0") BUILD_FOLDER}

for check in jalv_passthrough ardour_vst3; do
    status=0
    "$here/$check.sh" "$build" || status=$?
    if [[ $status == 75 ]]; then
        echo "$check: the JACK server failed, not the plug-in; running the check once more"
        status=0
        "$here/$check.sh" "$build" || status=$?
    fi
    [[ $status == 0 ]] || exit "$status"
done
