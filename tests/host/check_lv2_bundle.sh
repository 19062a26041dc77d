#!/usr/bin/env bash
# Lists the built LV2 bundle with lilv's tools and checks its URI, name and audio ports.
# usage: check_lv2_bundle.sh LV2_FOLDER URI NAME
set -euo pipefail
folder=$1 uri=$2 name=$3
export LV2_PATH=$folder

lv2ls | grep -qxF "$uri" || { echo "lv2ls does not list $uri"; lv2ls; exit 1; }
info=$(lv2info "$uri")
grep -qE "^\s*Name:\s+$name\$" <<<"$info" || { echo "lv2info: name \"$name\" missing"; echo "$info"; exit 1; }

# Each port's two Type lines, the class (AudioPort, ...) and the direction, in either order.
ports=$(awk '/^\s*Port [0-9]+:/ { port = $2 } /Type:/ { t = $2; getline; print port, t, $1 }' <<<"$info")
inputs=$(grep -cE "AudioPort.*InputPort|InputPort.*AudioPort" <<<"$ports" || true)
outputs=$(grep -cE "AudioPort.*OutputPort|OutputPort.*AudioPort" <<<"$ports" || true)
echo "lv2info: $uri \"$name\": $inputs audio inputs, $outputs audio outputs"
[[ $inputs -eq 2 && $outputs -eq 2 ]] || { echo "$info"; exit 1; }
