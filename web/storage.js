// The page's keeping of the game's files: the save folder in IndexedDB, the browser's file picker,
// downloads, and the texts of the game's boxes for screen readers. page.js wires it into the
// program (Module.movrakPage); the program side is src/platform/sdl/SdlBrowser.cpp.
window.movrakStorage = (function () {
  "use strict";

  const SAVE_DIR = "/save";
  const FILES_DIR = SAVE_DIR + "/files";       // copies of the player's own files
  const MAX_PICK_BYTES = 64 * 1024 * 1024;     // more is no mission, script, music or replay of this game
  const UNSAVED_MARK = "movrak-unsaved";       // localStorage: written files not yet in IndexedDB
  const PICK_PREFIX = ".picking-";             // a chosen file while it is copied in

  // ---- texts: the program hands them over in the player's language (SdlBrowser.cpp) ----------
  let texts = null;
  let noticeShown = null;   // { key, detail } while the notice line shows a text of ours

  function text(key, detail) {
    const t = texts && texts[key] ? texts[key] : "";
    return t.replace("{0}", detail === undefined ? "" : String(detail));
  }

  function render() {
    const notice = document.getElementById("notice");
    if (!notice) return;
    if (!noticeShown || !texts) {
      notice.hidden = true;
      notice.textContent = "";
      return;
    }
    notice.hidden = false;
    notice.textContent = text(noticeShown.key, noticeShown.detail);
  }

  function setTexts(table) {
    texts = table;
    render();
  }

  function showNotice(key, detail) {
    noticeShown = { key, detail };
    render();
  }

  function clearNotice(key) {
    if (noticeShown && noticeShown.key === key) {
      noticeShown = null;
      render();
    }
  }

  // What the game's message boxes say, in a live region a screen reader reads out.
  function announce(said) {
    let region = document.getElementById("said");
    if (!region) {
      region = document.createElement("div");
      region.id = "said";
      region.setAttribute("role", "status");
      region.setAttribute("aria-live", "polite");
      region.style.cssText = "position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:pre-wrap";
      document.body.appendChild(region);
    }
    region.textContent = said;
  }

  function describe(err) {
    if (!err) return "?";
    return err.message || err.name || String(err);
  }

  function quotaError(err) {
    return !!err && (err.name === "QuotaExceededError" || err.code === 22 || /quota/i.test(String(err.message)));
  }

  // ---- the save folder in IndexedDB --------------------------------------------------------
  let storage = "none";      // "indexeddb" once the stored files are back, "memory" without it
  let syncing = false;
  let syncAgain = false;
  let changes = 0;           // files written or removed since the page started
  let flushQueued = false;
  let failures = 0;          // syncs that failed (the page's state, for the player and the tests)

  function mark(on) {
    try {
      if (on) localStorage.setItem(UNSAVED_MARK, "1");
      else localStorage.removeItem(UNSAVED_MARK);
    } catch (e) {
      // without localStorage a reload during a save goes unmentioned; the saves are whole anyway
    }
  }

  function markedBefore() {
    try {
      const was = localStorage.getItem(UNSAVED_MARK) === "1";
      localStorage.removeItem(UNSAVED_MARK);
      return was;
    } catch (e) {
      return false;
    }
  }

  // After the program's current step (it may remove a file it just wrote, as a write probe does).
  function flush() {
    if (storage !== "indexeddb") return;
    changes++;
    mark(true);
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
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err && changes !== before) {
        syncAgain = true;   // a file changed under the sync: the next one sees it as it is now
      } else if (err) {
        failures++;
        if (quotaError(err)) showNotice("save-full");
        else showNotice("save-failed", describe(err));
      } else {
        clearNotice("save-full");
        clearNotice("save-failed");
        if (changes === before && !syncAgain) mark(false);
      }
      if (syncAgain) {
        syncAgain = false;
        runSync();
      }
    });
  }

  // IndexedDB gets a sync's files in one transaction: it stores all of them or, when anything
  // fails (the browser's storage full, a reload), none, and the saves stay as they were. This
  // emscripten's own version ignores a failed write (the rest is stored without it) and never
  // answers when the transaction aborts, so later saves would wait for ever.
  function storeInIndexedDB(src, dst, callback) {
    const create = [];
    for (const key of Object.keys(src.entries)) {
      const had = dst.entries[key];
      if (!had || src.entries[key].timestamp.getTime() !== had.timestamp.getTime()) create.push(key);
    }
    const remove = Object.keys(dst.entries).filter((key) => !src.entries[key]);
    if (create.length === 0 && remove.length === 0) return callback(null);
    let answered = false;
    let firstError = null;
    const answer = (err) => {
      if (answered) return;
      answered = true;
      callback(err);
    };
    let transaction;
    try {
      transaction = dst.db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
    } catch (e) {
      return answer(e);
    }
    transaction.oncomplete = () => answer(null);
    transaction.onabort = () => answer(transaction.error || firstError || new Error("IndexedDB transaction aborted"));
    transaction.onerror = (e) => {
      if (!firstError && e.target) firstError = e.target.error;   // the abort follows
    };
    const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    try {
      for (const path of create.sort()) {
        IDBFS.loadLocalEntry(path, (err, entry) => {
          if (err) throw err;
          store.put(entry, path);
        });
      }
      for (const path of remove.sort().reverse()) store.delete(path);
    } catch (e) {
      firstError = firstError || e;
      try {
        transaction.abort();
      } catch (ignored) {
        // aborted already
      }
      answer(e);
    }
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

  function absolute(path) {
    path = String(path);
    return path.startsWith("/") ? path : FS.cwd() + "/" + path;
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
        if (inSave(absolute(path))) flush();
        return result;
      };
    }
    const rename = FS.rename;
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      written(absolute(to));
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
      showNotice("no-storage");
      return;
    }
    const loadFromIndexedDB = IDBFS.reconcile;
    IDBFS.reconcile = (src, dst, callback) =>
      dst.type === "remote" ? storeInIndexedDB(src, dst, callback) : loadFromIndexedDB(src, dst, callback);
    FS.mount(IDBFS, {}, SAVE_DIR);
    Module.addRunDependency("movrak-saves");
    const interrupted = markedBefore();
    FS.syncfs(true, (err) => {
      if (err) {
        storage = "memory";
        showNotice("storage-unopened", describe(err));
      } else {
        storage = "indexeddb";
        if (interrupted) showNotice("save-interrupted");
        removeLeftovers();
      }
      Module.removeRunDependency("movrak-saves");
    });
  }

  // A chosen file half copied in when the page went away is not the player's.
  function removeLeftovers() {
    if (!FS.analyzePath(FILES_DIR).exists) return;
    for (const name of FS.readdir(FILES_DIR))
      if (name.startsWith(PICK_PREFIX)) FS.unlink(FILES_DIR + "/" + name);
  }

  // ---- the player's files and downloads ----------------------------------------------------
  function safeName(name) {
    let n = String(name).replace(/[\/\\\x00-\x1f\x7f]/g, "_").replace(/^\.+/, "_");
    if (n.length > 120) n = n.slice(0, 60) + "_" + n.slice(-59);
    return n || "file";
  }

  // Answers "ok:PATH", "" when the player cancelled, or "error:KIND:NAME" (KIND: too-big,
  // unreadable; SdlBrowser.cpp words it). The chosen file is written under a passing name and
  // renamed, so a kept copy of the same name is replaced only by a whole file.
  function pickFile(extensions) {
    return new Promise((resolve) => {
      const input = document.createElement("input");
      input.type = "file";
      if (extensions) input.accept = extensions;
      input.style.display = "none";
      let done = false;
      const canvas = document.getElementById("canvas");
      const finish = (result) => {
        if (done) return;
        done = true;
        window.removeEventListener("focus", onFocus);
        input.remove();
        if (canvas) canvas.focus();
        resolve(result);
      };
      // Browsers without the cancel event: the page gets the focus back with nothing chosen.
      const onFocus = () => setTimeout(() => { if (!input.files || input.files.length === 0) finish(""); }, 1000);
      input.addEventListener("cancel", () => finish(""));
      input.addEventListener("change", async () => {
        const file = input.files && input.files[0];
        if (!file) return finish("");
        if (file.size > MAX_PICK_BYTES) return finish("error:too-big:" + file.name);
        const path = FILES_DIR + "/" + safeName(file.name);
        const passing = FILES_DIR + "/" + PICK_PREFIX + safeName(file.name);
        try {
          const data = new Uint8Array(await file.arrayBuffer());
          if (!FS.analyzePath(FILES_DIR).exists) FS.mkdir(FILES_DIR);
          pickWriting = true;
          try {
            FS.writeFile(passing, data);
            FS.rename(passing, path);
          } finally {
            pickWriting = false;
          }
          finish("ok:" + path);
        } catch (e) {
          try {
            if (FS.analyzePath(passing).exists) FS.unlink(passing);
          } catch (ignored) {
            // nothing was written
          }
          finish("error:unreadable:" + file.name);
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
      showNotice("download-failed", path);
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

  return {
    openSaves,
    watchWrites,
    pickFile,
    offerDownload,
    announce,
    setTexts,
    storage: () => storage,
    // Whether every file written is in IndexedDB, and how many saves failed.
    saved: () => storage === "indexeddb" && !syncing && !flushQueued && !syncAgain,
    failures: () => failures,
  };
})();
