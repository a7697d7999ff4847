// Put into the page before its own scripts (the test's eyes): keeps the canvas readable, looks at
// its picture, and times the program's passes between two animation frames.
(() => {
  const probe = {
    briefingAt: null,         // performance.now() when the briefing was first on screen
    gl: null,                 // the game canvas's WebGL context
    firstPresentAt: null,     // the program's first wait for an animation frame
    passes: null,             // pass durations while measuring
    measureFrom: 0,
  };
  window.__movrakProbe = probe;

  // A WebGL canvas keeps its picture after it was shown only when asked to.
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, attributes) {
    if (!/webgl/.test(type)) return getContext.call(this, type, attributes);
    const context = getContext.call(this, type, Object.assign({}, attributes, { preserveDrawingBuffer: true }));
    if (context && this.id === "canvas") probe.gl = context;
    return context;
  };

  let copy = null;
  probe.pixels = () => {
    const canvas = document.getElementById("canvas");
    if (!canvas || !canvas.width || !canvas.height) return null;
    if (!copy) copy = document.createElement("canvas");
    copy.width = canvas.width;
    copy.height = canvas.height;
    const g = copy.getContext("2d", { willReadFrequently: true });
    g.drawImage(canvas, 0, 0);
    return g.getImageData(0, 0, copy.width, copy.height);
  };

  function colourCount(img, limit) {
    const seen = new Set();
    const d = img.data;
    for (let i = 0; i < d.length && seen.size < limit; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }

  // Summary of the picture: colour count (up to 64) and a hash of every pixel.
  probe.look = () => {
    const img = probe.pixels();
    if (!img) return { colours: 0, hash: 0, width: 0, height: 0 };
    let h = 2166136261;
    const d = img.data;
    for (let i = 0; i < d.length; i += 4) h = Math.imul(h ^ ((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]), 16777619) >>> 0;
    return { colours: colourCount(img, 64), hash: h, width: img.width, height: img.height };
  };

  // Rows (or columns) of the rectangle that hold bright pixels (text), joined into runs.
  probe.runs = (x0, y0, x1, y1, alongX, minGap) => {
    const img = probe.pixels();
    if (!img) return [];
    x0 = Math.max(0, x0); y0 = Math.max(0, y0);
    x1 = Math.min(img.width, x1); y1 = Math.min(img.height, y1);
    const hit = [];
    const outer = alongX ? [x0, x1] : [y0, y1];
    for (let a = outer[0]; a < outer[1]; a++) {
      let any = false, first = -1, last = -1;
      const inner = alongX ? [y0, y1] : [x0, x1];
      for (let b = inner[0]; b < inner[1]; b++) {
        const x = alongX ? a : b, y = alongX ? b : a;
        const i = (y * img.width + x) * 4;
        if (img.data[i] + img.data[i + 1] + img.data[i + 2] > 540) {
          any = true;
          if (first < 0) first = b;
          last = b;
        }
      }
      hit.push(any ? [first, last] : null);
    }
    const runs = [];
    let cur = null, gap = 0;
    hit.forEach((h, k) => {
      const a = outer[0] + k;
      if (h) {
        if (cur && gap <= minGap) {
          cur.end = a;
          cur.min = Math.min(cur.min, h[0]);
          cur.max = Math.max(cur.max, h[1]);
        } else {
          cur = { start: a, end: a, min: h[0], max: h[1] };
          runs.push(cur);
        }
        gap = 0;
      } else {
        gap++;
      }
    });
    return runs;
  };

  // How many bright (text) pixels the rectangle holds.
  probe.brightCount = (x0, y0, x1, y1, threshold = 540) => {
    const img = probe.pixels();
    if (!img) return 0;
    let n = 0;
    for (let y = Math.max(0, y0); y < Math.min(img.height, y1); y++)
      for (let x = Math.max(0, x0); x < Math.min(img.width, x1); x++) {
        const i = (y * img.width + x) * 4;
        if (img.data[i] + img.data[i + 1] + img.data[i + 2] > threshold) n++;
      }
    return n;
  };

  // What changed since snapshot(): the bounding box of the changed pixels inside the rectangle.
  let before = null;
  probe.snapshot = () => {
    before = probe.pixels();
  };
  probe.changedBox = (x0, y0, x1, y1) => {
    const img = probe.pixels();
    if (!img || !before || before.width !== img.width || before.height !== img.height) return null;
    let box = null;
    for (let y = Math.max(0, y0); y < Math.min(img.height, y1); y++) {
      for (let x = Math.max(0, x0); x < Math.min(img.width, x1); x++) {
        const i = (y * img.width + x) * 4;
        if (img.data[i] === before.data[i] && img.data[i + 1] === before.data[i + 1] && img.data[i + 2] === before.data[i + 2]) continue;
        if (!box) box = { x0: x, y0: y, x1: x, y1: y };
        box.x0 = Math.min(box.x0, x); box.x1 = Math.max(box.x1, x);
        box.y0 = Math.min(box.y0, y); box.y1 = Math.max(box.y1, y);
      }
    }
    return box;
  };

  // The briefing is the first picture with more than 16 colours, and a still one: the program
  // presents it once and then waits for events without asking for animation frames. So the
  // picture is looked at once the program has asked for no frame for a while (reading a WebGL
  // canvas back waits for the GPU, which would slow the very start it times), straight from its
  // WebGL context; it was on screen when the browser started the frame after the last present.
  // A program that never stands still is looked at after each present after a while.
  const QUIET_MS = 200;
  const LOOK_EVERY_PRESENT_AFTER_MS = 5000;
  function manyColours() {
    const gl = probe.gl;
    if (!gl || gl.isContextLost()) return false;
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
    if (!w || !h) return false;
    const bound = gl.getParameter(gl.FRAMEBUFFER_BINDING);
    const pixels = new Uint8Array(w * h * 4);
    if (bound) gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    if (bound) gl.bindFramebuffer(gl.FRAMEBUFFER, bound);
    const seen = new Set();
    for (let i = 0; i < pixels.length && seen.size <= 16; i += 4) seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    return seen.size > 16;
  }

  // A pass of the program runs from an animation frame to its next wait for one.
  const requestAnimationFrameOriginal = window.requestAnimationFrame.bind(window);
  let passStart = null;
  let firstRequest = null, lastRequest = null, shownAt = null, drawnAt = null;
  window.requestAnimationFrame = (callback) => {
    const now = performance.now();
    if (passStart !== null && probe.passes) probe.passes.push(now - passStart);
    passStart = null;
    if (probe.briefingAt === null) {
      if (firstRequest === null) probe.firstPresentAt = firstRequest = now;
      lastRequest = now;
      shownAt = null;
      if (drawnAt === null && now - firstRequest > LOOK_EVERY_PRESENT_AFTER_MS && manyColours()) drawnAt = now;
    }
    return requestAnimationFrameOriginal((t) => {
      passStart = performance.now();
      if (probe.briefingAt === null && shownAt === null) shownAt = passStart;
      if (drawnAt !== null && probe.briefingAt === null) probe.briefingAt = passStart;
      callback(t);
    });
  };
  function watchQuiet() {
    if (probe.briefingAt !== null) return;
    if (shownAt !== null && performance.now() - lastRequest > QUIET_MS && manyColours()) {
      probe.briefingAt = shownAt;
      return;
    }
    setTimeout(watchQuiet, 50);
  }
  setTimeout(watchQuiet, 50);
  probe.startPasses = () => {
    probe.passes = [];
    probe.measureFrom = performance.now();
  };
  probe.stopPasses = () => {
    const p = (probe.passes || []).slice().sort((a, b) => a - b);
    const seconds = (performance.now() - probe.measureFrom) / 1000;
    probe.passes = null;
    const at = (q) => (p.length ? p[Math.min(p.length - 1, Math.floor(q * p.length))] : 0);
    return { count: p.length, perSecond: p.length / seconds, p50: at(0.5), p99: at(0.99), max: p.length ? p[p.length - 1] : 0 };
  };
})();
