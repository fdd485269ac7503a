#!/usr/bin/env bash
# Memory over a long session: the whole application on a private virtual
# desktop with three generated clips rotating every 5 seconds, while the
# displays change every 15 seconds (one monitor, then two, then one again, so
# wallpaper windows and their players come and go). Samples the resident size
# of the process every 30 seconds and prints the series, then first, last and
# peak. A flat series is the aim.
#   BENCH_SECONDS (default 1200)   ORVELLA_BINARY (default: the build's orvella)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
orvella="${ORVELLA_BINARY:-$here/../src/orvella}"
[ -x "$orvella" ] || orvella="$here/../build/src/orvella"
seconds="${BENCH_SECONDS:-1200}"
# From the source tree (bench/) or from a build folder inside it (build*/bench/).
desktop="${ORVELLA_VIRTUAL_DESKTOP:-}"
for candidate in "$here/../scripts/with-virtual-desktop" "$here/../../scripts/with-virtual-desktop"; do
    [ -n "$desktop" ] || { [ -x "$candidate" ] && desktop="$candidate"; } || true
done
for tool in Xvfb openbox ffmpeg xrandr; do
    command -v "$tool" >/dev/null || { echo "bench_soak: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
[ -x "$orvella" ] || { echo "bench_soak: no orvella at $orvella" >&2; exit 1; }
[ -n "$desktop" ] && [ -x "$desktop" ] || { echo "bench_soak: no with-virtual-desktop script found" >&2; exit 1; }

work="$(mktemp -d /tmp/orvella-soak-XXXXXX)"
trap 'rm -rf "$work"' EXIT
home="$work/home"
clips="$home/LiveWallpapers"
mkdir -p "$clips" "$home/.local/share/Orvella" "$home/.config" "$home/.cache" "$work/run"
chmod 700 "$work/run"
for n in 1 2 3; do
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=1280x720:rate=25" -t $((4 + n)) \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p "$clips/clip$n.mp4"
done
now="$(date -u +%Y-%m-%dT%H:%M:%SZ)"
cat >"$home/.local/share/Orvella/config.json" <<JSON
{"folderPath":"$clips","intervalSeconds":5,"currentIndex":0,"lastAdvanced":"$now","posterSyncEnabled":false}
JSON

echo "== bench_soak: $seconds s, displays change every 15 s, RSS every 30 s ($orvella)"
export SOAK_WORK="$work" SOAK_SECONDS="$seconds" SOAK_BIN="$orvella"
inner=$(cat <<'INNER'
set -u
home="$SOAK_WORK/home"
env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$SOAK_WORK/run" \
    ORVELLA_BACKEND_URL=http://127.0.0.1:9 ORVELLA_WEBSITE_URL=http://127.0.0.1:9 \
    "$SOAK_BIN" >"$SOAK_WORK/orvella.log" 2>&1 &
app=$!
output=$(xrandr --listmonitors | awk 'NR == 2 { print $NF }')
split=0
start=$(date +%s)
next_sample=30 # the first sample once the windows are up
while :; do
    elapsed=$(( $(date +%s) - start ))
    [ "$elapsed" -le "$SOAK_SECONDS" ] || break
    kill -0 "$app" 2>/dev/null || { echo "orvella ended early"; break; }
    if [ "$elapsed" -ge "$next_sample" ]; then
        rss=$(awk '/VmRSS/ { print $2 }' "/proc/$app/status")
        printf '%6d s  %7d KiB\n' "$elapsed" "$rss" | tee -a "$SOAK_WORK/rss.txt"
        next_sample=$((next_sample + 30))
    fi
    if [ "$split" -eq 0 ]; then
        xrandr --setmonitor soak-left 960/254x1080/286+0+0 "$output" >/dev/null 2>&1 || true
        xrandr --setmonitor soak-right 960/254x1080/286+960+0 none >/dev/null 2>&1 || true
        split=1
    else
        xrandr --delmonitor soak-right >/dev/null 2>&1 || true
        xrandr --delmonitor soak-left >/dev/null 2>&1 || true
        split=0
    fi
    sleep 15
done
kill "$app" 2>/dev/null
for _ in $(seq 1 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -9 "$app" 2>/dev/null
wait "$app" 2>/dev/null
exit 0
INNER
)
# The whole virtual desktop (its bus and whatever the bus starts) lives in the
# temporary home.
HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_RUNTIME_DIR="$work/run" timeout $((seconds + 120)) "$desktop" bash -c "$inner" || true
if [ -s "$work/rss.txt" ]; then
    awk '{ v = $3; if (NR == 1) first = v; last = v; if (v > peak) peak = v }
         END { printf "bench_soak: RSS first %.0f MiB, last %.0f MiB, peak %.0f MiB\n", first / 1024, last / 1024, peak / 1024 }' \
        "$work/rss.txt"
fi
