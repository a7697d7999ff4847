#!/bin/sh
# Fetches and unpacks a Debian source package once, for the cross builds (Windows, browser).
#   scripts/debian-source.sh PACKAGE      prints the unpacked source folder
#   scripts/debian-source.sh --version PACKAGE   prints the version of that folder
# Sources go to $MOVRAK_DEPS_CACHE/src (default ~/.cache/movrak-deps/src), one folder per
# package and version, with Debian's patches applied; a second call only prints the folder.
# apt checks every downloaded file against the signed archive index. When no deb-src entry
# exists for the suite of the system's deb entries, one is added (as root, or through sudo).
# Messages go to stderr; stdout holds only the answer.
set -e

CACHE="${MOVRAK_DEPS_CACHE:-$HOME/.cache/movrak-deps}/src"

say() { echo "debian-source: $*" >&2; }
die() { say "$*"; exit 1; }

mode=path
if [ "$1" = "--version" ]; then mode=version; shift; fi
pkg="$1"
[ -n "$pkg" ] || die "usage: $0 [--version] PACKAGE"
case "$pkg" in
    *[!a-z0-9.+-]*|-*) die "not a Debian package name: '$pkg'" ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Every version of the source package in apt's (local) index, newest first.
versions() {
    apt-cache showsrc "$pkg" 2>/dev/null | awk -v p="$pkg" '/^Package: /{ n = $2 } /^Version: /{ if (n == p) print $2 }' |
        sort -u | while read -r v; do
            # dpkg's ordering, not sort's: insert v into the ordered list on stdin.
            echo "$v"
        done | { list=""; while read -r v; do
            out=""; placed=0
            for w in $list; do
                if [ $placed -eq 0 ] && dpkg --compare-versions "$v" gt "$w"; then out="$out $v"; placed=1; fi
                out="$out $w"
            done
            [ $placed -eq 1 ] || out="$out $v"
            list="$out"
        done; for w in $list; do echo "$w"; done; }
}

add_deb_src() {
    list=/etc/apt/sources.list.d/movrak-deb-src.sources
    [ -e "$list" ] && return 1
    # The same archives, suites and components as the binary entries.
    tmp=$(mktemp)
    for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
        [ -f "$f" ] || continue
        case "$f" in *.sources)
            awk '
                /^[[:space:]]*$/ { if (t ~ /deb/ && t !~ /deb-src/ && u ~ /debian/) print "Types: deb-src\nURIs: " u "\nSuites: " s "\nComponents: " c (k ? "\nSigned-By: " k : "") "\n"; t=u=s=c=k=""; next }
                /^Types:/ { t=$0 } /^URIs:/ { sub(/^URIs:[ ]*/, ""); u=$0 } /^Suites:/ { sub(/^Suites:[ ]*/, ""); s=$0 }
                /^Components:/ { sub(/^Components:[ ]*/, ""); c=$0 } /^Signed-By:/ { sub(/^Signed-By:[ ]*/, ""); k=$0 }
                END { if (t ~ /deb/ && t !~ /deb-src/ && u ~ /debian/) print "Types: deb-src\nURIs: " u "\nSuites: " s "\nComponents: " c (k ? "\nSigned-By: " k : "") "\n" }
            ' "$f" >> "$tmp" ;;
        *)
            awk '$1 == "deb" && $0 ~ /debian/ { sub(/^deb /, ""); split($0, w, " "); n = 1; if (w[1] ~ /^\[/) n = 2
                  printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", w[n], w[n+1]; for (i = n+2; i in w; i++) printf " %s", w[i]; print "\n" }' "$f" >> "$tmp" ;;
        esac
    done
    [ -s "$tmp" ] || { rm -f "$tmp"; return 1; }
    say "adding source entries ($list) and updating apt's index"
    $SUDO install -m 644 "$tmp" "$list"
    rm -f "$tmp"
    $SUDO apt-get update -q >&2
}


# Fetches version $1 and unpacks it into folder $2.
fetch() {
    command -v dpkg-source >/dev/null 2>&1 || { say "installing dpkg-dev"; $SUDO apt-get install -y -q --no-install-recommends dpkg-dev >&2; }
    mkdir -p "$CACHE/download"
    rm -rf "$2.part"
    say "fetching $pkg $1"
    (
        cd "$CACHE/download"
        apt-get source --download-only -q "$pkg=$1" >&2 || exit 1
        # Hashes were checked by apt against the signed index; the .dsc signature key may not be here.
        v=${1#*:}
        dpkg-source --no-check -x "${pkg}_$v.dsc" "$2.part" >&2
    ) || { rm -rf "$2.part"; return 1; }
    touch "$2.part/.unpacked"
    mv "$2.part" "$2"
}

candidates=$(versions)
if [ -z "$candidates" ]; then
    add_deb_src || $SUDO apt-get update -q >&2 || true
    candidates=$(versions)
fi
[ -n "$candidates" ] || die "apt knows no source package '$pkg' (is there a deb-src entry for the system's suite?)"

# The newest version already unpacked, or else the newest one that can be fetched (a mirror
# may lack a suite's sources).
folder_of() { echo "$CACHE/$pkg-${1#*:}"; }
dir=""
for v in $candidates; do
    d=$(folder_of "$v")
    if [ -f "$d/.unpacked" ]; then dir="$d"; break; fi
done
if [ -z "$dir" ]; then
    for v in $candidates; do
        d=$(folder_of "$v")
        if fetch "$v" "$d"; then dir="$d"; break; fi
        say "$pkg $v cannot be fetched; trying an older version"
    done
fi
[ -n "$dir" ] || die "no version of '$pkg' could be fetched"

if [ "$mode" = version ]; then
    echo "${dir#$CACHE/$pkg-}"
else
    echo "$dir"
fi
