#!/usr/bin/env bash
# End-to-end checks of the command-line program: runs the built binary and
# reads its files back with ImageMagick, an independent reader.
# usage: cli_test.sh PROGRAM WORKDIR CASE
set -euo pipefail
prog=$1
work=$2/$3
data=$(cd "$(dirname "$0")/data" && pwd)
rm -rf "$work" && mkdir -p "$work" && cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
size_of() { identify -format '%wx%h' "$1"; }
# Exit status of a command that is expected to fail.
status_of() { set +e; "$@" >out.txt 2>err.txt; local s=$?; set -e; echo $s; }
expect_status() {
  local want=$1; shift
  local got; got=$(status_of "$@")
  [ "$got" = "$want" ] || { cat err.txt >&2; fail "'$*' exited $got, expected $want"; }
}
# Every pixel equal (ImageMagick's absolute-error count is 0).
same_pixels() {
  local ae; ae=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  [ "$ae" = "0" ] || fail "$1 and $2 differ in $ae pixels"
}
make_input() { convert -size 64x48 gradient:'#ff0000'-'#0000ff' -depth 8 "$1"; }

case $3 in
demo)
  "$prog" demo out.png 2>log.txt || { cat log.txt >&2; fail "demo failed"; }
  [ "$(size_of out.png)" = "960x640" ] || fail "demo page is $(size_of out.png)"
  [ "$(size_of out-view.png)" = "384x256" ] || fail "demo view is $(size_of out-view.png)"
  # Not blank: the picture has real contrast, and differs from a white page.
  sd=$(convert out.png -colorspace gray -format '%[fx:int(standard_deviation*1000)]' info:)
  [ "$sd" -gt 50 ] || fail "demo picture is nearly flat (sd $sd/1000)"
  grep -q 'wrote out.png' log.txt || fail "demo did not say where the file is"
  [ "$(grep -c ' ms$' log.txt)" -ge 10 ] || fail "demo printed too few stage lines"
  "$prog" demo --quiet quiet.png 2>quiet.txt
  [ ! -s quiet.txt ] || fail "--quiet printed: $(cat quiet.txt)"
  ;;
convert)
  make_input in.png
  for ext in bmp png tga tif; do
    "$prog" convert --quiet in.png "mid.$ext"
    "$prog" convert --quiet "mid.$ext" "back-$ext.png"
    same_pixels in.png "back-$ext.png"
  done
  "$prog" convert --quiet in.png upper.PNG
  same_pixels in.png upper.PNG
  "$prog" convert --quiet in.png out.jpg
  [ "$(identify -format %m out.jpg)" = "JPEG" ] || fail "out.jpg is not a JPEG"
  expect_status 2 "$prog" convert in.png out.xyz
  [ ! -e out.xyz ] || fail "an unknown extension wrote a file"
  ;;
geometry)
  make_input in.png
  "$prog" rotate --quiet in.png left.png left
  [ "$(size_of left.png)" = "48x64" ] || fail "rotate left gave $(size_of left.png)"
  convert in.png -rotate -90 want-left.png
  same_pixels left.png want-left.png
  "$prog" rotate --quiet in.png right.png right
  convert in.png -rotate 90 want-right.png
  same_pixels right.png want-right.png
  "$prog" flip --quiet in.png h.png h
  convert in.png -flop want-h.png
  same_pixels h.png want-h.png
  "$prog" flip --quiet in.png v.png v
  convert in.png -flip want-v.png
  same_pixels v.png want-v.png
  "$prog" crop --quiet in.png crop.png 10,5,20,30
  convert in.png -crop 20x30+10+5 +repage want-crop.png
  same_pixels crop.png want-crop.png
  expect_status 2 "$prog" crop in.png bad.png 60,0,10,10
  expect_status 2 "$prog" rotate in.png bad.png sideways
  ;;
resize)
  make_input in.png
  while IFS= read -r filter; do
    "$prog" resize --quiet in.png "r.png" 32x24 --filter "$filter" || fail "filter '$filter' failed"
    [ "$(size_of r.png)" = "32x24" ] || fail "filter '$filter' gave $(size_of r.png)"
  done <<'NAMES'
Adaptive
Mitchell
Box
Triangle
Hamming
Gaussian
Bell
B-Spline
Cubic 1
Cubic 2
Lanczos3
Sinc
Hermite
Hanning
Catrom
Area Average
Bicubic
Nearest Neighbor
Bilinear
NAMES
  "$prog" resize --quiet in.png nn.png 128x96 --filter "Nearest Neighbor"
  "$prog" resize --quiet in.png bl.png 128x96 --filter Bilinear
  same_pixels nn.png bl.png
  expect_status 2 "$prog" resize in.png r.png 32x24 --filter lanczos3
  grep -q "unknown filter" err.txt || fail "no message for an unknown filter"
  expect_status 2 "$prog" resize in.png r.png 0x24
  expect_status 2 "$prog" resize in.png r.png 20000x24
  ;;
info)
  make_input in.png
  "$prog" info in.png >info.txt
  grep -q 'in.png: 64x48, 72 dpi, opaque' info.txt || fail "info said: $(cat info.txt)"
  convert -size 10x10 xc:'rgba(0,0,0,0.5)' -density 300 -units PixelsPerInch half.png
  "$prog" info half.png >info.txt
  grep -q 'half.png: 10x10, 300 dpi, transparent' info.txt || fail "info said: $(cat info.txt)"
  ;;
