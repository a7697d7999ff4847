// The page around the game: loading, the canvas scale, the keys it keeps. The saves, the file
// picker and downloads are web/storage.js. The program calls Module.movrakPage
// (src/platform/sdl/SdlBrowser.cpp).
(function () {
  "use strict";

  const GAME_DIR = "/movrak";
  const SAVE_DIR = "/save";
  const FILES_DIR = SAVE_DIR + "/files";       // copies of the player's own files
  const MAX_PICK_BYTES = 64 * 1024 * 1024;     // more is no mission, script or music of this game

  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const loadingText = document.getElementById("loading-text");
  const loadingBar = document.getElementById("loading-bar");
  const failure = document.getElementById("failure");

  function fail(text) {
    loading.hidden = true;
    canvas.hidden = true;
    failure.hidden = false;
    failure.textContent = text;
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("このブラウザーは WebAssembly を使えないため、ゲームを動かせません。最新の Chrome、Firefox、Safari、Edge などで開いてください。");
    return;
  }

  // ---- the canvas at a whole-number scale of the game's picture -----------------------------
  function fitCanvas() {
    if (document.fullscreenElement) return;   // the program scales the picture itself there
    const w = canvas.width, h = canvas.height;
    if (!w || !h) return;
    const room = Math.max(1, window.innerWidth - 16);
    const roomH = Math.max(1, window.innerHeight - 16);
    const scale = Math.max(1, Math.floor(Math.min(room / w, roomH / h)));
    const cssW = w * scale + "px", cssH = h * scale + "px";
    if (canvas.style.width !== cssW) canvas.style.width = cssW;
    if (canvas.style.height !== cssH) canvas.style.height = cssH;
  }
  window.addEventListener("resize", fitCanvas);
  new MutationObserver(fitCanvas).observe(canvas, { attributes: true, attributeFilter: ["width", "height", "style"] });
  document.addEventListener("fullscreenchange", () => {
    fitCanvas();
    // In full screen Esc, Alt and the F-keys reach the game where the browser lets a page keep them.
    if (document.fullscreenElement && navigator.keyboard && navigator.keyboard.lock)
      navigator.keyboard.lock().catch(() => {});
  });
  fitCanvas();

  // The program asks for full screen between events (at a mission start, a moment after the key
  // that took off), and emscripten keeps such a request for the next input event, which may be
  // long in coming. While that key press still counts as the player's gesture the page makes the
  // request after the frame.
  function runGestureRequests() {
    if (typeof JSEvents !== "object" || !JSEvents.deferredCalls || JSEvents.deferredCalls.length === 0) return;
    if (!navigator.userActivation || !navigator.userActivation.isActive) return;
    const depth = JSEvents.inEventHandler, handler = JSEvents.currentEventHandler;
    JSEvents.inEventHandler = 1;
    JSEvents.currentEventHandler = { allowsDeferredCalls: true };
    try {
      JSEvents.runDeferredCalls();
    } finally {
      JSEvents.inEventHandler = depth;
      JSEvents.currentEventHandler = handler;
    }
  }

  // Keys the browser would take for itself while the game has the focus.
  const KEPT_KEYS = new Set(["F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Alt", "AltLeft", "AltRight", "Tab", "Backspace", "Space", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"]);
  for (const type of ["keydown", "keyup"]) {
    window.addEventListener(type, (e) => {
      if (document.activeElement !== canvas && document.activeElement !== document.body) return;
      if (KEPT_KEYS.has(e.key) || KEPT_KEYS.has(e.code) || e.altKey) e.preventDefault();
    });
  }
  canvas.addEventListener("mousedown", () => canvas.focus());
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  // The saves, the file picker and downloads are web/storage.js.
  const store = window.movrakStorage;
  function describe(err) {
    if (!err) return "不明なエラー";
    return err.message || err.name || String(err);
  }

  // ---- loading ---------------------------------------------------------------------------
  // The start leaves performance marks (movrak:program when the program is compiled, movrak:main
  // when it starts), which the web test prints.
  const parts = { program: [0, 0], data: [0, 0] };
  function progress(what, done, total) {
    parts[what] = [done, total];
    const d = parts.program[0] + parts.data[0], t = parts.program[1] + parts.data[1];
    loadingBar.style.width = t ? Math.min(100, (100 * d) / t).toFixed(1) + "%" : "0";
    const mb = (n) => (n / 1048576).toFixed(1);
    loadingText.textContent = (what === "program" ? "プログラム" : "画像・ミッション・フォント") +
      "を読みこみ中… " + mb(d) + " / " + mb(t) + " MB";
  }

  // The sound's AudioContext takes a good tenth of a second to make; made here, while the data
  // may still be on its way, rather than when the program opens its sound device. SDL uses the
  // context it finds in Module.SDL2; since it then leaves the resuming to whoever made it, the page
  // resumes it at the first key, click or touch, as SDL does with its own.
  function startSound() {
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context || (Module.SDL2 && Module.SDL2.audioContext)) return;
      const audio = new Context();
      Module.SDL2 = Object.assign(Module.SDL2 || {}, { audioContext: audio });
      const gestures = ["keydown", "mousedown", "touchstart"];
      const resume = () => {
        if (audio.state === "suspended") audio.resume();
        for (const type of gestures) document.removeEventListener(type, resume, true);
      };
      for (const type of gestures) document.addEventListener(type, resume, true);
    } catch (e) {
      // the program tries again itself when it opens its sound device
    }
  }

  window.Module = {
    canvas: canvas,
    movrakPage: {
      pickFile: store.pickFile,
      offerDownload: store.offerDownload,
      announce: store.announce,
      setTexts: store.setTexts,
      storage: store.storage,
      saved: store.saved,
      saveFailures: store.failures,
      afterFrame: runGestureRequests,
      // The program ended (its quit item, or a mission file it could not load, which ends the
      // game as on the desktop); what it wrote is saved already.
      programEnded: () => {
        fail("ゲームは終了しました。ページを読みなおすと最初から始まります（設定・スコアは残っています）。");
      },
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    preRun: [() => {
      store.openSaves();
      store.watchWrites();
    }],
    onRuntimeInitialized: () => {
      performance.mark("movrak:main");
      // The game folder is read-only, so the program writes into the save folder.
      for (const name of FS.readdir(GAME_DIR)) {
        if (name === "." || name === "..") continue;
        const path = GAME_DIR + "/" + name;
        if (FS.isDir(FS.stat(path).mode)) FS.chmod(path, 0o555);
        else FS.chmod(path, 0o444);
      }
      FS.chmod(GAME_DIR, 0o555);
      loading.hidden = true;
      canvas.focus();
    },
    setStatus: (text) => {
      const m = /\((\d+)\/(\d+)\)/.exec(text || "");
      if (m) progress("data", Number(m[1]), Number(m[2]));
    },
    monitorRunDependencies: () => {},
    // The program's own fetch, compiled while it arrives, with progress for the bar.
    instantiateWasm: (imports, receive) => {
      fetchWithProgress("movrak.wasm", (d, t) => progress("program", d, t))
        .then((response) => WebAssembly.instantiateStreaming
          ? WebAssembly.instantiateStreaming(response, imports)
          : response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports)))
        .then((result) => {
          performance.mark("movrak:program");
          startSound();
          receive(result.instance, result.module);
        })
        .catch((e) => fail("プログラムを読みこめませんでした（" + describe(e) + "）。ページを読みなおしてください。"));
      return {};
    },
    onAbort: (what) => fail("ゲームが止まりました（" + what + "）。ページを読みなおしてください。"),
  };

  // A response whose body reports its progress as it is read.
  async function fetchWithProgress(url, report) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ": HTTP " + response.status);
    // The length of what arrives decoded is unknown when the server compresses: estimate.
    const sent = Number(response.headers.get("Content-Length")) || 0;
    const total = response.headers.get("Content-Encoding") ? sent * 2.5 : sent;
    if (!response.body || typeof TransformStream !== "function") return response;
    let got = 0;
    const counting = new TransformStream({
      transform(chunk, controller) {
        got += chunk.length;
        report(got, Math.max(total, got));
        controller.enqueue(chunk);
      },
      flush() {
        report(got, got);
      },
    });
    return new Response(response.body.pipeThrough(counting), {
      status: response.status,
      headers: { "Content-Type": response.headers.get("Content-Type") || "application/wasm" },
    });
  }

  window.addEventListener("error", (e) => {
    if (e && e.message && /movrak|wasm|Aborted/i.test(String(e.filename) + e.message))
      fail("ゲームが止まりました（" + e.message + "）。ページを読みなおしてください。");
  });

  function load(src) {
    const s = document.createElement("script");
    s.src = src;
    s.async = false;   // in order: the data's loader before the program
    s.onerror = () => fail(src + " を読みこめませんでした。ページを読みなおしてください。");
    document.body.appendChild(s);
  }
  progress("data", 0, 0);
  load("movrak-data.js");
  load("movrak.js");
})();
