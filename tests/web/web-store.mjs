// The browser build's keeping of files, its keys and full screen, in Debian's headless Chromium
// (make web-test, after web-test.mjs): replays listed, downloaded and added through the file
// picker; damaged or foreign files refused; storage full and a reload during a save leave what
// was stored before whole. The test finds what it uses through the game's own keys (F10 and the
// arrows for the menus and windows, F1, Alt+Enter), and reads what the game's boxes said from the
// page's live region, not from the picture.
//   node tests/web/web-store.mjs [--dist dist/web]
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { checkList, launchBrowser, sleep, startServer, stopAll } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "..", "..");
const args = process.argv.slice(2);
const at = args.indexOf("--dist");
const dist = path.resolve(at >= 0 && at + 1 < args.length ? args[at + 1] : path.join(root, "dist", "web"));
const WAIT = 15000;

const { results, check } = checkList();

const work = fs.mkdtempSync(path.join(os.tmpdir(), "movrak-web-store-"));
const url = await startServer(root, dist);

const browser = await launchBrowser(path.join(work, "profile"));

const probeSource = fs.readFileSync(path.join(here, "probe.js"), "utf8");
const consoleErrors = [];
const page = await browser.newPage();
await page.setViewport({ width: 1400, height: 1100 });
page.on("console", (m) => {
  if (m.type() === "error") consoleErrors.push(m.text());
});
page.on("pageerror", (e) => consoleErrors.push(String(e.message || e)));
await page.evaluateOnNewDocument(probeSource);
// Every key event as the page's last listener sees it: whether the page kept it from the browser.
await page.evaluateOnNewDocument(() => {
  window.__keys = [];
  window.addEventListener("load", () => {
    for (const type of ["keydown", "keyup"])
      window.addEventListener(type, (e) => window.__keys.push({ type, key: e.key, kept: e.defaultPrevented }));
  });
});

const downloads = path.join(work, "downloads");
fs.mkdirSync(downloads);
const cdp = await browser.target().createCDPSession();
await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });

// ---- helpers ------------------------------------------------------------------------------
async function ready() {
  await page.waitForFunction(() => window.__movrakProbe && window.__movrakProbe.briefingAt !== null &&
    window.Module && window.Module.movrakPage && window.Module.movrakPage.storage() !== "none",
  { timeout: 30000, polling: 50 });
  await page.focus("#canvas");
  await sleep(300);
}
async function visit(reload) {
  if (reload) await page.reload();
  else await page.goto(url);
  await ready();
}
const look = () => page.evaluate(() => window.__movrakProbe.look());
const inPage = (fn, ...a) => page.evaluate(fn, ...a);
async function press(...keys) {
  for (const k of keys) {
    await page.keyboard.press(k);
    await sleep(150);
  }
  await sleep(250);
}
async function altEnter() {
  await page.keyboard.down("Alt");
  await page.keyboard.press("Enter");
  await page.keyboard.up("Alt");
  await sleep(600);
}
async function saved() {
  await page.waitForFunction(() => window.Module.movrakPage.saved(), { timeout: WAIT, polling: 50 });
}
const said = () => inPage(() => {
  const r = document.getElementById("said");
  return r ? r.textContent : "";
});
const noticeText = () => inPage(() => {
  const n = document.getElementById("notice");
  return n.hidden ? "" : n.textContent;
});
// name -> sha1 of the files in a folder of the game's file system
const folder = (dir) => inPage((d) => {
  const out = {};
  const FS = window.Module.FS;
  if (!FS.analyzePath(d).exists) return out;
  for (const name of FS.readdir(d)) {
    if (name === "." || name === "..") continue;
    const p = d + "/" + name;
    if (FS.isFile(FS.stat(p).mode)) out[name] = Array.from(FS.readFile(p)).reduce((h, b) => (Math.imul(h ^ b, 16777619) >>> 0), 2166136261);
  }
  return out;
}, dir);
const readText = (p) => inPage((q) => {
  try {
    return new TextDecoder().decode(window.Module.FS.readFile(q));
  } catch (e) {
    return null;
  }
}, p);
const fileSize = (p) => inPage((q) => {
  try {
    return window.Module.FS.stat(q).size;
  } catch (e) {
    return -1;
  }
}, p);
async function waitFile(file) {
  for (let i = 0; i < 50; i++) {
    if (fs.existsSync(file)) return true;
    await sleep(100);
  }
  return false;
}
// Presses what opens the browser's file picker and chooses FILE in it.
async function choose(keys, file) {
  const chooser = page.waitForFileChooser({ timeout: 4000 }).catch(() => null);
  await press(...keys);
  const c = await chooser;
  if (!c) return false;
  await c.accept([file]);
  await sleep(800);
  return true;
}
const sha1 = (b) => crypto.createHash("sha1").update(b).digest("hex");
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// The menus by key: F10 opens the game menu; from its end upwards: quit, replays, score record,
// the script item, the mission file item (the editor is hidden in a page).
const MENU_REPLAYS = ["F10", "ArrowUp", "ArrowUp", "Enter"];
const MENU_SCORES = ["F10", "ArrowUp", "ArrowUp", "ArrowUp", "Enter"];
const MENU_SCRIPT = ["F10", "ArrowUp", "ArrowUp", "ArrowUp", "ArrowUp", "Enter"];
// In the replay window the list's choice has the focus; below it the add button, left of that
// the download button.
const WINDOW_ADD = ["ArrowDown", "Enter"];
const WINDOW_DOWNLOAD = ["ArrowDown", "ArrowLeft", "Enter"];

