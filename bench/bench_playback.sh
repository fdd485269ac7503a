#!/usr/bin/env bash
# Wallpaper playback cost: the same 1080p30 H.264 loop played for a while on
# a private Xvfb display, first by the mpv command line (X11 output), then by
# Orvella (orvella --play, the real engine), then by Orvella while a normal
# window covers the display, then by Orvella in dark appearance (dimmed).
# Reports CPU-seconds of the player process plus Xvfb, and peak RSS.
#   BENCH_SECONDS (default 20)   ORVELLA_BINARY (default: the build's orvella)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
orvella="${ORVELLA_BINARY:-$here/../src/orvella}"
seconds="${BENCH_SECONDS:-20}"
warmup=3
work="$(mktemp -d /tmp/orvella-bench-XXXXXX)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# Stops one process this script started and forgets it.
stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    local kept=() pid
    for pid in "${pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
    pids=("${kept[@]}")
}

for tool in Xvfb openbox mpv ffmpeg xmessage; do
    command -v "$tool" >/dev/null || { echo "bench_playback: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
[ -x "$orvella" ] || { echo "bench_playback: no orvella at $orvella" >&2; exit 1; }

clip="$work/loop-1080p30.mp4"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30" -t 10 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$clip"

# A display below :10, picked by Xvfb itself, so X shared memory stays in use.
fifo="$work/display"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
pids+=("$xvfb")
read -r -t 20 number <"$fifo"
export DISPLAY=":$number"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1

export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
ticks="$(getconf CLK_TCK)"

# utime + stime of all threads, in clock ticks (fields after the command name).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

# measure NAME PID: waits out the start, then samples for $seconds.
measure() {
    local name="$1" pid="$2"
    sleep "$warmup"
    local p0 x0 p1 x1
    p0=$(cpu_ticks "$pid"); x0=$(cpu_ticks "$xvfb")
    sleep "$seconds"
    p1=$(cpu_ticks "$pid"); x1=$(cpu_ticks "$xvfb")
    local rss
    rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v t="$ticks" -v r="$rss" \
        'BEGIN { printf "%-28s %8.2f %8.2f %8.2f %10.1f\n", n, (p + x) / t, p / t, x / t, r / 1024 }'
    eval "result_${3:-last}_cpu=\$(( (p1 - p0) + (x1 - x0) ))"
    eval "result_${3:-last}_rss=$rss"
}

echo "Playing $clip for ${seconds} s each on $DISPLAY (1920x1080), after ${warmup} s of start-up"
printf "%-28s %8s %8s %8s %10s\n" "" "CPU-s" "process" "Xvfb" "peak RSS MB"

play_mpv() {
    mpv --no-config --vo=x11 --hwdec=auto-safe --aid=no --loop-file=inf --geometry=1920x1080+0+0 --no-border \
        --really-quiet "$clip" &
    local pid=$!
    pids+=("$pid")
    measure "mpv --vo=x11 (run $1)" "$pid" "mpv$1"
    stop "$pid"
}
play_orvella() {
    "$orvella" --play "$clip" 2>/dev/null &
    local pid=$!
    pids+=("$pid")
    measure "orvella --play (run $1)" "$pid" "orvella$1"
    stop "$pid"
}
# Alternating (mpv, Orvella, Orvella, mpv) so that a change of load on a
# shared machine weighs on both alike.
play_mpv 1
play_orvella 1
play_orvella 2
play_mpv 2
result_mpv_cpu=$((result_mpv1_cpu + result_mpv2_cpu))
result_orvella_cpu=$((result_orvella1_cpu + result_orvella2_cpu))
result_mpv_rss=$(( result_mpv1_rss > result_mpv2_rss ? result_mpv1_rss : result_mpv2_rss ))
result_orvella_rss=$(( result_orvella1_rss > result_orvella2_rss ? result_orvella1_rss : result_orvella2_rss ))

"$orvella" --play "$clip" 2>/dev/null &
orvella_pid=$!
pids+=("$orvella_pid")
sleep "$warmup"
xmessage -geometry 1920x1080+0+0 "covering the wallpaper" &
cover=$!
pids+=("$cover")
sleep 1
measure "orvella --play, covered" "$orvella_pid" covered
stop "$cover"
stop "$orvella_pid"

"$orvella" --play "$clip" --appearance dark 2>/dev/null &
dark_pid=$!
pids+=("$dark_pid")
measure "orvella --play, dark (dim)" "$dark_pid" dark
stop "$dark_pid"

awk -v oc="$result_orvella_cpu" -v mc="$result_mpv_cpu" -v orss="$result_orvella_rss" -v mrss="$result_mpv_rss" \
    -v cc="$result_covered_cpu" -v t="$ticks" -v s="$seconds" 'BEGIN {
    printf "Orvella / mpv: CPU %.2fx (target <= 1.0x), peak RSS %.2fx (target <= 1.1x)\n", oc / mc, orss / mrss
    printf "Covered: %.3f CPU-s per 20 s (target <= 0.05)\n", cc / t * 20 / s
}'
