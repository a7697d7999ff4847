#!/bin/sh
# Installs those of the named Debian packages that are not installed yet (with sudo when not
# root); does nothing when all are. Messages go to stderr.
#   scripts/apt-install.sh WHO PACKAGE...        (WHO names the caller in the messages)
set -e
who=$1
shift
missing=""
for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -z "$missing" ]; then
    echo "$who: everything is installed" >&2
    exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "$who: installing$missing" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >&2
$SUDO apt-get install -y -q --no-install-recommends $missing >&2
