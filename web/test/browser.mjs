// Debian's Chromium, driven by playwright-core, and the page served as the
// README serves it (python3 -m http.server on 127.0.0.1), for the page's tests
// and the bench.
import { spawn } from "node:child_process";
import fs from "node:fs";

import { webDir } from "./support.mjs";

export const chromiumPath = process.env.QUORVEX_CHROMIUM || "/usr/bin/chromium";

export function hasChromium() {
  return fs.existsSync(chromiumPath);
}

export async function launch() {
  const { chromium } = await import("playwright-core");
  const args = [
    "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  // Playwright gives each launch a fresh profile folder of its own.
  return chromium.launch({ executablePath: chromiumPath, headless: true, args });
}

/** Serves the page folder on 127.0.0.1 at a free port; resolves to { origin, stop }. */
export function serve(dir = webDir) {
  const server = spawn("python3", ["-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", dir, "0"], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  return new Promise((resolve, reject) => {
    let seen = "";
    server.stdout.on("data", (chunk) => {
      seen += chunk;
      const m = /port (\d+)/.exec(seen);
      if (m) resolve({ origin: `http://127.0.0.1:${m[1]}`, stop: () => server.kill() });
    });
    server.stderr.resume();
    server.on("exit", (code) => reject(new Error(`the server stopped (${code}): ${seen}`)));
  });
}

/**
 * A page of the served origin in a context of its own that lets no request
 * leave the origin: each is recorded, and one elsewhere is aborted.
 */
export async function openPage(browser, origin, viewport = { width: 1280, height: 900 }) {
  const context = await browser.newContext({ acceptDownloads: true, viewport });
  const requests = [];
  await context.route("**/*", (route) => {
    const url = route.request().url();
    requests.push(url);
    return url.startsWith(origin + "/") ? route.continue() : route.abort();
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(origin + "/");
  await page.waitForFunction(() => document.body.dataset.state === "idle" && typeof window.quorvexBatch === "function");
  return { page, context, requests, errors };
}

/** The batch once every file is converted. */
export async function settled(page, timeout = 240_000) {
  const until = Date.now() + timeout;
  for (;;) {
    if ((await page.evaluate(() => window.quorvexPending())) === 0) {
      const batch = await page.evaluate(() => window.quorvexBatch());
      if (!batch.busy && batch.entries.length && batch.entries.every((e) => !e.pending)) return batch;
    }
    if (Date.now() > until) throw new Error("the batch did not finish in time");
    await new Promise((r) => setTimeout(r, 50));
  }
}
