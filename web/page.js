// The page around the game: loading, the canvas scale, saves in IndexedDB, the browser's file
// picker and downloads. The program calls Module.movrakPage (src/platform/sdl/SdlBrowser.cpp).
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
  const notice = document.getElementById("notice");

  function fail(text) {
    loading.hidden = true;
    canvas.hidden = true;
    failure.hidden = false;
    failure.textContent = text;
  }

  function showNotice(text) {
    notice.hidden = false;
    notice.textContent = text;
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

  // ---- saves: the save folder lives in IndexedDB ---------------------------------------------
  let storage = "none";      // "indexeddb" once the stored files are back, "memory" without it
  let syncing = false;
  let syncAgain = false;
  let storageWarned = false;

  function storageProblem(text) {
    if (storageWarned) return;
    storageWarned = true;
    showNotice(text);
  }

  let changes = 0;          // files written or removed since the page started
  let flushQueued = false;

  // After the program's current step (it may remove a file it just wrote, as a write probe does).
  function flush() {
    if (storage !== "indexeddb") return;
    changes++;
    if (flushQueued) return;
    flushQueued = true;
    setTimeout(() => {
      flushQueued = false;
      runSync();
    }, 0);
  }

  function runSync() {
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    const before = changes;
    // One IndexedDB transaction: a reload during it leaves what was stored before.
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err && changes !== before) {
        syncAgain = true;   // a file changed under the sync: the next one sees it as it is now
      } else if (err) {
        storageProblem("保存できませんでした（" + describe(err) + "）。空き容量を確かめてください。このページを閉じるまでは遊べます。");
      }
      if (syncAgain) {
        syncAgain = false;
        runSync();
      }
    });
  }

  function describe(err) {
    if (!err) return "不明なエラー";
    if (err.name === "QuotaExceededError") return "ブラウザーの保存領域がいっぱいです";
    return err.message || err.name || String(err);
  }

  function inSave(path) {
    return typeof path === "string" && (path === SAVE_DIR || path.startsWith(SAVE_DIR + "/"));
  }

  // Compiled missions the program writes among the player's files are handed out as downloads.
  let pickWriting = false;
  const downloads = new Set();
  function written(path) {
    if (!inSave(path)) return;
    if (!pickWriting && path.startsWith(FILES_DIR + "/") && /\.mis$/i.test(path)) {
      if (downloads.size === 0) setTimeout(() => {
        for (const p of downloads) offerDownload(p);
        downloads.clear();
      }, 0);
      downloads.add(path);
    }
    flush();
  }

  function watchWrites() {
    const O_ACCMODE = 3;
    const close = FS.close;
    FS.close = function (stream) {
      const path = stream && stream.path;
      const wrote = stream && (stream.flags & O_ACCMODE) !== 0;
      const result = close.apply(this, arguments);
      if (wrote) written(path);
      return result;
    };
    for (const name of ["unlink", "rmdir"]) {
      const original = FS[name];
      FS[name] = function (path) {
        const result = original.apply(this, arguments);
        if (inSave(String(path).startsWith("/") ? path : FS.cwd() + "/" + path)) flush();
        return result;
      };
    }
    const rename = FS.rename;
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      written(to.startsWith("/") ? to : FS.cwd() + "/" + to);
      return result;
    };
  }

  function openSaves() {
    FS.mkdir(SAVE_DIR);
    let db = null;
    try {
      db = typeof indexedDB === "object" && indexedDB ? indexedDB : null;
    } catch (e) {
      db = null;   // some browsers throw on the mere access when storage is blocked
    }
    if (!db) {
      storage = "memory";
      storageProblem("このブラウザーは保存を許していません: 設定やスコアはページを閉じると消えます。");
      return;
    }
    FS.mount(IDBFS, {}, SAVE_DIR);
    Module.addRunDependency("movrak-saves");
    FS.syncfs(true, (err) => {
      if (err) {
        storage = "memory";
        storageProblem("保存領域を開けません（" + describe(err) + "）: 設定やスコアはページを閉じると消えます。");
      } else {
        storage = "indexeddb";
      }
      Module.removeRunDependency("movrak-saves");
    });
  }

  // ---- the player's files and downloads ----------------------------------------------------
  function safeName(name) {
    let n = String(name).replace(/[\/\\\x00-\x1f\x7f]/g, "_").replace(/^\.+/, "_");
    if (n.length > 120) n = n.slice(0, 60) + "_" + n.slice(-59);
    return n || "file";
  }

  function pickFile(extensions) {
    return new Promise((resolve) => {
      const input = document.createElement("input");
      input.type = "file";
      if (extensions) input.accept = extensions;
      input.style.display = "none";
      let done = false;
      const finish = (answer) => {
        if (done) return;
        done = true;
        window.removeEventListener("focus", onFocus);
        input.remove();
        canvas.focus();
        resolve(answer);
      };
      // Browsers without the cancel event: the page gets the focus back with nothing chosen.
      const onFocus = () => setTimeout(() => { if (!input.files || input.files.length === 0) finish(""); }, 1000);
      input.addEventListener("cancel", () => finish(""));
      input.addEventListener("change", async () => {
        const file = input.files && input.files[0];
        if (!file) return finish("");
        if (file.size > MAX_PICK_BYTES)
          return finish("error:" + file.name + "\nファイルが大きすぎます（" + Math.round(file.size / 1048576) + " MB）。");
        try {
          const data = new Uint8Array(await file.arrayBuffer());
          const path = FILES_DIR + "/" + safeName(file.name);
          if (!FS.analyzePath(FILES_DIR).exists) FS.mkdir(FILES_DIR);
          pickWriting = true;
          try {
            FS.writeFile(path, data);
          } finally {
            pickWriting = false;
          }
          finish("ok:" + path);
        } catch (e) {
          finish("error:" + file.name + "\nファイルを読みこめませんでした（" + describe(e) + "）。");
        }
      });
      document.body.appendChild(input);
      window.addEventListener("focus", onFocus);
      input.click();
    });
  }

  function offerDownload(path) {
    let data;
    try {
      data = FS.readFile(path);
    } catch (e) {
      showNotice(path + " を取り出せません（" + describe(e) + "）。");
      return;
    }
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([data], { type: "application/octet-stream" }));
    a.download = path.slice(path.lastIndexOf("/") + 1);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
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
      pickFile: pickFile,
      offerDownload: offerDownload,
      storage: () => storage,
      // The program ended (its quit item, or a mission file it could not load, which ends the
      // game as on the desktop); what it wrote is saved already.
      programEnded: () => {
        fail("ゲームは終了しました。ページを読みなおすと最初から始まります（設定・スコアは残っています）。");
      },
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    preRun: [() => {
      openSaves();
      watchWrites();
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
