#!/usr/bin/env bash
# Installs the Debian packages Kestrix needs that are not there yet.
#   scripts/install-deps.sh play   what building and playing need (scripts/play.sh)
#   scripts/install-deps.sh test   that and the test tooling (scripts/test.sh); also the default
set -euo pipefail
set_name=${1:-test}
# Compilers, the libraries the game and the gift-code server link, the fonts the game reads at run time,
# and what cpack needs for the Debian package of the README's install steps (dpkg-dev, in build-essential;
# file, which it reads the binaries with).
BUILD=(
  build-essential cmake ninja-build pkg-config file
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libbox2d-dev nlohmann-json3-dev
  libcurl4-openssl-dev libtweeny-dev libcpp-httplib-dev libssl-dev libopenal-dev libsndfile1-dev
  libsqlite3-dev
  fonts-bebas-neue fonts-roboto-unhinted fonts-dejavu-core
)
# Unit tests and benchmarks, window tests, screenshots and checks, fuzzing and the layout check (git lists
# the files it reads), validation of the launcher and the package metadata.
TEST=(
  git python3 libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick
  clang-14 libclang-rt-14-dev clang-format
  desktop-file-utils appstream
)
case "$set_name" in
  play) PACKAGES=("${BUILD[@]}") ;;
  test) PACKAGES=("${BUILD[@]}" "${TEST[@]}") ;;
  *) echo "usage: $0 [play|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages for $set_name present"
  exit 0
fi
echo "install-deps ($set_name): installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
