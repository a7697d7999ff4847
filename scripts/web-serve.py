#!/usr/bin/env python3
"""Serves the browser build (dist/web/) on 127.0.0.1 as a static host would: a file that has a
compressed copy beside it (NAME.br, NAME.gz) is sent compressed with its Content-Encoding when the
browser accepts it, brotli first.

    scripts/web-serve.py [--port 8080] [--dir dist/web] [--log FILE]

With --log, one line per answer goes to FILE: "PATH BYTES" (the bytes sent, compressed or not).
"""
import argparse
import http.server
import os
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".txt": "text/plain; charset=utf-8",
}

# The compressed copies scripts/web-build.sh makes, in the order they are preferred.
ENCODINGS = [(".br", "br"), (".gz", "gzip")]


class Handler(http.server.SimpleHTTPRequestHandler):
    log_file = None
    log_lock = threading.Lock()

    def log_message(self, format, *args):
        pass

    def note(self, path, size):
        if Handler.log_file:
            with Handler.log_lock, open(Handler.log_file, "a", encoding="utf-8") as f:
                f.write("%s %d\n" % (path, size))

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path) or not os.path.realpath(path).startswith(os.path.realpath(self.directory) + os.sep):
            self.send_error(404)
            self.note(self.path, 0)
            return
        ext = os.path.splitext(path)[1]
        accepted = {a.split(";")[0].strip() for a in self.headers.get("Accept-Encoding", "").split(",")}
        send, encoding = path, None
        for suffix, name in ENCODINGS:
            if name in accepted and os.path.isfile(path + suffix):
                send, encoding = path + suffix, name
                break
        with open(send, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.note(self.path, len(body))

    def do_HEAD(self):
        self.send_error(405)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8080, help="0: any free port (printed)")
    parser.add_argument("--dir", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dist", "web"))
    parser.add_argument("--log")
    args = parser.parse_args()
    root = os.path.abspath(args.dir)
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit("web-serve: %s has no index.html: run 'make web' first" % root)
    Handler.log_file = args.log

    def handler(*a, **k):
        return Handler(*a, directory=root, **k)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print("web-serve: http://127.0.0.1:%d/ serves %s (Ctrl+C stops)" % (server.server_address[1], root), flush=True)
    print("web-serve: for any other static host, copy the folder as it is; where the host can send "
          "the .br or .gz files with Content-Encoding: br or gzip, it sends less", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
