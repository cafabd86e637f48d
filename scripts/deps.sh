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
  udftools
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
  fonts-liberation
  fonts-arphic-uming
  fonts-lohit-deva
  lighttpd
  curl
  libavformat-dev
  libavcodec-dev
  libavutil-dev
  libswresample-dev
  libswscale-dev
  mediainfo
  libimage-exiftool-perl
  exiv2
  id3v2
  mkvtoolnix
  dos2unix
  libsubtitles-perl
  unicode-data
  libupnp-dev
  libexpat1-dev
  minidlna
  libxml2-utils
  iproute2
"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  # The tests start lighttpd and minidlna themselves, each on a port of its own:
  # their packages must not start (or enable) the system's services. A policy-rc.d
  # answering 101 forbids every service start for the install, and goes again
  # unless it was there before.
  policy=/usr/sbin/policy-rc.d
  made_policy=""
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod 755 "$policy"
    made_policy=yes
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing || status=$?
  [ -z "$made_policy" ] || $SUDO rm -f "$policy"
  [ "${status:-0}" -eq 0 ] || exit "$status"
fi
