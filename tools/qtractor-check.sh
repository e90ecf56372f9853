#!/usr/bin/env bash
# Plays Quorvin's LV2 bundle inside Qtractor (Debian's 0.9.x, under xvfb-run, on JACK's dummy backend at 48 kHz
# with 512-frame periods, JACK's transport driving Qtractor's), in Free and in Sync, through a plain run in 4/4,
# 3/4, 5/4, 6/8, 7/8 and 12/8, a metre change, a tempo change, a loop and a locate while rolling, and compares
# every note with Qtractor's tempo map (tools/qtractor-check/model.cpp states the rules). Prints a table; exits
# non-zero when any note is more than a sample off, missing, extra, wrong or left sounding, or when anything
# hangs.
#   bash tools/qtractor-check.sh [folder holding Quorvin.lv2]
# The pieces are built here, from tools/qtractor-check: a stand-in for ALSA's sequencer (there is no /dev/snd)
# preloaded into Qtractor, a logging LV2 plug-in that sits after Quorvin on the track, a JACK client that moves
# the transport counting JACK's frames, Quorvin's state with its timeline set, and the model. Qtractor runs with
# HOME in a fresh folder holding copies of exactly these two bundles and its own configuration. Every log is kept
# in the folder printed at the end (QUORVIN_QTRACTOR_CHECK_OUT chooses it).
set -euo pipefail
cd "$(dirname "$0")/.."
tools="$PWD/tools/qtractor-check"
source "$PWD/tools/check-table.sh"
period=512
started=$SECONDS
deadline=$((SECONDS + 480)) # every wait below ends by then, well inside ctest's limit

source "$PWD/tools/find-bundle.sh"
bundles="$(cd "${1:-build/plugin/Quorvin_artefacts/Release}" && pwd)"
lv2="$(find_bundle "$bundles" Quorvin.lv2)"
for program in qtractor jackd jack_lsp xvfb-run cc c++; do
    command -v "$program" > /dev/null || { echo "$program is missing (bash tools/setup.sh installs it)"; exit 2; }
done
for header in jack/jack.h lv2/atom/atom.h alsa/asoundlib.h; do
    echo "#include <$header>" | cc -E - > /dev/null 2>&1 || { echo "<$header> is missing (bash tools/setup.sh)"; exit 2; }
done

