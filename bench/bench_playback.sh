#!/usr/bin/env bash
# Wallpaper playback cost on a private Xvfb display (1920x1080), all in one run:
#   - 1080p30 and 4K30 H.264 loops (and a 1080p30 loop with film grain at
#     12 Mbps, which decodes as dearly as camera footage), played by the mpv command line with its
#     defaults (X11 output), decoded alone by ffmpeg (-re, to null), and played
#     by Orvella (orvella --play, the real engine) in light and dark
#     appearance; the 4K loop also from its display-size copy, which the
#     copy cache makes first (its one-time cost and break-even time);
#   - the floor of the X11 software path, taken apart: mpv with Orvella's
#     decoder options and no video output (decoding inside mpv), and the mpv
#     command line with Orvella's X11 options (adds the RGB conversion and
#     the X server's copy of each frame);
#   - Orvella while a normal window covers the display;
#   - Orvella's peak RSS with one, two and four displays (RandR monitors);
#   - with BENCH_SOAK_MINUTES > 0, RSS sampled every minute while one loop
#     plays that long, and its slope.
# Runs alternate (each round in the opposite order of the one before), so that
# a change of load on a shared machine weighs on all alike; each figure is the
# median over the rounds, with the spread beside it. CPU-seconds are those of
# the player process plus Xvfb's; Xvfb's own share is shown beside them.
#   BENCH_SECONDS (default 20)  BENCH_ROUNDS (default 3; 0 for the soak alone)
#   BENCH_SOAK_MINUTES (default 0)
#   ORVELLA_BINARY (default: the build's orvella)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
orvella="${ORVELLA_BINARY:-$here/../src/orvella}"
copier="$here/display_copy_cost"
seconds="${BENCH_SECONDS:-20}"
rounds="${BENCH_ROUNDS:-3}"
soak_minutes="${BENCH_SOAK_MINUTES:-0}"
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

for tool in Xvfb openbox mpv ffmpeg xmessage xrandr; do
    command -v "$tool" >/dev/null || { echo "bench_playback: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
[ -x "$orvella" ] || { echo "bench_playback: no orvella at $orvella" >&2; exit 1; }
[ -x "$copier" ] || { echo "bench_playback: no display_copy_cost at $copier" >&2; exit 1; }

clip="$work/loop-1080p30.mp4"
clip4k="$work/loop-2160p30.mp4"
echo "Making the clips (10 s each)..."
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30" -t 10 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$clip"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=3840x2160:rate=30" -t 10 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$clip4k"
clipgrain="$work/loop-1080p30-grain.mp4"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30,noise=alls=12:allf=t+u" -t 10 \
    -c:v libx264 -preset medium -b:v 12M -maxrate 15M -bufsize 20M -pix_fmt yuv420p "$clipgrain"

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

export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
ticks="$(getconf CLK_TCK)"

# utime + stime of all threads, in clock ticks (fields after the command name).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
kib() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }

declare -A cpu_runs rss_runs xvfb_runs
# measure KEY PID: waits out the start, then samples for $seconds.
measure() {
    local key="$1" pid="$2" p0 x0 p1 x1 rss
    sleep "$warmup"
    p0=$(cpu_ticks "$pid"); x0=$(cpu_ticks "$xvfb")
    sleep "$seconds"
    p1=$(cpu_ticks "$pid"); x1=$(cpu_ticks "$xvfb")
    rss=$(kib "$pid" VmHWM)
    cpu_runs[$key]+="$(awk -v t=$(( (p1 - p0) + (x1 - x0) )) -v k="$ticks" 'BEGIN { printf "%.2f", t / k }') "
    xvfb_runs[$key]+="$(awk -v t=$((x1 - x0)) -v k="$ticks" 'BEGIN { printf "%.2f", t / k }') "
    rss_runs[$key]+="$(awk -v r="$rss" 'BEGIN { printf "%.1f", r / 1024 }') "
}
# start COMMAND...: runs it in the background; its process id is left in $started.
started=
start() { "$@" >/dev/null 2>&1 & started=$!; pids+=("$started"); }

