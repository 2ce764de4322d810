#!/usr/bin/env bash
# Installs every Debian package corvane needs to build, test and benchmark.
# Idempotent; run as root on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git ninja-build
  clang clang-14 libclang-rt-14-dev clang-format
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev
  libmagickwand-6.q16-dev libmagickcore-6.q16-6-extra imagemagick
  libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev libraw-dev libwmf-dev libdeflate-dev
  libopencv-imgproc-dev libopencv-photo-dev
  liblua5.1-0-dev
  libx11-dev libxrandr-dev libxcb1-dev libxcb-randr0-dev xvfb x11-utils
  libpixman-1-dev libmypaint-dev
  pngcheck fonts-dejavu-core time
  libfreetype-dev libharfbuzz-dev libfontconfig-dev
  libxi-dev libxcb-xinput-dev libxcb-image0-dev xclip
  libxcb-xtest0-dev
  libsane-dev sane-utils
  libhpdf-dev poppler-utils qpdf
  python3-pytest python3-numpy python3-pip python3-setuptools python3-venv
  chromium libcpp-httplib-dev
  locales
  nodejs
)
# The studio's browser tests install playwright-core with npm; some nodejs
# builds carry npm, Debian's own ships it as a package of its own.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: all packages present"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "bootstrap: missing packages (${missing[*]}); run as root" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "bootstrap: installed ${missing[*]}"
