#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, skipping
# what is already there. gpsbabel, gdal-bin, python3-pandas and LibreOffice
# read the exports back in the tests (about 900 MB and a minute more to
# install); poppler-utils' pdftotext reads the flight report's PDF back.
# Extra sets by name:
#   fuzz     clang and its libFuzzer and sanitizer runtimes (tools/fuzz.sh)
#   package  what cpack -G DEB needs to work out the package's Depends, and
#            lintian to check the package
#   voice    the speech engine that says the alarms in Russian (speech-dispatcher
#            with espeak-ng); without it the alarms sound as tones
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqcustomplot-dev qt6-charts-dev libgl-dev
  qt6-speech-dev qt6-declarative-dev qt6-multimedia-dev fonts-dejavu-core desktop-file-utils libxml2-utils
  appstream man-db groff-base libqt6sql6-sqlite libqrencode-dev pkg-config qt6-positioning-dev
  valgrind poppler-utils
  gpsbabel gdal-bin python3-pandas libreoffice-calc-nogui)
for set in "$@"; do
  case "$set" in
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    package) packages+=(dpkg-dev file lintian) ;;
    voice) packages+=(qt6-speech-speechd-plugin speech-dispatcher-espeak-ng) ;;
    *) echo "install-deps.sh: unknown set $set" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "${missing[@]}"
fi