out="${QUORVIN_QTRACTOR_CHECK_OUT:-$(mktemp -d)}"
mkdir -p "$out"
rm -f "$out"/results.tsv "$out"/details.txt "$out"/*.log "$out"/*.txt
work="$(mktemp -d)"
home="$work/home"
build="$work/build"
export JACK_DEFAULT_SERVER="quorvin-qtractor-check"
jack_pid=""
xvfb_pid=""
pid_file="$work/qtractor.pid"

stop_qtractor() {
    # Qtractor closes its session on SIGTERM; one that does not within 20 s is killed. Its pid comes a moment
    # after xvfb-run starts.
    for _ in $(seq 50); do
        [ -n "$xvfb_pid" ] && [ ! -s "$pid_file" ] && kill -0 "$xvfb_pid" 2> /dev/null || break
        sleep 0.1
    done
    if [ -s "$pid_file" ]; then
        local pid
        pid="$(cat "$pid_file")"
        kill -TERM "$pid" 2> /dev/null || true
        for _ in $(seq 200); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2> /dev/null || true
        rm -f "$pid_file"
    fi
    if [ -n "$xvfb_pid" ]; then
        wait "$xvfb_pid" 2> /dev/null || true
        xvfb_pid=""
    fi
}
cleanup() {
    stop_qtractor
    [ -z "$jack_pid" ] || { kill "$jack_pid" 2> /dev/null || true; wait "$jack_pid" 2> /dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

# Polls `condition` (a shell command) every tenth of a second for at most `limit` seconds (and never past the
# deadline); returns 1, saying what it waited for, when the time runs out.
wait_for() {
    local limit=$1 what=$2 condition=$3
    [ $((SECONDS + limit)) -le $deadline ] || limit=$((deadline - SECONDS))
    local until=$((SECONDS + limit))
    until eval "$condition" > /dev/null 2>&1; do
        [ $SECONDS -lt $until ] || { echo "no $what within $limit s"; return 1; }
        sleep 0.1
    done
}

echo "building the check's pieces"
mkdir -p "$build" "$home/.lv2/quorvin-check-log.lv2" "$home/.config/rncbc.org"
# The project's strict warnings (QUORVIN_STRICT_WARNINGS in CMakeLists.txt).
flags=(-O2 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -D_GNU_SOURCE)
c++ -std=c++17 "${flags[@]}" -o "$build/model" "$tools/model.cpp" "$tools/scenarios.cpp" "$tools/model-test.cpp"
cc -std=c11 "${flags[@]}" -shared -fPIC -o "$build/alsa-seq-stand-in.so" "$tools/alsa-seq-stand-in.c" -lasound
cc -std=c11 "${flags[@]}" -o "$build/transport" "$tools/transport.c" -ljack
cc -std=c11 "${flags[@]}" -o "$build/plugin-state" "$tools/plugin-state.c" -ldl
cc -std=c11 "${flags[@]}" -shared -fPIC -o "$home/.lv2/quorvin-check-log.lv2/quorvin-check-log.so" \
    "$tools/note-log.c" -lpthread
cp "$tools/manifest.ttl" "$tools/quorvin-check-log.ttl" "$home/.lv2/quorvin-check-log.lv2/"
if ! "$build/model" self-test > "$out/model-self-test.txt"; then
    cat "$out/model-self-test.txt"
    echo "the model's own tests failed"
    exit 2
fi
tail -n 1 "$out/model-self-test.txt"

# The bundle may be rebuilt while the check runs: Qtractor and the state tool see this copy alone, taken when
# no file of the bundle has changed for two seconds and found the same as the bundle afterwards.
copy_bundle() {
    rm -rf "$home/.lv2/Quorvin.lv2"
    [ -z "$(find "$lv2" -newermt '2 seconds ago' -print -quit)" ] && cp -r "$lv2" "$home/.lv2/" &&
        diff -rq "$lv2" "$home/.lv2/Quorvin.lv2"
}
wait_for 120 "settled copy of $lv2 (is it being rebuilt?)" copy_bundle || exit 1
for mode in free sync; do
    "$build/plugin-state" "$home/.lv2/Quorvin.lv2" "$mode" > "$work/$mode.state" ||
        { echo "could not make Quorvin's $mode state"; exit 2; }
done

# Qtractor's configuration: its messages into a file, no dialogs to confirm, no metronome, no autosave; JACK's
# transport drives it (slave mode), and it is not JACK's timebase; its LV2 plug-ins come from HOME alone.
write_config() { # messages log
    cat > "$home/.config/rncbc.org/Qtractor.conf" << EOF
[Options]
Display\\StdoutCapture=false
Display\\ConfirmRemove=false
Display\\ConfirmArchive=false
Logging\\MessagesLog=true
Logging\\MessagesLogPath=$1
Transport\\TransportMode=1
Transport\\Timebase=false
Transport\\Metronome=false
Transport\\FollowPlayhead=false
Audio\\Metronome=false
Audio\\MasterAutoConnect=false
Midi\\Metronome=false

[Default]
SessionBackup=false
AutoDeactivate=false

[AutoSave]
Enabled=false

[Plugins]
Lv2Paths=$home/.lv2
OpenEditor=false
DummyPluginScan=false
EOF
}

# Qtractor keeps its configuration and caches under HOME; no XDG folder may point elsewhere.
mkdir -m 700 "$work/runtime"
qtractor_env() {
    env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u DISPLAY XDG_RUNTIME_DIR="$work/runtime" \
        HOME="$home" LV2_PATH="$home/.lv2" "$@"
}

# JACK registers its servers in shared memory, and only a server of the same name takes over the entry of one
# that did not end cleanly; with no JACK server running, what an earlier one left there is cleared.
if ! pgrep -x jackd > /dev/null && ! pgrep -x jackdbus > /dev/null; then
    rm -rf /dev/shm/jack-shm-registry /dev/shm/jack_sem.* /dev/shm/jack-[0-9]* /dev/shm/jack_db-* 2> /dev/null || true
fi
# A server of this name left running by a check that did not end would answer in place of this one.
if JACK_NO_START_SERVER=1 jack_lsp > /dev/null 2>&1; then
    echo "a JACK server named $JACK_DEFAULT_SERVER is running already; end it first (pkill -f 'jackd.*$JACK_DEFAULT_SERVER')"
    exit 1
fi
# Synchronous: the server waits for every client each cycle, so a busy machine makes cycles late, never drops
# a client's output into the next one.
jackd --no-realtime --sync -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p $period > "$out/jackd.log" 2>&1 &
jack_pid=$!
wait_for 30 "JACK server" "jack_lsp" || { tail -n 15 "$out/jackd.log"; exit 1; }

blocks() { grep -c '^block' "$1" 2> /dev/null || true; }
# Qtractor told the stop (a time:Position with speed 0 after one with speed 1) and ran 64 blocks more.
stop_told() {
    awk '/^position/ { if ($0 ~ / speed=Float:1/) rolled = 1; else if (rolled && !stopped) stopped = 1 }
         /^block/ { if (stopped) after++ }
         END { exit !(stopped && after >= 64) }' "$1"
}

run_scenario() { # mode, scenario id; the logger's log ends in $out/MODE-ID.log
    local mode=$1 id=$2
    local name="$mode-$id" dir="$work/$mode-$id" log="$out/$mode-$id.log"
    mkdir -p "$dir"
    "$build/model" session "$id" "$dir" "$work/$mode.state" > "$dir/check.qtr" || return 1
    write_config "$out/$name.messages.txt"
    # Only Qtractor gets the sequencer's stand-in; its pid is written before it starts, for stop_qtractor.
    qtractor_env QUORVIN_CHECK_LOG="$log" xvfb-run -a sh -c 'echo $$ > "$0"; exec env LD_PRELOAD="$1" qtractor "$2"' \
        "$pid_file" "$build/alsa-seq-stand-in.so" "$dir/check.qtr" > "$out/$name.qtractor.txt" 2>&1 &
    xvfb_pid=$!
    wait_for 120 "logger blocks from Qtractor" "[ \$(blocks '$log') -ge 64 ] || ! kill -0 $xvfb_pid" || return 1
    kill -0 "$xvfb_pid" 2> /dev/null || { echo "Qtractor ended before playing"; return 1; }
    local plan limit
    plan="$("$build/model" plan "$id")" || return 1
    limit=$((deadline - SECONDS))
    [ $limit -le 180 ] || limit=180
    [ $limit -ge 10 ] || { echo "no time left to play"; return 1; }
    # shellcheck disable=SC2086 # the plan is a list of options
    "$build/transport" --log "$out/$name.transport.txt" --limit $limit $plan --tail 24000 || return 1
    wait_for 60 "stop told by Qtractor" "stop_told '$log'" || return 1
}

echo "JACK at 48000 Hz, $period-frame periods; Qtractor $(dpkg-query -W -f='${Version}' qtractor 2> /dev/null || echo '?')"
status=0
while IFS=$'\t' read -r id title; do
    for mode in free sync; do
        # After a scenario that could not be played (a hang, Qtractor gone), the rest are not tried.
        if [ $status -ne 0 ] || [ $SECONDS -ge $deadline ]; then
            printf '%s\t%s\t-\t-\t-\t-\t-\t-\t-\t-\tNOT RUN\n' "$mode" "$title" >> "$out/results.tsv"
            continue
        fi
        if run_scenario "$mode" "$id" > "$out/$mode-$id.run.txt" 2>&1; then
            stop_qtractor
            if row="$("$build/model" check "$id" "$mode" "$out/$mode-$id.log" "$out/details.txt")" ||
                [ $? -eq 1 ]; then
                echo "$row" >> "$out/results.tsv"
                continue
            fi
        fi
        stop_qtractor
        echo "$mode, $title: $(tail -n 3 "$out/$mode-$id.run.txt" | tr '\n' ' ')"
        tail -n 5 "$out/$mode-$id.messages.txt" 2> /dev/null | sed 's/^/  Qtractor: /' || true
        printf '%s\t%s\t-\t-\t-\t-\t-\t-\t-\t-\tERROR\n' "$mode" "$title" >> "$out/results.tsv"
        status=1
    done
done < <("$build/model" list)

print_check_table "$out/results.tsv" \
    $'mode\tscenario\texpected\tseen\tmissing\textra\twrong\tworst\tleft\tmap\tresult' \
    "expected/seen: note-ons; worst: largest distance in samples of a note from its place; left: notes left sounding;
map: time:Position reports whose bar, beat or metre differ from the tempo map (the check's own fault)" \
    "$((SECONDS - started)) s; every note in $out/details.txt"
exit $status
