#!/bin/sh
# make web-test: the browser build in Debian's headless Chromium, driven by puppeteer-core from
# npm (pinned in tests/web/package-lock.json; it never downloads a browser of its own).
#   scripts/web-test.sh [--mission FILE.mis]     (after scripts/web-build.sh)
set -e
cd "$(dirname "$0")/.."
say() { echo "web-test: $*" >&2; }

missing=""
command -v chromium >/dev/null 2>&1 || missing="$missing chromium"
command -v node >/dev/null 2>&1 || missing="$missing nodejs"
command -v npm >/dev/null 2>&1 || missing="$missing npm"
if [ -n "$missing" ]; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    say "installing$missing"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing >&2
fi
[ -f dist/web/index.html ] || { say "dist/web/ is missing: run 'make web' first"; exit 1; }

if [ ! -f tests/web/node_modules/.package-lock.json ] ||
   ! cmp -s tests/web/package-lock.json tests/web/node_modules/.movrak-lock; then
    say "installing puppeteer-core from npm"
    ( cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >&2 )
    cp tests/web/package-lock.json tests/web/node_modules/.movrak-lock
fi
node tests/web/web-test.mjs --dist dist/web "$@"
# The saves, the player's files, replays, keys and full screen.
exec node tests/web/web-store.mjs --dist dist/web
