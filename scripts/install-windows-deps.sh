#!/bin/sh
# Installs the Debian packages the Windows build and its test need (the cross compiler, wine,
# the font subsetter, zip). Safe to run again: packages already present are skipped.
set -e

PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
mingw-w64-x86-64-dev cmake make dpkg-dev zip unzip fonttools fonts-ipafont-gothic fonts-ipafont-mincho
wine wine64 xvfb xdotool imagemagick xfonts-base"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if [ -z "$missing" ]; then
    echo "install-windows-deps: everything is installed"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-windows-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing
