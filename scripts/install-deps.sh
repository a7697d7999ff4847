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

exec "$(dirname "$0")/apt-install.sh" install-deps $PACKAGES
