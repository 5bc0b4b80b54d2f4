#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR
set -u
cmake=$1
build=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR="$root" "$cmake" --install "$build" --prefix /usr/local >"$root.log" 2>&1 || {
  cat "$root.log"; rm -f "$root.log"; echo "FAIL: cmake --install"; exit 1; }
rm -f "$root.log"
prefix=$root/usr/local

# Nothing may land outside DESTDIR/prefix.
stray=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$stray" ] || fail "installed outside the prefix: $stray"

for program in veltrasco veltrasco-cli veltrasco-feed; do
  [ -x "$prefix/bin/$program" ] || fail "no program bin/$program"
  [ -s "$prefix/share/man/man1/$program.1" ] || fail "no manual page for $program"
  if command -v man >/dev/null 2>&1 && [ -s "$prefix/share/man/man1/$program.1" ]; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$program.1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "manual page of $program: $warnings"
  fi
done

desktop=$prefix/share/applications/veltrasco.desktop
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
  grep -qx 'Categories=Office;Finance;' "$desktop" || fail "the menu entry is not in Office;Finance;"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$prefix/bin/$exec_name" ] || fail "Exec names $exec_name, which is not installed"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
else
  fail "no menu entry share/applications/veltrasco.desktop"
  icon=veltrasco
fi

for size in 48 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  if [ -f "$png" ]; then
    # PNG signature, then the IHDR width and height as big-endian words.
    header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
    [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "$png is no PNG"
    want=$(printf '%08x%08x' "$size" "$size")
    [ "${header:32:16}" = "$want" ] || fail "$png is not $size by $size"
  else
    fail "no ${size}x${size} icon"
  fi
done
svg=$prefix/share/icons/hicolor/scalable/apps/$icon.svg
grep -q '<svg' "$svg" 2>/dev/null || fail "no scalable icon"

# The installed program answers from where it was put.
version=$("$prefix/bin/veltrasco" --version 2>&1)
[ "$version" = "veltrasco 1.4" ] || fail "installed veltrasco --version said: $version"

[ "$failures" -eq 0 ] || exit 1
echo "installed and checked under $root"
