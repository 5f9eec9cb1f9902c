#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks what a fresh machine needs from it: the game,
# its content, the launcher pointing at a binary the package holds, every icon, the metadata, a stripped
# binary, and Depends naming the shared libraries (from dpkg-shlibdeps) and the fonts read at run time.
# Usage: deb_package.sh BUILD_DIR APP_ID      (status 77: dpkg-dev or file not installed)
set -uo pipefail
build=$1 app=$2
for tool in dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "deb_package: $tool not installed; skipped"; exit 77; }
done
tmp=$(mktemp -d -t kestrix-deb.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "deb_package: FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1 || { tail -5 "$tmp/cpack.log"; fail "cpack -G DEB"; }
deb=$(find "$tmp" -maxdepth 1 -name 'kestrix_*.deb' | head -1)
[ -n "$deb" ] || fail "no kestrix_*.deb"
dpkg-deb -x "$deb" "$tmp/root"
root="$tmp/root/usr"
for f in bin/kestrix share/kestrix/content/DataTable/ConfigFighter.json "share/applications/$app.desktop" \
         "share/metainfo/$app.metainfo.xml"; do
  [ -f "$root/$f" ] || fail "package lacks /usr/$f"
done
for size in 16 24 32 48 64 128 256 512; do
  [ -f "$root/share/icons/hicolor/${size}x${size}/apps/$app.png" ] || fail "package lacks the ${size}x${size} icon"
done
exec_bin=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/share/applications/$app.desktop")
[ -x "$root/bin/$exec_bin" ] || fail "the launcher starts '$exec_bin', which the package does not hold in /usr/bin"
file "$root/bin/kestrix" | grep -q ", stripped" || fail "the packaged binary is not stripped"
# The content is the source tree's, whole.
src_count=$(grep -m1 '^KESTRIX_CONTENT_DIR:' "$build/CMakeCache.txt" | cut -d= -f2- | xargs -I{} find {} -type f ! -name README.md | wc -l)
pkg_count=$(find "$root/share/kestrix/content" -type f | wc -l)
[ "$src_count" = "$pkg_count" ] || fail "content has $pkg_count files, the source tree $src_count"

# The metadata's newest release is the version being packaged.
version=$(dpkg-deb -f "$deb" Version)
release=$(grep -m1 -o '<release version="[^"]*"' "$root/share/metainfo/$app.metainfo.xml" | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the metadata's newest release is $release, the package is $version"

depends=$(dpkg-deb -f "$deb" Depends)
for need in libc6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libopenal1 libsndfile1 libcurl4 libbox2d2 \
            fonts-dejavu-core fonts-bebas-neue fonts-roboto-unhinted; do
  echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$need" || fail "Depends lacks $need: $depends"
done
echo "deb_package: ok, $(basename "$deb") $(du -h "$deb" | cut -f1), Depends: $depends"
