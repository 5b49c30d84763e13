#!/usr/bin/env bash
# check_install.sh BUILD_DIR PREFIX: cmake --install into PREFIX, then check
# that every installed piece is where a desktop finds it and passes its
# validator.
set -euo pipefail
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
id=org.quorvane.Quorvane
for f in bin/quorvane-render bin/quorvane-eval share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/man/man1/quorvane-render.1 share/man/man1/quorvane-eval.1; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
if grep -q "QUORVANE_GUI:BOOL=ON" "$build/CMakeCache.txt"; then
  [ -x "$prefix/bin/quorvane" ] || { echo "missing after install: bin/quorvane"; exit 1; }
  [ -e "$prefix/share/man/man1/quorvane.1" ] ||
    { echo "missing after install: share/man/man1/quorvane.1"; exit 1; }
fi
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.Tools.metainfo.xml"
# Each package's metainfo names the programs it ships, and only those.
grep -q '<binary>quorvane</binary>' "$prefix/share/metainfo/$id.metainfo.xml"
! grep -q '<binary>quorvane-' "$prefix/share/metainfo/$id.metainfo.xml" ||
  { echo "the program's metainfo names the tools, which ship in quorvane-tools"; exit 1; }
grep -q '<binary>quorvane-render</binary>' "$prefix/share/metainfo/$id.Tools.metainfo.xml"
# One main category, so that a menu lists the program once.
desktop-file-validate "$prefix/share/applications/$id.desktop" | grep . &&
  { echo "desktop-file-validate has hints or errors"; exit 1; }
# The icon in every usual size: a PNG of that size with an alpha channel
# and transparent corners; and the scalable one, an SVG that a reader draws.
for size in 16 22 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x$size/apps/$id.png"
  [ -e "$png" ] || { echo "missing after install: the ${size} x $size icon"; exit 1; }
  seen=$(identify -format '%m %w %h %[channels] %[fx:p{0,0}.a] %[fx:p{w-1,h-1}.a]' "$png")
  [ "$seen" = "PNG $size $size srgba 0 0" ] ||
    { echo "the ${size} x $size icon is $seen, not a transparent PNG of that size"; exit 1; }
done
svg="$prefix/share/icons/hicolor/scalable/apps/$id.svg"
drawn=$(mktemp --suffix=.png)
rsvg-convert -w 64 -h 64 -o "$drawn" "$svg" ||
  { rm -f "$drawn"; echo "the scalable icon is no SVG that rsvg-convert reads"; exit 1; }
seen=$(identify -format '%w %h %[fx:p{0,0}.a] %[fx:p{32,32}.a]' "$drawn")
rm -f "$drawn"
[ "$seen" = "64 64 0 1" ] ||
  { echo "the scalable icon drawn at 64 x 64 is $seen, not transparent around the surface"; exit 1; }
# Scenes: the mime type with its glob and its magic, the entry that opens
# them, and the gallery where the installed program finds it.
mime=application/x-quorvane-scene
[ -e "$prefix/share/mime/packages/$id.xml" ] || { echo "missing after install: the mime type"; exit 1; }
grep -qx "MimeType=$mime;" "$prefix/share/applications/$id.desktop" ||
  { echo "the desktop entry does not name $mime"; exit 1; }
grep -q '^Exec=quorvane %f$' "$prefix/share/applications/$id.desktop" ||
  { echo "the desktop entry does not pass the file"; exit 1; }
# (in the search path, or it notes that the directory is not)
warnings=$(XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime" 2>&1)
[ -z "$warnings" ] || { echo "update-mime-database: $warnings"; exit 1; }
scenes=("$prefix"/share/quorvane/scenes/*.quorvane)
[ ${#scenes[@]} -ge 16 ] || { echo "only ${#scenes[@]} scenes installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "${scenes[0]}" "$work/by-name.quorvane"
cp "${scenes[0]}" "$work/by-content"
for f in by-name.quorvane by-content; do
  type=$(XDG_DATA_DIRS="$prefix/share:/usr/share" gio info -a standard::content-type "$work/$f" |
         sed -n 's/^ *standard::content-type: //p')
  [ "$type" = "$mime" ] || { echo "$f is taken for $type, not $mime"; exit 1; }
done
if [ -x "$prefix/bin/quorvane" ]; then
  listed=$("$prefix/bin/quorvane" --list-examples | cut -f2 | xargs -d '\n' realpath | sort)
  expected=$(realpath "${scenes[@]}" | sort)
  [ "$listed" = "$expected" ] ||
    { echo "the installed program lists other examples:"; echo "$listed"; exit 1; }
fi
# The installed tool finds its export module beside the prefix it was moved
# to (not at the configured prefix, nor in the build tree).
"$prefix/bin/quorvane-render" -o "$work/surface.svg"
head -c 5 "$work/surface.svg" | grep -q '^<?xml' ||
  { echo "the installed quorvane-render wrote no SVG"; exit 1; }
echo "install: all pieces in place and valid"
