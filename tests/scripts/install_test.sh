#!/usr/bin/env bash
# Installs the build into a temporary prefix and holds what was installed to
# standing alone: no run path reaches the build or source tree, every
# library the program and its plug-ins need is installed, the desktop entry
# is valid and names an installed icon, and the installed program, offscreen,
# opens the example and the harmonic plug-in's window from its post-load
# entry, loading nothing from the build tree.
# tests/scripts/install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
prefix=$(mktemp -d)
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
bundle=$prefix/lib/ombrino

# Run paths and the libraries each object finds, with nothing but the run
# paths to find them by.
objects=0
while IFS= read -r -d '' f; do
  [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = "177ELF" ] || continue
  objects=$((objects + 1))
  runpath=$(readelf -d "$f" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
  case "$runpath" in
    *"$build"* | *"$source"*) fail "$f runs with the path $runpath" ;;
  esac
  found=$(env -u LD_LIBRARY_PATH ldd "$f")
  if grep -q "not found" <<<"$found"; then fail "$f lacks: $(grep 'not found' <<<"$found")"; fi
  if grep -qF -e "$build" -e "$source" <<<"$found"; then fail "$f links into the build: $found"; fi
done < <(find "$bundle" -type f -print0)
[ "$objects" -gt 2 ] || fail "only $objects programs and libraries were installed"
for library in OmbrinoAnalysis Figurel Gestura; do
  [ -f "$bundle/lib/lib$library.so" ] || fail "lib$library.so is not installed"
done
[ -f "$bundle/PlugIns/Tonvel.ombrette/Contents/Info.plist" ] || fail "the harmonic plug-in is not installed"

# The desktop entry and its icon.
entry=$prefix/share/applications/ombrino.desktop
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -n "$icon" ] || fail "the desktop entry names no icon"
for picture in 48x48/apps/$icon.png 256x256/apps/$icon.png scalable/apps/$icon.svg; do
  [ -s "$prefix/share/icons/hicolor/$picture" ] || fail "the icon $picture is not installed"
done

# The installed program on the example, with the plug-in's post-load entry.
mkdir -p "$prefix/home" "$prefix/ld"
cp "$source/examples/minuet-in-g.mid" "$prefix/home/"
env -u LD_LIBRARY_PATH HOME="$prefix/home" XDG_CONFIG_HOME="$prefix/home/.config" \
  QT_QPA_PLATFORM=offscreen TQ_DEBUG=1 LD_DEBUG=libs LD_DEBUG_OUTPUT="$prefix/ld/trace" \
  "$prefix/bin/ombrino" -VudeDocument/ombretteLoadActions '{ Tonvel.ombrette = 2; }' \
  "$prefix/home/minuet-in-g.mid" >"$prefix/out" 2>"$prefix/err" &
program=$!
for ((i = 0; i < 600; i++)); do
  grep -q 'shows the window "Tonvel_1' "$prefix/err" && break
  kill -0 "$program" 2>/dev/null || fail "the installed program ended: $(cat "$prefix/err")"
  sleep 0.1
done
grep -q 'shows the window "Tonvel_1' "$prefix/err" ||
  fail "the harmonic plug-in's window did not open: $(tail -20 "$prefix/err")"
kill "$program"
wait "$program" 2>/dev/null || true
program=
loaded=$(cat "$prefix"/ld/trace.* | sed -n 's/.*calling init: //p' | sort -u)
grep -q "Tonvel.so" <<<"$loaded" || fail "the plug-in's code was not loaded"
if grep -qF -e "$build" -e "$source" <<<"$loaded"; then
  fail "the installed program loaded from the build: $(grep -F -e "$build" -e "$source" <<<"$loaded")"
fi
echo "installed $objects programs and libraries; the installed program opened the plug-in"
