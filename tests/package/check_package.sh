#!/usr/bin/env bash
# check_package.sh SOURCE_DIR WORK_DIR VERSION: builds the Debian packages from
# a copy of the source tree in WORK_DIR, checks each package's contents against
# <package>.contents beside this script, runs lintian on them (no error, no
# warning, no informational tag that is not overridden), unpacks them into a
# temporary root and runs the tools from there.
#
# The tests already ran in the build that runs this one, so the package build
# here leaves them out (nocheck); the package's own build keeps them.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$2
version=$3
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work/quorvane-$version"
tree=$work/quorvane-$version

# The copy holds the files a checkout holds (tracked or new, never a build
# directory); outside a git checkout, everything but the build directories.
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$source_dir/$f" ] && printf '%s\0' "$f"; done |
    tar -C "$source_dir" --null -T - -cf - | tar -C "$tree" -xf -
else
  tar -C "$source_dir" --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - . |
    tar -C "$tree" -xf -
fi

echo "== dpkg-buildpackage -us -uc -b"
if ! (cd "$tree" &&
      DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES=nocheck \
        dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log"
  echo "FAIL: the package build failed (whole log: $work/build.log)"
  exit 1
fi

status=0
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
debs=()
for package in quorvane quorvane-tools; do
  deb=$work/${package}_${version}_${arch}.deb
  [ -f "$deb" ] || { echo "FAIL: $deb was not built"; ls "$work"; exit 1; }
  debs+=("$deb")
  # The paths only (a listing line ends with the path, or "path -> target").
  dpkg -c "$deb" | sed -E 's/^([^ ]+ +){5}//; s/ -> .*$//' | LC_ALL=C sort >"$work/$package.contents"
  if ! diff -u "$here/$package.contents" "$work/$package.contents"; then
    echo "FAIL: $package holds other files than tests/package/$package.contents lists"
    status=1
  fi
done

echo "== lintian"
if ! lintian --info --display-info --fail-on error,warning,info "$work"/*.changes; then
  echo "FAIL: lintian reports the tags above"
  status=1
fi

echo "== dpkg -x"
root=$work/root
for deb in "${debs[@]}"; do dpkg -x "$deb" "$root"; done
# The tools need neither Qt nor a display.
tools_depends=$(dpkg-deb -f "$work/quorvane-tools_${version}_${arch}.deb" Depends)
if grep -qi qt <<<"$tools_depends"; then
  echo "FAIL: quorvane-tools depends on Qt: $tools_depends"
  status=1
fi
expected="quorvane-render $version"
actual=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/quorvane-render" --version)
if [ "$actual" != "$expected" ]; then
  echo "FAIL: the unpacked quorvane-render --version says \"$actual\", not \"$expected\""
  status=1
fi
# The unpacked tool draws: the default picture's PNG, 500 x 600.
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/quorvane-render" -o "$work/default.png"
head -c 24 "$work/default.png" | od -An -tx1 | tr -d ' \n' |
  grep -q '^89504e470d0a1a0a0000000d49484452000001f400000258' ||
  { echo "FAIL: the unpacked quorvane-render did not write a 500 x 600 PNG"; status=1; }

[ "$status" -eq 0 ] && echo "package: built, contents as listed, lintian clean, tools run unpacked"
exit "$status"
