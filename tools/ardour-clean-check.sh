#!/usr/bin/env bash
# Tells whether Ardour 7 (headless through ardour7-lua, on its Dummy backend) marks a session holding Quorvin
# as changed (the '*' of its title) once it has opened it, and again after saving it: Quorvin as VST3 with one
# parameter automated, as LV2 without automation and with one parameter automated, beside a control LV2
# plug-in (tools/ardour-check/control) with its control port or its parameter automated. Ardour's Lua cannot
# read the flag, so dirty-watch.so, preloaded, reports each call that sets it and where it came from.
# Ardour 7.3 marks the session changed on every cycle that plays automation of an LV2 parameter (a
# patch:writable property, which JUCE's client makes of every parameter), from its own write of the value to
# the plug-in, whatever the plug-in: the automated LV2 Quorvin may mark it only where the control does.
# Prints a table; exits non-zero when a session is marked where it should not be.
#   bash tools/ardour-clean-check.sh BUNDLES DIRTY_WATCH CONTROL_BUNDLE
# BUNDLES holds Quorvin.vst3 and Quorvin.lv2; DIRTY_WATCH is the built dirty-watch.so; CONTROL_BUNDLE the
# built control bundle. Each session and its log are kept in the folder printed at the end
# (QUORVIN_ARDOUR_CHECK_OUT chooses it).
set -euo pipefail
cd "$(dirname "$0")/.."
tools="$PWD/tools/ardour-check"
source "$PWD/tools/ardour-home.sh"

[ $# -eq 3 ] || { echo "usage: $0 BUNDLES DIRTY_WATCH CONTROL_BUNDLE"; exit 2; }
bundles="$(cd "$1" && pwd)"
watch="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
control="$(cd "$3" && pwd)"
[ -f "$watch" ] || { echo "no $watch"; exit 2; }
ardour_home "$(find_bundle "$bundles" Quorvin.vst3)" "$(find_bundle "$bundles" Quorvin.lv2)" "$control"

out="${QUORVIN_ARDOUR_CHECK_OUT:-$(mktemp -d)}"
mkdir -p "$out"
rm -rf "${out:?}"/*

# The watcher's lines between two of clean.lua's markers in a log, each a chain of callers.
marks_between() { # log, from marker, to marker
    awk -v from="$2" -v to="$3" '$0 == from {on = 1; next} $0 == to {on = 0} on && /^dirty-watch:/' "$1"
}

status=0
rows=$'plug-in\tautomated\tmarks after opening\tmarks after saving\texpected\tresult'
ardours_own="$out/ardours-own.txt"
check() { # name, format, label, expectation: clean, reference (Ardour's own) or only-ardours-own
    local name="$1" log="$out/$1.log" result=ok
    if ! with_ardour_home env LD_PRELOAD="$watch" timeout --kill-after=10 240 \
        ardour7-lua "$tools/clean.lua" "$2" "$out/$name" "$3" > "$log" 2>&1; then
        echo "ardour7-lua clean.lua $2 ${3:-(none)} failed; the end of $log:"
        tail -n 15 "$log"
        status=1
        return
    fi
    local opening saving seen
    opening="$(marks_between "$log" opened saved)"
    saving="$(marks_between "$log" saved marking)"
    seen="$(marks_between "$log" marking '')"
    local both
    both="$(printf '%s\n%s\n' "$opening" "$saving" | sed '/^$/d')"
    case "$4" in
        clean) [ -z "$both" ] || result=FAIL ;;
        reference) printf '%s\n' "$both" | sed '/^$/d' | sort -u > "$ardours_own" ;;
        only-ardours-own)
            if [ -n "$both" ] && printf '%s\n' "$both" | sort -u | comm -23 - "$ardours_own" | grep -q .; then
                result=FAIL
                echo "$name: marked changed where the control is not:"
                printf '%s\n' "$both" | sort -u | comm -23 - "$ardours_own" | c++filt | sed 's/^/  /'
            fi
            ;;
    esac
    # A call the script makes itself must be seen, or the watcher sees nothing.
    [ -n "$seen" ] || { result=FAIL; echo "$name: dirty-watch.so saw no call of Session::set_dirty()"; }
    [ "$result" = ok ] || status=1
    rows+=$'\n'"$5"$'\t'"${3:-(none)}"$'\t'"$(printf '%s' "$opening" | grep -c . || true)"$'\t'
    rows+="$(printf '%s' "$saving" | grep -c . || true)"$'\t'"$4"$'\t'"$result"
}

start=$(date +%s)
check vst3-automated VST3 "M1 S1 Semitone" clean "Quorvin VST3"
check lv2-plain LV2 "" clean "Quorvin LV2"
check control-port control Gain clean "control LV2"
check control-parameter control Level reference "control LV2"
check lv2-automated LV2 "M1 S1 Semitone" only-ardours-own "Quorvin LV2"

printf '%s\n' "$rows" | column -t -s $'\t'
echo "marks: calls that mark the session changed (Ardour's '*'), after it opened and after it was saved;"
echo "reference: where Ardour marks it for any LV2 plug-in with an automated parameter (in $ardours_own)"
echo "$(($(date +%s) - start)) s; sessions and logs in $out"
exit $status