# BENCH_ROUNDS=0 runs the soak alone.
if ((rounds > 0)); then
    echo "Making the display-size copy of the 4K loop for 1920x1080 (idle priority, one thread)..."
    copy_output="$("$copier" "$clip4k" "$XDG_DATA_HOME/Orvella" 1920x1080)"
    copy_cpu="$(sed -n 's/^copy_cpu_seconds=//p' <<<"$copy_output")"
    copy_wall="$(sed -n 's/^copy_wall_seconds=//p' <<<"$copy_output")"
    copy="$(sed -n 's/^copy_path=//p' <<<"$copy_output")"
    [ -f "$copy" ] || { echo "bench_playback: the copy was not made" >&2; exit 1; }

    run_config() {
        local pid
        case "$1" in
            decode-1080) start ffmpeg -hide_banner -loglevel error -re -stream_loop -1 -i "$clip" -f null -; pid=$started ;;
            decode-4k) start ffmpeg -hide_banner -loglevel error -re -stream_loop -1 -i "$clip4k" -f null -; pid=$started ;;
            mpv-1080) start mpv --no-config --vo=x11 --hwdec=auto-safe --aid=no --loop-file=inf \
                --geometry=1920x1080+0+0 --no-border --really-quiet "$clip"; pid=$started ;;
            mpv-4k) start mpv --no-config --vo=x11 --hwdec=auto-safe --aid=no --loop-file=inf \
                --geometry=1920x1080+0+0 --no-border --really-quiet "$clip4k"; pid=$started ;;
            decode-1080-grain) start ffmpeg -hide_banner -loglevel error -re -stream_loop -1 -i "$clipgrain" -f null -
                pid=$started ;;
            mpv-1080-grain) start mpv --no-config --vo=x11 --hwdec=auto-safe --aid=no --loop-file=inf \
                --geometry=1920x1080+0+0 --no-border --really-quiet "$clipgrain"; pid=$started ;;
            orvella-1080-grain) start "$orvella" --play "$clipgrain" --appearance light; pid=$started ;;
            # Orvella's own decoder and X11 options on the mpv command line.
            mpv-1080-null) start mpv --no-config --vo=null --vd-lavc-threads=2 --aid=no --loop-file=inf \
                --really-quiet "$clip"; pid=$started ;;
            mpv-1080-fast) start mpv --no-config --vo=x11 --vd-lavc-threads=2 --sws-allow-zimg=no --sws-fast=yes \
                --sws-scaler=bilinear --aid=no --loop-file=inf --geometry=1920x1080+0+0 --no-border --really-quiet \
                "$clip"; pid=$started ;;
            orvella-1080) start "$orvella" --play "$clip" --appearance light; pid=$started ;;
            orvella-1080-dark) start "$orvella" --play "$clip" --appearance dark; pid=$started ;;
            orvella-4k) start "$orvella" --play "$clip4k" --appearance light; pid=$started ;;
            orvella-4k-copy) start "$orvella" --play "$copy" --appearance light; pid=$started ;;
            orvella-4k-copy-dark) start "$orvella" --play "$copy" --appearance dark; pid=$started ;;
        esac
        measure "$1" "$pid"
        stop "$pid"
    }

    configs=(decode-1080 mpv-1080-null mpv-1080-fast mpv-1080 orvella-1080 orvella-1080-dark
             decode-1080-grain mpv-1080-grain orvella-1080-grain
             decode-4k mpv-4k orvella-4k orvella-4k-copy orvella-4k-copy-dark)
    for ((round = 1; round <= rounds; round++)); do
        echo "Round $round of $rounds (${#configs[@]} runs of ${seconds} s after ${warmup} s of start-up)..."
        order=("${configs[@]}")
        if ((round % 2 == 0)); then
            order=()
            for ((i = ${#configs[@]} - 1; i >= 0; i--)); do order+=("${configs[i]}"); done
        fi
        for config in "${order[@]}"; do run_config "$config"; done
    done

    # Covered: a normal window over the whole display; the player pauses.
    start "$orvella" --play "$clip"; pid=$started
    sleep "$warmup"
    start xmessage -geometry 1920x1080+0+0 "covering the wallpaper"; cover=$started
    sleep 1
    measure covered "$pid"
    stop "$cover"
    stop "$pid"

    # Displays: the one screen split into RandR monitors; Orvella plays on each.
    output="$(xrandr --query | awk '/ connected/ {print $1; exit}')"
    monitors() {
        local i=0 geometry
        for geometry in "$@"; do
            local target=none
            ((i == 0)) && target="$output"
            xrandr --setmonitor "bench-$i" "$geometry" "$target" >/dev/null
            i=$((i + 1))
        done
    }
    clear_monitors() { for i in 0 1 2 3; do xrandr --delmonitor "bench-$i" >/dev/null 2>&1 || true; done; }
    for count in 1 2 4; do
        clear_monitors
        case $count in
            2) monitors 960/254x1080/286+0+0 960/254x1080/286+960+0 ;;
            4) monitors 960/254x540/143+0+0 960/254x540/143+960+0 960/254x540/143+0+540 960/254x540/143+960+540 ;;
        esac
        sleep 1
        start "$orvella" --play "$clip"; pid=$started
        measure "displays-$count" "$pid"
        stop "$pid"
    done
    clear_monitors

    median() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
    spread() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f-%.2f", lo, hi }'; }
    declare -A cpu rss xvfb_cpu
    echo
    printf "%-26s %8s %13s %10s %12s\n" "" "CPU-s" "(spread)" "of it Xvfb" "peak RSS MB"
    for key in "${configs[@]}" covered displays-1 displays-2 displays-4; do
        cpu[$key]=$(median "${cpu_runs[$key]}")
        rss[$key]=$(median "${rss_runs[$key]}")
        xvfb_cpu[$key]=$(median "${xvfb_runs[$key]}")
        printf "%-26s %8.2f %13s %10.2f %12.1f\n" "$key" "${cpu[$key]}" "($(spread "${cpu_runs[$key]}"))" \
            "${xvfb_cpu[$key]}" "${rss[$key]}"
    done

    echo
    echo "Display-size copy of the 4K loop (10 s) for 1920x1080: ${copy_cpu} CPU-s once (${copy_wall} s wall, idle priority)"
    awk -v n="${cpu[mpv-1080-null]}" -v f="${cpu[mpv-1080-fast]}" -v ox="${xvfb_cpu[orvella-1080]}" \
        -v mx="${xvfb_cpu[mpv-1080]}" -v og="${cpu[orvella-1080-grain]}" -v mg="${cpu[mpv-1080-grain]}" \
        -v ag="${cpu[decode-1080-grain]}" -v o="${cpu[orvella-1080]}" -v d="${cpu[orvella-1080-dark]}" -v m="${cpu[mpv-1080]}" -v a="${cpu[decode-1080]}" \
        -v k="${cpu[orvella-4k]}" -v c="${cpu[orvella-4k-copy]}" -v cd="${cpu[orvella-4k-copy-dark]}" \
        -v cov="${cpu[covered]}" -v s="$seconds" -v once="$copy_cpu" \
        -v r1="${rss[displays-1]}" -v r2="${rss[displays-2]}" -v r4="${rss[displays-4]}" -v rm="${rss[mpv-1080]}" 'BEGIN {
        printf "1080p: Orvella / mpv defaults CPU %.2fx (target <= 0.6x), / decode alone %.2fx (target <= 1.3x)\n", o / m, o / a
        printf "1080p floor of the X11 path: decoding inside mpv %.2fx decode alone; with the conversion and the X server'"'"'s copy %.2fx decode alone, %.2fx mpv defaults\n", n / a, f / a, f / m
        printf "1080p without Xvfb'"'"'s share (the player process alone): Orvella / mpv defaults %.2fx, / decode alone %.2fx\n", (o - ox) / (m - mx), (o - ox) / a
        printf "1080p with grain: Orvella / mpv defaults %.2fx, / decode alone %.2fx\n", og / mg, og / ag
        printf "Dark / light: 1080p %.2fx, 4K copy %.2fx (target <= 1.05x)\n", d / o, cd / c
        printf "4K source on the 1080p display: original %.2fx, from its copy %.2fx the 1080p figure (target <= 1.1x)\n", k / o, c / o
        saved = (k - c) / s
        if (saved > 0)
            printf "The copy pays for itself after %.0f s of playback (%.2f CPU-s saved per second played)\n", once / saved, saved
        printf "Covered: %.3f CPU-s per 20 s (target <= 0.05)\n", cov * 20 / s
        printf "Peak RSS: 1 display %.1f MB (%.2fx mpv), 2 displays %.1f MB (+%.1f), 4 displays %.1f MB (+%.1f);", r1, r1 / rm, r2, r2 - r1, r4, r4 - r2
        printf " per display %.2fx / %.2fx / %.2fx mpv (target <= 1.1x)\n", r1 / rm, r2 / 2 / rm, r4 / 4 / rm
    }'
fi

if ((soak_minutes > 0)); then
    echo
    echo "Soak: the 1080p loop for $soak_minutes min, RSS every minute"
    start "$orvella" --play "$clip"; pid=$started
    samples=()
    for ((minute = 1; minute <= soak_minutes; minute++)); do
        sleep 60
        samples+=("$minute $(kib "$pid" VmRSS)")
        echo "  minute $minute: $(awk -v r="$(kib "$pid" VmRSS)" 'BEGIN { printf "%.1f", r / 1024 }') MB"
    done
    stop "$pid"
    # Least-squares slope from the second minute on, past the start-up.
    printf '%s\n' "${samples[@]}" | awk 'NR > 1 { n++; sx += $1; sy += $2 / 1024; sxy += $1 * $2 / 1024; sxx += $1 * $1 }
        END { if (n > 1) printf "RSS slope: %.2f MB per hour\n", (n * sxy - sx * sy) / (n * sxx - sx * sx) * 60 }'
fi
