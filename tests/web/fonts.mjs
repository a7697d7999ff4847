// What a TrueType font file holds, for the web test's check that the page's Gothic face draws every
// character a mission file can carry (the CP932 repertoire, as the browser's own Shift_JIS
// decoder reads it).

// Every character CP932 assigns, without the user-defined area (private use: no standard glyphs).
export function cp932Repertoire() {
  const decoder = new TextDecoder("shift_jis", { fatal: true });
  const chars = new Set();
  const add = (bytes) => {
    try {
      for (const c of decoder.decode(new Uint8Array(bytes))) chars.add(c.codePointAt(0));
    } catch (e) {
      // not a character of CP932
    }
  };
  for (let b = 0x20; b < 0x7f; b++) add([b]);
  for (let b = 0xa1; b < 0xe0; b++) add([b]);
  for (let lead = 0x81; lead < 0xfd; lead++) {
    if (lead >= 0xa0 && lead < 0xe0) continue;
    for (let trail = 0x40; trail < 0xfd; trail++) if (trail !== 0x7f) add([lead, trail]);
  }
  return [...chars].filter((c) => c < 0xe000 || c > 0xf8ff).sort((a, b) => a - b);
}

function tables(view) {
  const count = view.getUint16(4);
  const found = {};
  for (let i = 0; i < count; i++) {
    const at = 12 + 16 * i;
    const tag = String.fromCharCode(view.getUint8(at), view.getUint8(at + 1), view.getUint8(at + 2), view.getUint8(at + 3));
    found[tag] = { offset: view.getUint32(at + 8), length: view.getUint32(at + 12) };
  }
  return found;
}

// The glyph index of each character of the font's Unicode cmap (formats 4 and 12).
function unicodeMap(view, cmap) {
  const map = new Map();
  const count = view.getUint16(cmap + 2);
  for (let i = 0; i < count; i++) {
    const platform = view.getUint16(cmap + 4 + 8 * i);
    const encoding = view.getUint16(cmap + 6 + 8 * i);
    const at = cmap + view.getUint32(cmap + 8 + 8 * i);
    const unicode = platform === 0 || (platform === 3 && (encoding === 1 || encoding === 10));
    if (!unicode) continue;
    const format = view.getUint16(at);
    if (format === 4) {
      const segs = view.getUint16(at + 6) / 2;
      const ends = at + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
      for (let s = 0; s < segs; s++) {
        const end = view.getUint16(ends + 2 * s), start = view.getUint16(starts + 2 * s);
        const delta = view.getInt16(deltas + 2 * s), range = view.getUint16(ranges + 2 * s);
        for (let c = start; c <= end && c !== 0xffff; c++) {
          let glyph;
          if (range === 0) glyph = (c + delta) & 0xffff;
          else {
            glyph = view.getUint16(ranges + 2 * s + range + 2 * (c - start));
            if (glyph !== 0) glyph = (glyph + delta) & 0xffff;
          }
          if (glyph !== 0) map.set(c, glyph);
        }
      }
    } else if (format === 12) {
      const groups = view.getUint32(at + 12);
      for (let g = 0; g < groups; g++) {
        const start = view.getUint32(at + 16 + 12 * g), end = view.getUint32(at + 20 + 12 * g);
        const first = view.getUint32(at + 24 + 12 * g);
        for (let c = start; c <= end; c++) map.set(c, first + c - start);
      }
    }
  }
  return map;
}

// The characters of `wanted` the font has no glyph for, and those whose glyph draws nothing
// (other than the spaces).
export function fontGaps(bytes, wanted) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const t = tables(view);
  if (!t.cmap || !t.loca || !t.head) return { unmapped: wanted, empty: [] };
  const map = unicodeMap(view, t.cmap.offset);
  const longLoca = view.getInt16(t.head.offset + 50) === 1;
  const glyphLength = (g) => longLoca
    ? view.getUint32(t.loca.offset + 4 * (g + 1)) - view.getUint32(t.loca.offset + 4 * g)
    : 2 * (view.getUint16(t.loca.offset + 2 * (g + 1)) - view.getUint16(t.loca.offset + 2 * g));
  const spaces = new Set([0x20, 0x3000]);
  const unmapped = wanted.filter((c) => !map.has(c));
  const empty = wanted.filter((c) => map.has(c) && !spaces.has(c) && glyphLength(map.get(c)) === 0);
  return { unmapped, empty };
}

export const hex = (c) => "U+" + c.toString(16).toUpperCase().padStart(4, "0");
