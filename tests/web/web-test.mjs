// The browser build in Debian's headless Chromium (make web-test): serves dist/web/ on
// 127.0.0.1, plays it as a player would, and checks what the player sees.
//   node tests/web/web-test.mjs [--dist dist/web] [--mission FILE.mis]
// --mission also loads FILE through the page's file picker, flies it and prints what a pass of
// the program costs there (docs/performance.md).
// Everything it starts (the server, the browser) it stops again by process id.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { checkList, launchBrowser, sleep, startServer, stopAll } from "./harness.mjs";
import { cp932Repertoire, fontGaps, hex } from "./fonts.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "..", "..");
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const dist = path.resolve(option("--dist", path.join(root, "dist", "web")));
const mission = option("--mission", null);
const BRIEFING_TIMEOUT = 30000;
const VIEW = { width: 1400, height: 1100 };

const { results, check } = checkList();

// ---- the server -----------------------------------------------------------------------------
const work = fs.mkdtempSync(path.join(os.tmpdir(), "movrak-web-test-"));
const serverLog = path.join(work, "sent.log");
const url = await startServer(root, dist, serverLog);
function bytesSent() {
  if (!fs.existsSync(serverLog)) return 0;
  return fs.readFileSync(serverLog, "utf8").split("\n").filter(Boolean)
    .reduce((sum, line) => sum + Number(line.split(" ").pop()), 0);
}

// ---- the browser ----------------------------------------------------------------------------
const browser = await launchBrowser(path.join(work, "profile"), ["--autoplay-policy=user-gesture-required"]);
const probeSource = fs.readFileSync(path.join(here, "probe.js"), "utf8");

const consoleErrors = [];
async function openPage(setup) {
  const page = await browser.newPage();
  await page.setViewport(VIEW);
  page.on("console", (m) => {
    if (m.type() === "error") consoleErrors.push(m.text());
  });
  page.on("pageerror", (e) => consoleErrors.push(String(e.message || e)));
  await page.evaluateOnNewDocument(probeSource);
  if (setup) await page.evaluateOnNewDocument(setup);
  return page;
}

async function waitBriefing(page) {
  await page.waitForFunction(() => window.__movrakProbe && window.__movrakProbe.briefingAt !== null,
    { timeout: BRIEFING_TIMEOUT, polling: 50 });
  return page.evaluate(() => window.__movrakProbe.briefingAt);
}

async function canvasGeometry(page) {
  return page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { x: r.x, y: r.y, scale: r.width / c.width, width: c.width, height: c.height };
  });
}

// The menu bar as the player sees it: titles found by their text, items by what a click opens.
// The program may draw its 640-pixel-wide picture at a whole-number scale inside the canvas.
const unit = (geo) => geo.width / 640;
async function menuTitles(page, geo) {
  const k = unit(geo);
  return page.evaluate((w, h, gap) => window.__movrakProbe.runs(0, 0, w, h, true, gap), geo.width, Math.round(22 * k), Math.round(10 * k));
}
const look = (page) => page.evaluate(() => window.__movrakProbe.look());

async function clickAt(page, geo, x, y) {
  await page.mouse.click(geo.x + x * geo.scale, geo.y + y * geo.scale);
}
async function moveTo(page, geo, x, y) {
  await page.mouse.move(geo.x + x * geo.scale, geo.y + y * geo.scale);
}

// The rows of text in a box (menu items).
async function rowsIn(page, box) {
  return page.evaluate((b) => window.__movrakProbe.runs(b.x0, b.y0, b.x1 + 1, b.y1 + 1, false, 3), box);
}

// The difficulty submenu: the options title's item that opens three rows beside it. Returns the
// rows of the submenu (easy, normal, real) and which one is marked.
async function difficultyMenu(page, geo) {
  const titles = await menuTitles(page, geo);
  const k = unit(geo);
  for (const title of titles) {
    await page.evaluate(() => window.__movrakProbe.snapshot());
    await clickAt(page, geo, (title.start + title.end) / 2, 10 * k);
    await sleep(300);
    const box = await page.evaluate((x0, y0, w, h) => window.__movrakProbe.changedBox(x0, y0, w, h),
      Math.max(0, title.start - 20 * k), Math.round(22 * k), geo.width, geo.height);
    if (!box) continue;
    const rows = await rowsIn(page, box);
    for (const row of rows) {
      await page.evaluate(() => window.__movrakProbe.snapshot());
      await moveTo(page, geo, (box.x0 + box.x1) / 2, (row.start + row.end) / 2);
      await sleep(300);
      const sub = await page.evaluate((x0, y0, w, h) => window.__movrakProbe.changedBox(x0, y0, w, h),
        box.x1 + 2, Math.round(22 * k), geo.width, geo.height);
      if (!sub) continue;
      const subRows = await rowsIn(page, sub);
      if (subRows.length !== 3) continue;
      // The mark sits at the left of the marked item's row, before the texts (which line up).
      const inner = await rowsIn(page, { x0: sub.x0 + Math.round(4 * k), y0: sub.y0, x1: sub.x1 - Math.round(4 * k), y1: sub.y1 });
      if (inner.length !== 3) continue;
      const textStart = Math.max(...inner.map((r) => r.min));
      const marks = await page.evaluate((rs, x0, x1) => rs.map((r) => window.__movrakProbe.brightCount(x0, r.start, x1, r.end + 1, 300)),
        inner, sub.x0 + Math.round(4 * k), textStart);
      const most = Math.max(...marks);
      const marked = most > 0 && marks.filter((m) => m === most).length === 1 ? marks.indexOf(most) : -1;
      return { rows: subRows, box: sub, marked, marks };
    }
    await page.keyboard.press("Escape");
    await sleep(200);
  }
  return null;
}

async function readSettings(page) {
  return page.evaluate(() => {
    try {
      return new TextDecoder().decode(window.Module.FS.readFile("/save/movrak.ini"));
    } catch (e) {
      return "";
    }
  });
}


// Chooses FILE through the nth menu item of the game menu that asks for a file (0: the mission
// file, 1: the mission script). Every try opens the menu afresh.
async function chooseThroughGameMenu(page, geo, nth, file) {
  const titles = await menuTitles(page, geo);
  const k = unit(geo);
  const openGameMenu = async () => {
    await page.evaluate(() => window.__movrakProbe.snapshot());
    await clickAt(page, geo, (titles[0].start + titles[0].end) / 2, 10 * k);
    await sleep(300);
    const box = await page.evaluate((y0, w, h) => window.__movrakProbe.changedBox(0, y0, w, h), Math.round(22 * k), geo.width, geo.height);
    return box ? { box, rows: await rowsIn(page, box) } : null;
  };
  const first = await openGameMenu();
  if (!first) return false;
  await page.keyboard.press("Escape");
  await sleep(200);
  let found = 0;
  for (let i = 0; i < first.rows.length; i++) {
    const menu = await openGameMenu();
    if (!menu || i >= menu.rows.length) return false;
    const row = menu.rows[i];
    const chooser = page.waitForFileChooser({ timeout: 800 }).catch(() => null);
    await clickAt(page, geo, (menu.box.x0 + menu.box.x1) / 2, (row.start + row.end) / 2);
    const c = await chooser;
    if (c && found++ === nth) {
      await c.accept([path.resolve(file)]);
      return true;
    }
    if (c) await c.cancel();
    await page.keyboard.press("Escape");   // a menu left open by a disabled item
    await sleep(300);
  }
  return false;
}

// A second of silence as a WAV file (the player's music).
function silentWav(file) {
  const rate = 22050, samples = rate;
  const b = Buffer.alloc(44 + samples * 2);
  b.write("RIFF", 0); b.writeUInt32LE(36 + samples * 2, 4); b.write("WAVE", 8);
  b.write("fmt ", 12); b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22);
  b.writeUInt32LE(rate, 24); b.writeUInt32LE(rate * 2, 28); b.writeUInt16LE(2, 32); b.writeUInt16LE(16, 34);
  b.write("data", 36); b.writeUInt32LE(samples * 2, 40);
  fs.writeFileSync(file, b);
}

async function fileInPage(page, name) {
  return page.evaluate((n) => {
    try {
      return window.Module.FS.stat(n).size;
    } catch (e) {
      return -1;
    }
  }, name);
}

let failedHard = false;
try {
  // ---- first visit: loading, the briefing, sound, take-off, flying ---------------------------
  const page = await openPage();
  const started = Date.now();
  await page.goto(url);
  const briefingAt = await waitBriefing(page);
  const sentUntilBriefing = bytesSent();
  const first = await look(page);
  check("the briefing is drawn", first.colours > 16, first.colours + " colours");
  console.log("figure: bytes sent until the briefing: " + sentUntilBriefing + " (" + (sentUntilBriefing / 1048576).toFixed(2) + " MB)");
  const steps = await page.evaluate(() => {
    const at = (name) => (performance.getEntriesByName(name)[0] || {}).startTime;
    const arrived = (file) => (performance.getEntriesByType("resource").find((r) => r.name.endsWith("/" + file)) || {}).responseEnd;
    return { wasm: arrived("movrak.wasm"), data: arrived("movrak.data"), program: at("movrak:program"), main: at("movrak:main"),
      present: window.__movrakProbe.firstPresentAt };
  });
  const ms = (t) => (typeof t === "number" ? Math.round(t) + " ms" : "?");
  console.log("figure: navigation to briefing: " + Math.round(briefingAt) + " ms (wall " + (Date.now() - started) + " ms; " +
    "movrak.wasm arrived " + ms(steps.wasm) + ", compiled " + ms(steps.program) + ", movrak.data arrived " + ms(steps.data) +
    ", main() " + ms(steps.main) + ", first picture " + ms(steps.present) + ")");
  const geo = await canvasGeometry(page);
  check("the canvas is shown at a whole-number scale", Number.isInteger(geo.scale) && geo.scale >= 1, "scale " + geo.scale);
  const loadingHidden = await page.evaluate(() => document.getElementById("loading").hidden);
  check("the loading bar is gone once the game runs", loadingHidden);

  // A mission file may carry any character of CP932: the page's Gothic face has every one.
  const gothic = Buffer.from(await page.evaluate(() =>
    Array.from(window.Module.FS.readFile("/movrak/fonts/movrak-pgothic.ttf"))));
  const repertoire = cp932Repertoire();
  const gaps = fontGaps(new Uint8Array(gothic), repertoire);
  check("the page's Gothic face draws every character of CP932", repertoire.length > 7000 &&
    gaps.unmapped.length === 0 && gaps.empty.length === 0,
    repertoire.length + " characters; without a glyph " + gaps.unmapped.length + " " + gaps.unmapped.slice(0, 8).map(hex).join(" ") +
    "; empty " + gaps.empty.length + " " + gaps.empty.slice(0, 8).map(hex).join(" "));

  // The difficulty, chosen in the menu.
  const menu = await difficultyMenu(page, geo);
  check("the difficulty menu is found", menu !== null);
  if (menu) {
    const real = menu.rows[2];
    await clickAt(page, geo, (menu.box.x0 + menu.box.x1) / 2, (real.start + real.end) / 2);
    await sleep(300);
  }
  // Sound: the first key or click resumes the page's audio.
  const audio = await page.evaluate(() => {
    const a = window.Module && window.Module.SDL2 && window.Module.SDL2.audioContext;
    return a ? a.state : "none";
  });
  check("sound runs after the first click", audio === "running", audio);

  // Take-off with Enter, then frames advance with keys held.
  await page.focus("#canvas");
  const briefingLook = await look(page);
  await page.keyboard.press("Enter");
  await sleep(1500);
  await page.keyboard.down("ArrowLeft");
  await page.keyboard.down("ArrowUp");
  const views = [];
  for (let i = 0; i < 4; i++) {
    await sleep(400);
    views.push(await look(page));
  }
  await page.keyboard.up("ArrowLeft");
  await page.keyboard.up("ArrowUp");
  const changes = views.filter((v, i) => i > 0 && v.hash !== views[i - 1].hash).length;
  check("Enter takes off (the picture leaves the briefing)", views[0].hash !== briefingLook.hash);
  check("the mission's frames advance with keys held", changes === views.length - 1, changes + " of " + (views.length - 1) + " samples changed");

  // ---- a reload keeps the settings -------------------------------------------------------------
  await page.keyboard.press("Escape");   // abort the mission, back to the briefing
  await sleep(500);
  const settings = await readSettings(page);
  await page.reload();
  await waitBriefing(page);
  const geo2 = await canvasGeometry(page);
  const menu2 = await difficultyMenu(page, geo2);
  check("the difficulty chosen survives a reload", menu2 !== null && menu2.marked === 2,
    menu2 ? "marked row " + menu2.marked + " of " + JSON.stringify(menu2.marks) + " first " + JSON.stringify(menu.marks) : "menu not found");
  const settingsAfter = await readSettings(page);
  check("the settings file came back from IndexedDB", /DIFFICULTY=2/.test(settingsAfter) && settingsAfter === settings);
  await page.keyboard.press("Escape");
  await sleep(200);

  // ---- the player's files: a script compiled into a download, music kept for the next visit ----
  const downloads = path.join(work, "downloads");
  fs.mkdirSync(downloads);
  const cdp = await browser.target().createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  const script = path.join(work, "mine.msr");
  fs.copyFileSync(path.join(dist, "..", "..", "build", "game", "example.msr"), script);
  const scriptChosen = await chooseThroughGameMenu(page, geo2, 1, script);
  check("a mission script is chosen through the file picker", scriptChosen);
  let downloaded = false;
  for (let i = 0; i < 30 && !downloaded; i++) {
    await sleep(200);
    downloaded = fs.existsSync(path.join(downloads, "mine.mis"));
  }
  check("the compiled mission is offered as a download", downloaded &&
    fs.statSync(path.join(downloads, "mine.mis")).size === (await fileInPage(page, "/save/files/mine.mis")));
  await page.keyboard.press("Enter");   // the box that says the mission was made
  await sleep(300);

  const music = path.join(work, "tune.wav");
  silentWav(music);
  const musicChooser = page.waitForFileChooser({ timeout: 3000 }).catch(() => null);
  await clickAt(page, geo2, geo2.width * 0.2, geo2.height - 14 * unit(geo2));   // the music button, bottom left
  const mc = await musicChooser;
  if (mc) await mc.accept([music]);
  check("the music button opens the file picker", mc !== null);
  await sleep(1000);
  await page.reload();
  await waitBriefing(page);
  const kept = await readSettings(page);
  check("the music file is kept for the next visit", /BGM=\/save\/files\/tune\.wav/.test(kept) &&
    (await fileInPage(page, "/save/files/tune.wav")) === fs.statSync(music).size, kept.replace(/\r?\n/g, " "));

  // A file that is no mission: the game says so and goes on.
  const foreign = path.join(work, "foreign.mis");
  fs.writeFileSync(foreign, "no mission at all\n");
  const foreignChosen = await chooseThroughGameMenu(page, geo2, 0, foreign);
  await sleep(800);
  // The game shows its box; closing it ends the program, as on the desktop, and the page says so.
  await page.keyboard.press("Enter");
  await sleep(800);
  const ended = await page.evaluate(() => {
    const f = document.getElementById("failure");
    return f.hidden ? "" : f.textContent;
  });
  const errorLog = await page.evaluate(() => {
    try {
      return new TextDecoder("shift_jis").decode(window.Module.FS.readFile("/save/ERRORS.LOG"));
    } catch (e) {
      return "";
    }
  });
  check("a foreign mission file is refused: the box, then the page says the game ended",
    foreignChosen && /終了/.test(ended), ended);
  if (errorLog) console.log("note: ERRORS.LOG: " + errorLog.trim().split("\n").pop());
  await page.reload();
  await waitBriefing(page);

  // ---- the player's mission through the file picker: frame cost ------------------------------
  if (mission) {
    const chosen = await chooseThroughGameMenu(page, geo2, 0, mission);
    check("the mission file is chosen through the file picker", chosen);
    await sleep(1000);
    await page.focus("#canvas");
    await page.keyboard.press("Enter");
    await sleep(2000);
    await page.keyboard.down("ArrowLeft");
    // Timed as the mission starts (full screen where the browser allows it), then in the page.
    for (let round = 0; round < 2; round++) {
      await page.evaluate(() => window.__movrakProbe.startPasses());
      await sleep(round === 0 ? 10000 : 5000);
      const passes = await page.evaluate(() => window.__movrakProbe.stopPasses());
      const shown = await page.evaluate(() => {
        const c = document.getElementById("canvas");
        return { size: c.width + "x" + c.height, full: document.fullscreenElement !== null };
      });
      console.log("figure: " + path.basename(mission) + ": " + passes.count + " passes, " + passes.perSecond.toFixed(1) +
        " a second; a pass p50 " + passes.p50.toFixed(2) + " ms, p99 " + passes.p99.toFixed(2) + " ms, max " + passes.max.toFixed(2) +
        " ms (the canvas " + shown.size + (shown.full ? ", full screen" : ", in the page") + ")");
      if (round > 0 || !shown.full) break;
      await page.keyboard.down("Alt");
      await page.keyboard.press("Enter");
      await page.keyboard.up("Alt");
      await sleep(1500);
    }
    await page.keyboard.up("ArrowLeft");
  }
  await page.close();

  // ---- the first visit's language: the browser's first preferred one -------------------------
  for (const [languages, want] of [[["de-DE", "ja"], "Operation Movrak"], [["ja-JP", "en-US"], "モヴラク作戦"]]) {
    const p = await openPage("Object.defineProperty(navigator, 'languages', { get() { return " + JSON.stringify(languages) +
      "; } }); Object.defineProperty(navigator, 'language', { get() { return " + JSON.stringify(languages[0]) + "; } });");
    await p.goto(url);
    await waitBriefing(p);
    const title = await p.evaluate(() => document.title);
    check("a browser preferring " + languages.join(", ") + " gets the window title " + want, title.includes(want), title);
    await p.close();
  }

  // ---- browsers without IndexedDB or WebAssembly ---------------------------------------------
  const noStore = await openPage("Object.defineProperty(window, 'indexedDB', { get() { return undefined; } });");
  await noStore.goto(url);
  await waitBriefing(noStore);
  const notice = await noStore.evaluate(() => {
    const n = document.getElementById("notice");
    return n.hidden ? "" : n.textContent;
  });
  check("without storage the game plays on with a one-line notice", notice.length > 0, notice);
  await noStore.close();

  const noWasm = await openPage("delete window.WebAssembly;");
  await noWasm.goto(url);
  await sleep(500);
  const message = await noWasm.evaluate(() => {
    const f = document.getElementById("failure");
    return f.hidden ? "" : f.textContent;
  });
  check("without WebAssembly the page says so", /WebAssembly/.test(message), message);
  await noWasm.close();

  check("the console shows no error", consoleErrors.length === 0, consoleErrors.slice(0, 3).join(" | "));
} catch (e) {
  failedHard = true;
  console.log("FAIL " + (e && e.stack ? e.stack : e));
  if (consoleErrors.length) console.log("console errors: " + consoleErrors.slice(0, 5).join(" | "));
} finally {
  await browser.close().catch(() => {});
  stopAll();
  fs.rmSync(work, { recursive: true, force: true });
}

const passed = results.filter((r) => r.ok).length;
const failed = results.length - passed + (failedHard ? 1 : 0);
console.log(passed + " passed, " + failed + " failed");
process.exit(failed === 0 && passed > 0 ? 0 : 1);
