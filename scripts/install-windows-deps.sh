#!/bin/sh
# Installs the Debian packages the Windows build and its test need (the cross compiler, wine,
# the font subsetter, zip). Safe to run again: packages already present are skipped.
set -e

PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
mingw-w64-x86-64-dev cmake make dpkg-dev zip unzip fonttools fonts-ipafont-gothic fonts-ipafont-mincho
wine wine64 xvfb xdotool imagemagick xfonts-base"

exec "$(dirname "$0")/apt-install.sh" install-windows-deps $PACKAGES
