#!/bin/sh
# The one list of Debian packages that the build, the tests and the fixture
# makers need. Idempotent: installs only what is missing.
set -eu

PACKAGES="
  build-essential
  cmake
  ninja-build
  mold
  ccache
  pkg-config
  googletest
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  clang-format
  clang
  libclang-rt-14-dev
  ffmpeg
  dvdauthor
  vcdimager
  genisoimage
  faketime
  xorriso
  sox
  python3
  lsdvd
  libdvdread-dev
  mpegdemux
  libbluray-bin
  libcdio-utils
  libudfread-dev
  libiso9660-dev
  libcdio-dev
  libssl-dev
  libcurl4-openssl-dev
  edid-decode
  libdirectfb-dev
  libpng-dev
  libdirectfb-extra
  fonts-dejavu-core
  libavformat-dev
  libavcodec-dev
  libavutil-dev
  libswresample-dev
  libswscale-dev
  mediainfo
  libimage-exiftool-perl
  id3v2
  mkvtoolnix
"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
