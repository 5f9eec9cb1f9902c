#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed game from outside the source tree:
# the files land where desktops look for them, the launcher and metadata validate, the binary reads the
# content installed beside it (also after the prefix is moved), and probing for a sound card that is not
# there prints one line, not the audio libraries' own errors.
# Usage: install_layout.sh BUILD_DIR APP_ID
set -uo pipefail
build=$1 app=$2
tmp=$(mktemp -d -t kestrix-install.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install_layout: FAIL: $*"; exit 1; }

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { tail -5 "$tmp/install.log"; fail "cmake --install"; }

bin="$prefix/bin/kestrix"
[ -x "$bin" ] || fail "no executable bin/kestrix"
content="$prefix/share/kestrix/content"
[ -f "$content/DataTable/ConfigFighter.json" ] || fail "no content under share/kestrix/content"
desktop="$prefix/share/applications/$app.desktop"
meta="$prefix/share/metainfo/$app.metainfo.xml"
[ -f "$desktop" ] || fail "no launcher share/applications/$app.desktop"
[ -f "$meta" ] || fail "no metadata share/metainfo/$app.metainfo.xml"
grep -qx "Icon=$app" "$desktop" || fail "launcher names another icon than $app"
# Every hicolor size holds a PNG of that size.
for size in 16 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "${size}x${size} icon is ${w}x${h}"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  echo "install_layout: desktop-file-validate not installed, launcher not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$meta" >"$tmp/as.log" 2>&1 || { cat "$tmp/as.log"; fail "appstreamcli validate"; }
else
  echo "install_layout: appstreamcli not installed, metadata not validated"
fi

# Started from elsewhere, with nothing pointing at the source tree.
mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere" || fail "cd"
run() { env -u KESTRIX_CONTENT_DIR HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" "$@"; }
run "$bin" --headless --frames 60 --data-dir "$tmp/data" >"$tmp/run.log" 2>&1 || { tail -5 "$tmp/run.log"; fail "installed kestrix --headless --frames 60"; }
run "$bin" --validate-content >"$tmp/validate.log" 2>&1 || { tail -5 "$tmp/validate.log"; fail "installed kestrix --validate-content"; }
grep -q "content: ok" "$tmp/validate.log" || fail "no 'content: ok' from the installed binary"

# The installed content is the one read: with a table taken out of it, the source tree's copy does not stand in.
mv "$content/DataTable/ConfigFighter.json" "$tmp/ConfigFighter.json"
if run "$bin" --validate-content >"$tmp/broken.log" 2>&1; then fail "the installed binary read content from outside its prefix"; fi
grep -q "$content" "$tmp/broken.log" || { tail -3 "$tmp/broken.log"; fail "the missing table is not reported under $content"; }
mv "$tmp/ConfigFighter.json" "$content/DataTable/ConfigFighter.json"

# Relative to the binary: a moved prefix still finds its content.
mv "$prefix" "$tmp/moved"
run "$tmp/moved/bin/kestrix" --validate-content >"$tmp/moved.log" 2>&1 || { tail -5 "$tmp/moved.log"; fail "moved prefix"; }
grep -q "content: ok" "$tmp/moved.log" || fail "no 'content: ok' from the moved prefix"

# No sound card: the probe prints one line. (On a machine with one, the game would really play: left out.)
if [ ! -e /proc/asound/cards ] || grep -q "no soundcards" /proc/asound/cards; then
  env -u SDL_AUDIODRIVER -u ALSOFT_DRIVERS -u ALSOFT_LOGLEVEL -u KESTRIX_AUDIO SDL_VIDEODRIVER=dummy \
    HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" \
    "$tmp/moved/bin/kestrix" --frames 40 --data-dir "$tmp/data2" >"$tmp/audio.log" 2>&1 || { tail -5 "$tmp/audio.log"; fail "windowed start without a sound card"; }
  if grep -E "^(ALSA lib|AL lib)" "$tmp/audio.log"; then fail "the audio libraries printed their own errors"; fi
  if grep -q "audio: output device" "$tmp/audio.log"; then
    # A sound server without an ALSA card (a forwarded socket) did open: nothing to fall back from.
    echo "install_layout: $(grep "audio: output device" "$tmp/audio.log")"
  else
    n=$(grep -c "audio: no sound output" "$tmp/audio.log")
    [ "$n" = 1 ] || { cat "$tmp/audio.log"; fail "expected one 'audio: no sound output' line, got $n"; }
    echo "install_layout: $(grep "audio: no sound output" "$tmp/audio.log")"
  fi
else
  echo "install_layout: this machine has a sound card; the no-card probe is not checked"
fi
echo "install_layout: ok ($(du -sh "$tmp/moved" | cut -f1) installed)"