render)
  convert -size 40x30 xc:'#808080' -depth 8 base.png
  convert -size 40x30 xc:'#ff8040' -depth 8 top.png
  "$prog" render --quiet out.png base.png top.png:Multiply
  # Multiply of opaque 8-bit colours: (a * b) / 255 per channel, within one step.
  px=$(convert out.png -format '%[fx:int(255*p{5,5}.r)],%[fx:int(255*p{5,5}.g)],%[fx:int(255*p{5,5}.b)]' info:)
  IFS=, read -r r g b <<<"$px"
  [ $((r >= 127 && r <= 129 && g >= 63 && g <= 65 && b >= 31 && b <= 33)) = 1 ] \
    || fail "Multiply gave $px, expected about 128,64,32"
  "$prog" render --quiet half.png base.png top.png:Normal:0
  expect_status 2 "$prog" render out.png base.png top.png:Mulitply
  grep -q "unknown blend mode" err.txt || fail "no message for a misspelt mode"
  ;;
paint)
  "$prog" paint --quiet "$data/strokes.srp" out.png --size 320x240 2>err.txt
  [ "$(size_of out.png)" = "320x240" ] || fail "paint page is $(size_of out.png)"
  got=$(convert out.png -depth 8 rgba:- | sha256sum | cut -c1-16)
  want=$(cat "$data/strokes.sha256")
  [ "$got" = "$want" ] || fail "paint replay hash $got, pinned $want"
  # The result does not depend on how the engine splits rows over threads.
  "$prog" paint --quiet --threads 1 "$data/strokes.srp" one.png --size 320x240
  same_pixels out.png one.png
  # Malformed lines are reported with their line number and skipped.
  "$prog" paint "$data/malformed.srp" bad.png --size 64x64 2>err.txt || fail "malformed script failed"
  grep -q 'malformed.srp:[0-9]*: SetColor: bad values' err.txt || fail "no line for bad values: $(cat err.txt)"
  grep -q 'unknown command' err.txt || fail "no line for an unknown command"
  grep -q 'missing values at the end' err.txt || fail "no line for a cut-off command"
  grep -q 'replayed' err.txt || fail "no summary"
  expect_status 1 "$prog" paint no-such-file.srp out.png
  printf 'hello\n' >notscript.srp
  expect_status 1 "$prog" paint notscript.srp out.png
  ;;
paintlong)
  # A million-line script replays in bounded memory: the reader holds one command.
  { printf '1554\nDescription\n1\n \nRandomSeed\n1\n'
    awk 'BEGIN { for (i = 0; i < 500000; i++) print "SetBrushSize\n10" }'
    printf 'Dab\n10\n10\n1\nScriptEnd\n'; } >long.srp
  # Under AddressSanitizer freed blocks wait in a quarantine; keep it small here.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=1"
  /usr/bin/time -f %M -o rss.txt "$prog" paint --quiet long.srp long.png --size 64x64
  rss_long=$(cat rss.txt)
  printf '1554\nSetBrushSize\n10\nDab\n10\n10\n1\nScriptEnd\n' >short.srp
  /usr/bin/time -f %M -o rss.txt "$prog" paint --quiet short.srp short.png --size 64x64
  rss_short=$(cat rss.txt)
  [ $((rss_long - rss_short)) -lt 16384 ] \
    || fail "a million lines took $((rss_long - rss_short)) kB more than five"
  same_pixels long.png short.png
  ;;
lua)
  docs=$(cd "$(dirname "$0")/../../docs" && pwd)
  make_input in.png
  # The per-pixel example inverts: red-to-blue becomes cyan-to-yellow.
  "$prog" lua --quiet "$docs/lua-invert.lua" in.png inv.png
  [ "$(size_of inv.png)" = "64x48" ] || fail "lua output is $(size_of inv.png)"
  px=$(convert inv.png -format '%[pixel:p{0,0}]' info:)
  case $px in srgb\(0,255,255\)|srgba\(0,255,255,1\)|cyan) ;; *) fail "inverted red gave $px" ;; esac
  # --slider 1=0.5 blends half way: about mid grey at the red end.
  "$prog" lua --quiet "$docs/lua-invert.lua" in.png half.png --slider 1=0.5
  r=$(convert half.png -format '%[fx:int(255*p{0,0}.r)]' info:)
  [ "$r" -ge 126 ] && [ "$r" -le 128 ] || fail "half invert gave red $r"
  # The painting example records a paint script; it is kept and replayed over the output.
  "$prog" lua "$docs/lua-paint-dots.lua" in.png dots.png --seed 3 2>log.txt \
    || { cat log.txt >&2; fail "paint example failed"; }
  [ -s dots.png.srp ] || fail "no paint script kept"
  head -c 6 dots.png.srp | od -c | grep -q '1   5   5   4  \\r  \\n' || fail "paint script header"
  grep -q 'replayed' log.txt || fail "paint script not replayed: $(cat log.txt)"
  # A failing script is an engine failure with the script's message.
  printf 'error("bad script")\n' >bad.lua
  expect_status 1 "$prog" lua bad.lua in.png out.png
  grep -q 'Lua Script Error: .*bad script' err.txt || fail "no script error text: $(cat err.txt)"
  expect_status 2 "$prog" lua bad.lua in.png out.png --slider 9=1
  ;;
errors)
  expect_status 2 "$prog"
  expect_status 2 "$prog" frobnicate
  expect_status 0 "$prog" --help
  for c in demo convert resize rotate flip crop info render paint lua; do
    expect_status 0 "$prog" "$c" --help
    grep -q "usage: corvane $c" out.txt || fail "$c --help printed no usage"
  done
  expect_status 1 "$prog" convert missing.png out.png
  grep -q "missing.png" err.txt || fail "missing file not named"
  printf 'not an image' >junk.png
  expect_status 1 "$prog" convert junk.png out.png
  expect_status 2 "$prog" convert only-one-arg.png
  expect_status 2 "$prog" convert a.png b.png --bogus
  ;;
*) fail "unknown case $3" ;;
esac
echo "ok: $3"