let failedHard = false;
try {
  await visit(false);

  // ---- keys the browser would take, and full screen -----------------------------------------
  const before = await look();
  await inPage(() => { window.__stayed = true; });
  await press("F5");
  const afterF5 = await inPage(() => window.__stayed === true);
  await press("F1");   // the game's help window
  const help = await look();
  await press("Escape");
  const closed = await look();
  await page.keyboard.press("Alt");   // a lone Alt opens the game's menu bar
  await sleep(400);
  const menu = await look();
  await press("Escape");
  const keys = await inPage(() => window.__keys);
  const kept = (k) => keys.some((e) => e.type === "keydown" && e.key === k && e.kept);
  check("F5 stays with the game (no reload)", afterF5 && kept("F5"));
  check("F1 reaches the game (its help opens and Esc closes it)", kept("F1") && help.hash !== before.hash && closed.hash === before.hash);
  check("a lone Alt reaches the game (its menu bar opens)", kept("Alt") && menu.hash !== before.hash);

  await altEnter();
  const fullOn = await inPage(() => document.fullscreenElement !== null);
  await altEnter();
  const fullOff = await inPage(() => document.fullscreenElement === null);
  check("Alt+Enter switches the page to full screen and back", fullOn && fullOff);
  // The browser leaves full screen by itself (its own Esc): the next Alt+Enter goes full screen again.
  await altEnter();
  await inPage(() => document.exitFullscreen());
  await sleep(500);
  const leftByBrowser = await inPage(() => document.fullscreenElement === null);
  await altEnter();
  const again = await inPage(() => document.fullscreenElement !== null);
  await altEnter();
  const offAgain = await inPage(() => document.fullscreenElement === null);
  check("after the browser left full screen by itself, one Alt+Enter brings it back", leftByBrowser && again && offAgain,
    "left " + leftByBrowser + ", again " + again + ", off " + offAgain);

  // Full screen at the mission start follows the key press that took off.
  const ini = (await readText("/save/movrak.ini")) || "";
  await inPage((text) => {
    window.Module.FS.writeFile("/save/movrak.ini", text + "[OPTIONS]\r\nFULLSCREEN_MISSIONS=1\r\n");
  }, ini.replace(/\[OPTIONS\][^[]*/, ""));
  await saved();
  await visit(true);
  await press("Enter");
  await sleep(1200);
  const missionFull = await inPage(() => document.fullscreenElement !== null);
  await press("Escape", "y");   // abort: the question, はい
  for (let i = 0; i < 60 && (await fileSize("/save/replays")) < 0; i++) await sleep(200);
  await sleep(4000);            // the end text, then the briefing
  const leftFull = await inPage(() => document.fullscreenElement === null);
  check("a mission started with Enter goes full screen, and leaves it at its end", missionFull && leftFull,
    "during " + missionFull + ", after " + leftFull);

  // ---- replays: listed, downloaded, added -----------------------------------------------------
  await saved();
  const recorded = await folder("/save/replays");
  const names = Object.keys(recorded);
  check("the mission flown is kept among the replays", names.length === 1, names.join(", "));
  await press(...MENU_REPLAYS);
  await press(...WINDOW_DOWNLOAD);
  const got = path.join(downloads, names[0] || "none");
  const downloaded = await waitFile(got);
  const inStore = await inPage((p) => Array.from(window.Module.FS.readFile(p)), "/save/replays/" + names[0]);
  check("a replay is offered as a download of its file", downloaded && sha1(fs.readFileSync(got)) === sha1(Buffer.from(inStore)));

  // Damaged and foreign files are refused with a box; the replays stay as they were.
  const good = downloaded ? fs.readFileSync(got) : Buffer.alloc(0);
  const flipped = Buffer.from(good);
  flipped[flipped.length >> 1] ^= 0x55;
  const bad = [["flipped.mvr", flipped], ["cut.mvr", good.subarray(0, good.length >> 1)], ["foreign.mvr", Buffer.from("RIFF not a replay")]];
  for (const [name, bytes] of bad) {
    const file = path.join(work, name);
    fs.writeFileSync(file, bytes);
    const chosen = await choose(["ArrowRight", "Enter"].slice(name === "flipped.mvr" ? 0 : 1), file);
    const text = await said();
    await press("Enter");   // the box
    await saved();
    const now = await folder("/save/replays");
    check("a " + name.replace(".mvr", "") + " replay file is refused with a message; the replays stay whole",
      chosen && text.includes(name) && same(now, recorded), text.replace(/\s+/g, " ").slice(0, 120));
  }
  const friend = path.join(work, "friend.mvr");
  fs.writeFileSync(friend, good);
  const added = await choose(["Enter"], friend);
  await saved();
  const withFriend = await folder("/save/replays");
  const recordedKept = names.every((n) => withFriend[n] === recorded[n]);
  await press("Escape");
  await visit(true);
  const afterReload = await folder("/save/replays");
  check("a replay file chosen in the picker is added to the list and kept over a reload",
    added && recordedKept && Object.keys(withFriend).length === 2 && withFriend["friend.mvr"] !== undefined &&
    same(afterReload, withFriend), Object.keys(afterReload).join(", "));
  check("no picked copy is left beside the replays", !Object.keys(await folder("/save/files")).some((n) => /\.mvr$/.test(n)));

  // ---- damaged files for the script and the music ----------------------------------------------
  const iniBefore = await readText("/save/movrak.ini");
  const script = path.join(work, "broken.msr");
  fs.writeFileSync(script, Buffer.from([0xff, 0xfe, 0x00, 0x81, 0x00, 0x5b, 0x5b, 0x0a]));
  const scriptChosen = await choose(MENU_SCRIPT, script);
  const scriptSaid = await said();
  await press("Enter");
  const ended = await inPage(() => !document.getElementById("failure").hidden);
  check("a damaged mission script gives a message and makes no mission", scriptChosen && scriptSaid.length > 0 && !ended &&
    (await fileSize("/save/files/broken.mis")) < 0, scriptSaid.replace(/\s+/g, " ").slice(0, 120));

  const geo = await inPage(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { x: r.x, y: r.y, scale: r.width / c.width, width: c.width, height: c.height };
  });
  const music = path.join(work, "noise.ogg");
  fs.writeFileSync(music, Buffer.from("OggS but nothing else of a music file"));
  const musicChooser = page.waitForFileChooser({ timeout: 4000 }).catch(() => null);
  await page.mouse.click(geo.x + geo.width * 0.2 * geo.scale, geo.y + (geo.height - 14 * geo.width / 640) * geo.scale);
  const mc = await musicChooser;
  if (mc) await mc.accept([music]);
  await sleep(1000);
  const musicSaid = await said();
  await press("Enter");
  await saved();
  check("a damaged music file gives a message and the settings stay as they were",
    mc !== null && musicSaid.includes("noise.ogg") && (await readText("/save/movrak.ini")) === iniBefore,
    musicSaid.replace(/\s+/g, " ").slice(0, 120));

  // ---- スコア記録表示: the log in the game's window, its button a download of the file ---------
  const log = "2026/12/18 23:00:00,tair.mis,1234\r\n";
  await inPage((text) => window.Module.FS.writeFile("/save/scores.log", text), log);
  await saved();
  await press(...MENU_SCORES);
  await press("Enter");   // the window's first button: the download
  const gotLog = path.join(downloads, "scores.log");
  const logDownloaded = await waitFile(gotLog);
  await press("Escape");
  check("the score record's window hands out scores.log as a download", logDownloaded && fs.readFileSync(gotLog, "latin1") === log);

  // ---- storage full: the save fails with a notice; what was stored before stays ---------------
  const storedBefore = { replays: await folder("/save/replays"), ini: await readText("/save/movrak.ini") };
  // The browser refuses the large file as a full storage does (this Chromium's quota override
  // lets an origin that holds data already go over it); a small file goes in the same save.
  await inPage(() => {
    const put = IDBObjectStore.prototype.put;
    window.__storageFull = true;
    IDBObjectStore.prototype.put = function (value, key) {
      if (window.__storageFull && /huge\.mvr$/.test(String(key)))
        throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      return put.apply(this, arguments);
    };
    const big = new Uint8Array(4 * 1024 * 1024);
    for (let i = 0; i < big.length; i += 4096) big[i] = i & 255;
    window.Module.FS.writeFile("/save/small.txt", "written with the large one");
    window.Module.FS.writeFile("/save/replays/huge.mvr", big);
  });
  await page.waitForFunction(() => window.Module.movrakPage.saveFailures() > 0, { timeout: WAIT, polling: 50 }).catch(() => {});
  const fullNotice = await noticeText();
  const failures = await inPage(() => window.Module.movrakPage.saveFailures());
  const playsOn = await inPage(() => document.getElementById("failure").hidden);
  const storedFull = await inPage(() => new Promise((resolve) => {
    const open = indexedDB.open("/save");
    open.onsuccess = () => {
      const t = open.result.transaction(["FILE_DATA"], "readonly");
      const keys = t.objectStore("FILE_DATA").getAllKeys();
      keys.onsuccess = () => {
        open.result.close();
        resolve(keys.result.map(String));
      };
    };
    open.onerror = () => resolve(null);
  }));
  check("storage full: nothing of the failed save is stored (all or nothing)", storedFull !== null &&
    !storedFull.some((k) => /small\.txt$|huge\.mvr$/.test(k)), storedFull ? storedFull.length + " entries" : "IndexedDB not read");
  await inPage(() => {
    window.__storageFull = false;
    window.Module.FS.unlink("/save/replays/huge.mvr");
    window.Module.FS.unlink("/save/small.txt");
  });
  await saved();
  const noticeAfter = await noticeText();
  check("storage full: a notice says so and the game plays on", failures > 0 && fullNotice.length > 0 && playsOn, fullNotice);
  check("once there is room again the next save goes through and the notice goes", noticeAfter === "");
  await visit(true);
  const storedAfter = { replays: await folder("/save/replays"), ini: await readText("/save/movrak.ini") };
  check("storage full: what was stored before is whole after a reload", same(storedAfter, storedBefore));

  // ---- a reload during a save -------------------------------------------------------------
  // The page reloads while the save's transaction is busy: once the large file is handed to
  // IndexedDB, the transaction is kept from finishing (reads one after another) until the page
  // goes.
  const stamp = Date.now();
  const reloaded = page.waitForNavigation({ timeout: WAIT });
  await inPage((s) => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      const request = put.apply(this, arguments);
      if (/large\.mvr$/.test(String(key))) {
        const store = this;
        const busy = () => {
          store.count().onsuccess = busy;
        };
        busy();
        setTimeout(() => location.reload(), 50);
      }
      return request;
    };
    const big = new Uint8Array(48 * 1024 * 1024);
    for (let i = 0; i < big.length; i += 4096) big[i] = (i >> 12) & 255;
    window.Module.FS.writeFile("/save/replays/large.mvr", big);
    window.Module.FS.writeFile("/save/stamp.txt", String(s));
  }, stamp);
  await reloaded;
  await ready();
  const large = await fileSize("/save/replays/large.mvr");
  const stampAfter = await readText("/save/stamp.txt");
  const storedNow = await folder("/save/replays");
  delete storedNow["large.mvr"];
  const interruptedNotice = await noticeText();
  const cut = large < 0;
  check("a reload during a save: the save is all or nothing, what was stored before is whole",
    same(storedNow, storedBefore.replays) && (cut ? stampAfter === null : large === 48 * 1024 * 1024 && stampAfter === String(stamp)) &&
    (await readText("/save/movrak.ini")) === storedBefore.ini, cut ? "cut off" : "finished before the reload");
  check("after a save cut off by a reload the page says so", cut && interruptedNotice.length > 0, interruptedNotice);

  // ---- WEB opens a new tab (the menu title found on the picture: the arrows do not go across) --
  const bar = await inPage(() => {
    const c = document.getElementById("canvas");
    const k = c.width / 640;
    return window.__movrakProbe.runs(0, 0, c.width, Math.round(22 * k), true, Math.round(10 * k));
  });
  const box = await inPage(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { x: r.x, y: r.y, scale: r.width / document.getElementById("canvas").width };
  });
  const opened = browser.waitForTarget((t) => t.type() === "page" && t.opener() === page.target(), { timeout: 5000 }).catch(() => null);
  if (bar.length >= 3) {
    await page.mouse.click(box.x + ((bar[2].start + bar[2].end) / 2) * box.scale, box.y + 10 * box.scale);
    await sleep(300);
    await press("ArrowDown", "Enter");
  }
  const tab = await opened;
  check("WEB opens the maker's page in a new tab", tab !== null, bar.length + " menu titles" + (tab ? ", " + tab.url() : ""));
  if (tab) await (await tab.page()).close().catch(() => {});
  await page.bringToFront();
  await page.focus("#canvas");

  check("the console shows no error", consoleErrors.length === 0, consoleErrors.slice(0, 3).join(" | "));
} catch (e) {
  failedHard = true;
  console.log("FAIL " + (e && e.stack ? e.stack : e));
} finally {
  await browser.close().catch(() => {});
  stopAll();
  fs.rmSync(work, { recursive: true, force: true });
}

const passed = results.filter((r) => r.ok).length;
const failed = results.length - passed + (failedHard ? 1 : 0);
console.log("web-store: " + passed + " passed, " + failed + " failed");
process.exit(failed === 0 && passed > 0 ? 0 : 1);
