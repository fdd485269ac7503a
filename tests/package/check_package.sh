#!/usr/bin/env bash
# Builds the Debian package from the build in $1 (version $2) into a
# throw-away folder, checks its metadata and contents, unpacks it and runs the
# packaged program from the unpacked tree.
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/orvella-package-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb="$work/out/orvella_${version}_amd64.deb"
[ -f "$deb" ] || { ls "$work/out"; fail "no $deb"; }

# Metadata: dependencies found by dpkg-shlibdeps, not hand-listed.
depends="$(dpkg-deb --field "$deb" Depends)"
for lib in libqt6core6 libqt6widgets6 libmpv libssl3 libqt6dbus6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb --field "$deb" Package)" = orvella ] || fail "package name"
[ "$(dpkg-deb --field "$deb" Architecture)" = amd64 ] || fail "architecture"

# Contents.
dpkg-deb --contents "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/contents"
expected=(
    /usr/bin/orvella
    /usr/share/applications/orvella.desktop
    /usr/share/metainfo/com.halvbrook.orvella.metainfo.xml
    /usr/share/orvella/autostart/orvella.desktop
    /usr/share/icons/hicolor/scalable/apps/orvella.svg
    /usr/share/man/man1/orvella.1.gz
    /usr/share/doc/orvella/copyright
    /usr/share/doc/orvella/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/orvella.png")
done
for file in "${expected[@]}"; do
    grep -qx "$file" "$work/contents" || fail "the package lacks $file"
done
# Nothing of the build or the tests slipped in.
if grep -E '/(include|lib)/|tst_|bench_|orvella_feed_server|orvella_reference_backend' "$work/contents"; then
    fail "the package carries build or test files"
fi

# Unpacked, the program runs and knows its version.
dpkg-deb -x "$deb" "$work/root"
out="$("$work/root/usr/bin/orvella" --version)" || fail "the packaged program does not run"
[ "$out" = "Orvella ${version} (1)" ] || [[ "$out" == "Orvella ${version} ("* ]] || fail "version: $out"
# The desktop entry names the program on the path and claims the URL scheme.
entry="$work/root/usr/share/applications/orvella.desktop"
grep -qx 'Exec=orvella %u' "$entry" || fail "Exec line"
grep -qx 'MimeType=x-scheme-handler/orvella;' "$entry" || fail "MimeType line"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry" || fail "desktop-file-validate"; fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/com.halvbrook.orvella.metainfo.xml" \
        >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "appstreamcli validate"; }
fi
echo "package ok: $(basename "$deb"), $(wc -l <"$work/contents") entries"
