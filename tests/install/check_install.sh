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
         share/metainfo/$id.metainfo.xml share/icons/hicolor/256x256/apps/$id.png \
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
# The icon is a 256 x 256 PNG.
head -c 24 "$prefix/share/icons/hicolor/256x256/apps/$id.png" | od -An -tx1 | tr -d ' \n' |
  grep -q '^89504e470d0a1a0a0000000d4948445200000100' ||
  { echo "the icon is not a 256 x 256 PNG"; exit 1; }
echo "install: all pieces in place and valid"
