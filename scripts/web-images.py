#!/usr/bin/python3
"""The browser build's copy of a picture archive (MVIA, version 2; docs/image-archive.md): the
pictures kept as tiles (the ground sheet) are written with every tile stored, instead of deflated
alone or as the deflated XOR with an earlier tile.

    scripts/web-images.py IN.dat OUT.dat

A tile deflated alone shrinks much less than the whole sheet does: the page is sent with brotli
(Content-Encoding), which takes the stored sheet as one stream and finds what the tiles share, so
the archive travels smaller (the game reads stored tiles as it reads the others, without the
inflating). Pictures kept as one stream stay as they are.
"""
import struct
import sys
import zlib

MAGIC = b"MVIA"
VERSION = 2
HEADER = struct.Struct("<4sHHII")
STORED, DEFLATE, DEFLATE_XOR_TILE = 0, 1, 2
ONE_STREAM, PATTERN_TILES = 0, 1


def fail(text):
    sys.exit("web-images: " + text)


def tiles(width, height, pw, ph):
    across, down = (width + pw - 1) // pw, (height + ph - 1) // ph
    for k in range(across * down):
        x, y = (k % across) * pw, (k // across) * ph
        yield min(pw, width - x) * min(ph, height - y)


def convert(data):
    if len(data) < HEADER.size + 1024:
        fail("too short for an archive")
    magic, version, reserved, count, size = HEADER.unpack_from(data, 0)
    if magic != MAGIC or version != VERSION or size != len(data):
        fail("not a version %d archive" % VERSION)
    out = bytearray(data[:HEADER.size + 1024])
    at = HEADER.size + 1024
    for _ in range(count):
        n = data[at]
        head = data[at:at + 1 + n + 20]
        width, height, pw, ph = struct.unpack_from("<IIII", data, at + 1 + n)
        layout = data[at + 1 + n + 18]
        out += head
        at += 1 + n + 20
        sizes = list(tiles(width, height, pw, ph)) if layout == PATTERN_TILES else [width * height]
        decoded = []
        for k, pixels in enumerate(sizes):
            encoding, crc, stored = struct.unpack_from("<BII", data, at)
            body = data[at + 9:at + 9 + stored]
            if len(body) != stored or zlib.crc32(body) != crc:
                fail("a damaged stream at byte %d" % at)
            at += 9 + stored
            if layout == PATTERN_TILES:
                if encoding == DEFLATE:
                    body = zlib.decompress(body)
                elif encoding == DEFLATE_XOR_TILE:
                    reference = struct.unpack_from("<I", body, 0)[0]
                    if reference >= k or len(decoded[reference]) != pixels:
                        fail("a tile that refers to no earlier tile of its size at byte %d" % at)
                    delta = zlib.decompress(body[4:])
                    if len(delta) != pixels:
                        fail("a tile that does not inflate to its size at byte %d" % at)
                    body = (int.from_bytes(delta, "little") ^ int.from_bytes(decoded[reference], "little")).to_bytes(pixels, "little")
                elif encoding != STORED:
                    fail("an unknown encoding %d at byte %d" % (encoding, at))
                if len(body) != pixels:
                    fail("a tile that does not inflate to its size at byte %d" % at)
                decoded.append(body)
                encoding = STORED
            out += struct.pack("<BII", encoding, zlib.crc32(body), len(body)) + body
    if at != len(data):
        fail("bytes after the last picture")
    struct.pack_into("<I", out, 12, len(out))
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    with open(sys.argv[2], "wb") as f:
        f.write(convert(data))


if __name__ == "__main__":
    main()
