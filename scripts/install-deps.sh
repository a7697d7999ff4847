#!/bin/sh
# Installs every Debian package the game, its tools and its tests need.
# Safe to run again: packages already present are skipped.
set -e

PACKAGES="build-essential cmake pkg-config
libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libimgui-dev libstb-dev libstb0
libfontconfig-dev libfreetype-dev fonts-ipafont-gothic fonts-ipafont-mincho
libgtest-dev libgmock-dev googletest libbenchmark-dev
libpng-dev zlib1g-dev
xvfb xdotool imagemagick openbox xfonts-base
clang libclang-rt-dev locales gettext python3"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    echo "install-deps: everything is installed"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing
