// What the browser tests share: their check list, the server on 127.0.0.1 and Debian's headless
// Chromium, both stopped again by process id when the test ends.
import { spawn } from "node:child_process";
import path from "node:path";
import puppeteer from "puppeteer-core";

export const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// check(name, ok, detail) prints one line; results holds what was checked.
export function checkList() {
  const results = [];
  const check = (name, ok, detail) => {
    results.push({ name, ok });
    console.log((ok ? "ok   " : "FAIL ") + name + (detail ? " (" + detail + ")" : ""));
  };
  return { results, check };
}

const started = [];
// Stops the server and the browser (also when the test ends without calling it).
export function stopAll() {
  while (started.length) {
    try {
      process.kill(started.pop(), "SIGTERM");
    } catch (e) {
      // already gone
    }
  }
}
process.on("exit", stopAll);

// scripts/web-serve.py on a free port; resolves to its address. log: where it notes what it sent.
export async function startServer(root, dist, log) {
  const serveArgs = [path.join(root, "scripts", "web-serve.py"), "--port", "0", "--dir", dist];
  if (log) serveArgs.push("--log", log);
  const server = spawn("python3", serveArgs, { stdio: ["ignore", "pipe", "inherit"] });
  started.push(server.pid);
  return new Promise((resolve, reject) => {
    let text = "";
    server.stdout.on("data", (d) => {
      text += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (m) resolve(m[0]);
    });
    server.on("exit", (code) => reject(new Error("web-serve.py ended (" + code + ")")));
    setTimeout(() => reject(new Error("web-serve.py did not start")), 10000);
  });
}

// Chromium with SwiftShader's WebGL and a profile of its own (a first visit: nothing cached,
// nothing stored).
export async function launchBrowser(profile, extraFlags = []) {
  const flags = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", ...extraFlags,
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding"];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");   // Chromium refuses root otherwise
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args: flags, userDataDir: profile });
  if (browser.process()) started.push(browser.process().pid);
  return browser;
}
