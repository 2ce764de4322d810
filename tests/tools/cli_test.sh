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
  # Success is silent; -v / --verbose prints the stages with their times on stderr.
  "$prog" convert in.png silent.png >out.txt 2>err.txt
  [ ! -s out.txt ] && [ ! -s err.txt ] || fail "a plain convert printed: $(cat out.txt err.txt)"
  for v in -v --verbose; do
    "$prog" convert "$v" in.png loud.png >out.txt 2>err.txt
    [ ! -s out.txt ] || fail "$v printed on stdout: $(cat out.txt)"
    [ "$(grep -c ' ms$' err.txt)" -ge 2 ] || fail "$v printed no stage lines: $(cat err.txt)"
    grep -q 'wrote loud.png' err.txt || fail "$v did not say what it wrote"
  done
  expect_status 2 "$prog" convert --quiet --verbose in.png both.png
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
  # Geometry as image tools read it: WxH fits inside the box keeping the aspect
  # (64x48 into 40x40 is 40x30), WxH! is exact, W and xH set one side, N% scales.
  # ImageMagick's own -resize gives the expected size of every form.
  for g in 40x40 '40x40!' 32 x12 50% 150% 10x100 100x10 '33x7!' 7% x47 63x63 12.5%; do
    "$prog" resize in.png g.png "$g" >out.txt 2>err.txt || { cat err.txt >&2; fail "'$g' failed"; }
    want=$(convert in.png -resize "$g" -format '%wx%h' info:)
    [ "$(size_of g.png)" = "$want" ] || fail "'$g' gave $(size_of g.png), ImageMagick $want"
  done
  "$prog" resize --quiet in.png g.png 40x40
  [ "$(size_of g.png)" = "40x30" ] || fail "40x40 gave $(size_of g.png), expected 40x30"
  "$prog" resize --quiet in.png g.png 40x40!
  [ "$(size_of g.png)" = "40x40" ] || fail "40x40! gave $(size_of g.png)"
  "$prog" resize --quiet in.png g.png 50%
  [ "$(size_of g.png)" = "32x24" ] || fail "50% gave $(size_of g.png)"
  for bad in 0x24 40x x abc -5% 50%! 0% x0 '40!' 20000x24! 20000%; do
    expect_status 2 "$prog" resize in.png r.png "$bad"
    grep -q "size" err.txt || fail "no message for size '$bad': $(cat err.txt)"
  done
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
text)
  # The test's own fontconfig: only the DejaVu fonts.
  printf '<?xml version="1.0"?>\n<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>%s/fc-cache</cachedir></fontconfig>\n' \
    "$work" >fonts.conf
  export FONTCONFIG_FILE=$work/fonts.conf
  convert -size 160x60 xc:white -depth 8 in.png
  "$prog" text --quiet in.png out.png 8,8 "Text" --size 32 --color ff0000
  [ "$(size_of out.png)" = "160x60" ] || fail "text changed the size"
  # Red ink inside the box below and right of (8, 8); the rest stays white.
  red=$(convert out.png -fx 'r>0.99&&g<0.01&&b<0.01' -format '%[fx:int(mean*w*h)]' info:)
  [ "$red" -gt 100 ] || fail "only $red fully red pixels"
  outside=$(convert out.png -crop 160x8+0+0 +repage -fx 'r<1||g<1||b<1' -format '%[fx:int(mean*w*h)]' info:)
  [ "$outside" = "0" ] || fail "$outside pixels changed above the text's top"
  "$prog" text --quiet in.png plain.png 8,8 "Text" --size 32 --plain
  grays=$(convert plain.png -fx '(r>0&&r<1)' -format '%[fx:int(mean*w*h)]' info:)
  [ "$grays" = "0" ] || fail "plain text has $grays grey pixels"
  expect_status 1 "$prog" text in.png bad.png 0,0 x --font 'DejaVu Sans:pixelsize=5000'
  grep -q "pixel size outside 1..2000" err.txt || fail "refused size not explained"
  expect_status 2 "$prog" text in.png bad.png 0,0 x --color red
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
  "$prog" lua -v "$docs/lua-paint-dots.lua" in.png dots.png --seed 3 2>log.txt \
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
  for c in demo convert resize rotate flip crop info render paint text lua; do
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
filter)
  make_input in.png
  # The page-wide flip and the catalogue's current-layer flip agree.
  "$prog" filter --quiet in.png flipped.png "Horizontal Flip"
  convert in.png -flop want-flop.png
  same_pixels flipped.png want-flop.png
  # A fixed seed repeats; sliders, flags, colour and options are accepted.
  "$prog" filter --quiet in.png p1.png "Plasma" --seed 7 --s1 400 --option 1 --rgb 10,200,30
  "$prog" filter --quiet in.png p2.png "Plasma" --seed 7 --s1 400 --option 1 --rgb 10,200,30
  same_pixels p1.png p2.png
  "$prog" filter --quiet in.png e.png "Emboss4" --s1 300 --s2 400 --f1 1 --variant 2
  [ "$(size_of e.png)" = "64x48" ] || fail "filter changed the size"
  expect_status 2 "$prog" filter in.png x.png "plasma"
  grep -q "corvane filters" err.txt || fail "a near-miss name did not point at the list"
  expect_status 2 "$prog" filter in.png x.png "Plasma" --rgb 1,2
  expect_status 2 "$prog" filter in.png x.png "Plasma" --s1 lots
  expect_status 2 "$prog" filter in.png x.xyz "Plasma"
  [ ! -e x.png ] && [ ! -e x.xyz ] || fail "a refused filter call wrote a file"
  ;;
filters)
  "$prog" filters >names.txt
  [ "$(wc -l <names.txt)" = "215" ] || fail "filters listed $(wc -l <names.txt) names"
  [ "$(head -n 1 names.txt)" = "Copy to Buffer" ] || fail "first name: $(head -n 1 names.txt)"
  grep -qx "Rotate" names.txt || fail "Rotate is not listed as available"
  grep -qx "Lua Filter" names.txt || fail "Lua Filter is not listed as available"
  # Every line is a name, alone or marked as not built yet.
  ! grep -qv -e $'^[^\t]*$' -e $'\t(not available yet)$' names.txt || fail "a malformed line"
  ;;
*) fail "unknown case $3" ;;
esac
echo "ok: $3"
