// The page in Debian's Chromium, served on 127.0.0.1: batches dropped as
// files and chosen as a folder convert to the native program's bytes, CR LF
// off and on; failures and warnings show; the .zip holds every output under
// its folder path; a 64 MB script converts while the page answers; no
// request leaves the origin.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { unzipSync } from "fflate";

import * as browser from "./browser.mjs";
import * as support from "./support.mjs";

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

const skip = browser.hasChromium() ? false : `no Chromium at ${browser.chromiumPath} (apt-get install chromium)`;

describe("the page", { skip }, () => {
  let server, chrome, work;
  const scripts = support.scripts();
  const expected = new Map(); // file -> { lf, crlf, output, status, stderr }

  before(async () => {
    support.requireBuild();
    for (const s of scripts) {
      const n = support.native(s.file);
      expected.set(s.file, { ...n, lf: sha256(n.output), crlf: sha256(n.crlfOutput) });
    }
    work = fs.mkdtempSync(path.join(os.tmpdir(), "quorvex-page-"));
    server = await browser.serve();
    chrome = await browser.launch();
  });

  after(async () => {
    if (chrome) await chrome.close();
    if (server) server.stop();
    if (work) fs.rmSync(work, { recursive: true, force: true });
  });

  // Each entry of the batch against the native program's conversion of its script.
  function checkBatch(batch, files, crlf) {
    assert.equal(batch.entries.length, files.length);
    batch.entries.forEach((entry, i) => {
      const want = expected.get(files[i]);
      const name = path.basename(files[i]);
      assert.equal(entry.crlf, crlf, entry.path);
      assert.equal(entry.sha256, crlf ? want.crlf : want.lf, `${entry.path}: output bytes, CR LF ${crlf ? "on" : "off"}`);
      assert.deepEqual(support.stderrOf(name, entry), want.stderr, entry.path);
      assert.equal(entry.failed ? 1 : 0, want.status, entry.path);
    });
  }

  async function toggleCrlf(page) {
    await page.getByLabel("CR LF line ends").click();
    return browser.settled(page);
  }

  test("files dropped on the page convert as the program converts them, CR LF off and on", async () => {
    const { page, requests, errors } = await browser.openPage(chrome, server.origin);
    const files = scripts.map((s) => s.file);
    await page.evaluate((list) => {
      const dt = new DataTransfer();
      for (const f of list) dt.items.add(new File([Uint8Array.from(atob(f.bytes), (c) => c.charCodeAt(0))], f.name));
      document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, files.map((f) => ({ name: path.basename(f), bytes: fs.readFileSync(f).toString("base64") })));
    checkBatch(await browser.settled(page), files, false);
    checkBatch(await toggleCrlf(page), files, true);
    assert.deepEqual(errors, []);
    assert.ok(requests.every((u) => u.startsWith(server.origin + "/")), requests.join(" "));
  });

  test("folders dropped on the page convert under their paths", async () => {
    const { page, errors } = await browser.openPage(chrome, server.origin);
    const list = scripts.map((s) => ({ path: "batch/" + s.path, bytes: fs.readFileSync(s.file).toString("base64") }));
    // A drop of one folder as the browser gives it: directory entries read a
    // batch at a time (Chromium gives at most 100 a call).
    await page.evaluate((list) => {
      const dir = (name) => ({ name, isFile: false, isDirectory: true, children: new Map() });
      const top = dir("batch");
      for (const f of list) {
        const parts = f.path.split("/").slice(1);
        let at = top;
        for (const p of parts.slice(0, -1)) {
          if (!at.children.has(p)) at.children.set(p, dir(p));
          at = at.children.get(p);
        }
        const file = new File([Uint8Array.from(atob(f.bytes), (c) => c.charCodeAt(0))], parts.at(-1));
        at.children.set(file.name, { name: file.name, isFile: true, isDirectory: false, file: (ok) => setTimeout(() => ok(file)) });
      }
      const withReaders = (entry) => {
        if (entry.isDirectory) {
          const children = [...entry.children.values()].map(withReaders);
          entry.createReader = () => {
            let next = 0;
            return {
              readEntries: (ok) =>
                setTimeout(() => {
                  ok(children.slice(next, next + 100));
                  next += 100;
                }),
            };
          };
        }
        return entry;
      };
      const event = new DragEvent("drop", { bubbles: true, cancelable: true });
      const item = { kind: "file", webkitGetAsEntry: () => withReaders(top) };
      Object.defineProperty(event, "dataTransfer", { value: { items: [item], files: [] } });
      document.getElementById("drop").dispatchEvent(event);
    }, list);
    const batch = await browser.settled(page);
    const byPath = new Map(scripts.map((s) => ["batch/" + s.path, s.file]));
    assert.deepEqual(batch.entries.map((e) => e.path).sort(), [...byPath.keys()].sort());
    checkBatch(batch, batch.entries.map((e) => byPath.get(e.path)), false);
    assert.deepEqual(errors, []);
  });

  test("text shows in the code page chosen, while the output stays the program's bytes", async () => {
    const { page } = await browser.openPage(chrome, server.origin);
    const file = path.join(work, "caf\u00e9.pjs");
    fs.writeFileSync(file, Buffer.from('10,20,"caf\xe9 cr\xe8me"\n', "latin1"));
    const want = sha256(support.native(file).output);
    await page.setInputFiles("#files", file);
    let batch = await browser.settled(page);
    await page.getByRole("button", { name: "caf\u00e9.pjs" }).click();
    await page.locator("#input .tx", { hasText: "caf\u00e9 cr\u00e8me" }).waitFor();
    await page.locator("#output .tx", { hasText: "caf\u00e9 cr\u00e8me" }).waitFor();
    await page.locator("#codepage").selectOption("utf-8");
    await page.locator("#input .tx", { hasText: "caf\ufffd cr\ufffdme" }).waitFor();
    batch = await browser.settled(page);
    assert.equal(batch.entries[0].sha256, want);
  });

  test("a file chosen before the worker's module has started converts once it has", async () => {
    // The worker's fetch of the module is held until the page has posted the
    // file to the worker, or for two seconds should it not: a page that posts
    // before the worker listens loses the file and its batch never settles.
    // The page's own fetch of the module comes first: the page makes the
    // worker only once its own copy of the module has started.
    let posted;
    const postedNow = new Promise((resolve) => (posted = resolve));
    let fetches = 0;
    const { page, errors } = await browser.openPage(chrome, server.origin, undefined, async (context) => {
      await context.exposeFunction("quorvexPosted", () => posted());
      await context.addInitScript(() => {
        const post = Worker.prototype.postMessage;
        Worker.prototype.postMessage = function (...args) {
          window.quorvexPosted();
          return post.apply(this, args);
        };
      });
      await context.route("**/quorvex.wasm", async (route) => {
        if (++fetches === 2) await Promise.race([postedNow, new Promise((r) => setTimeout(r, 2000))]);
        return route.fallback();
      });
    });
    const file = path.join(support.source, "examples/pilot.pjs");
    await page.setInputFiles("#files", file);
    const batch = await browser.settled(page);
    assert.equal(fetches, 2);
    assert.equal(batch.entries[0].sha256, expected.get(file).lf);
    assert.deepEqual(errors, []);
  });

  test("a converter that cannot start says so, and the progress does not draw over it", async () => {
    let fetches = 0;
    const { page } = await browser.openPage(chrome, server.origin, undefined, async (context) => {
      await context.route("**/quorvex.wasm", (route) => (++fetches === 2 ? route.abort() : route.fallback()));
    });
    await page.setInputFiles("#files", path.join(support.source, "examples/pilot.pjs"));
    const text = page.locator("#progress-text");
    await text.filter({ hasText: "The converter could not start" }).waitFor();
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.match(await text.textContent(), /^The converter could not start/);
    assert.equal(await page.locator("#progress-box").isVisible(), true);
  });

  test("a folder chosen with its button converts under its paths, and the .zip holds every output", async () => {
    // The scripts under their folders, and a file of no format beside them.
    const root = path.join(work, "batch");
    for (const s of scripts) {
      fs.mkdirSync(path.dirname(path.join(root, s.path)), { recursive: true });
      fs.copyFileSync(s.file, path.join(root, s.path));
    }
    fs.writeFileSync(path.join(root, "examples", "notes.txt"), "not a script\n");
    const { page, requests, errors } = await browser.openPage(chrome, server.origin);
    await page.setInputFiles("#folder", root);
    let batch = await browser.settled(page);
    assert.deepEqual(batch.passed, ["batch/examples/notes.txt"]);
    await page.getByText("batch/examples/notes.txt").waitFor();
    const byPath = new Map(scripts.map((s) => ["batch/" + s.path, s.file]));
    const files = batch.entries.map((e) => byPath.get(e.path));
    assert.ok(files.every(Boolean), "every entry is one of the scripts, under its folder path");
    assert.equal(files.length, scripts.length);

    for (const crlf of [false, true]) {
      if (crlf) batch = await toggleCrlf(page);
      checkBatch(batch, files, crlf);
      const download = page.waitForEvent("download");
      await page.getByRole("button", { name: "Download all as .zip" }).click();
      const zipPath = path.join(work, `all-${crlf}.zip`);
      await (await download).saveAs(zipPath);
      const zip = unzipSync(new Uint8Array(fs.readFileSync(zipPath)));
      // Outputs of one name in one folder: the later file wins, as in one run.
      const want = new Map();
      batch.entries.forEach((e, i) => {
        const n = expected.get(files[i]);
        want.set(e.path.replace(/\.[^./]*$/, "") + ".qz", crlf ? n.crlfOutput : n.output);
      });
      assert.deepEqual(Object.keys(zip).sort(), [...want.keys()].sort());
      for (const [name, bytes] of want) assert.ok(support.sameBytes(zip[name], bytes), `${name} in the .zip, CR LF ${crlf}`);
    }
    assert.deepEqual(errors, []);
    assert.ok(requests.every((u) => u.startsWith(server.origin + "/")), requests.join(" "));
  });

  test("a failed file shows its reason, a warned file its warnings, and a warning brings its line into view", async () => {
    const { page } = await browser.openPage(chrome, server.origin);
    const failing = path.join(support.source, "tests/e2e/tts/cut_widths/in/scene.tts");
    const warned = path.join(support.source, "tests/e2e/pjs/many_unquoted/in/many.pjs");
    const examples = scripts.filter((x) => x.path.startsWith("examples/")).map((x) => x.file);
    await page.setInputFiles("#files", [...examples, failing, warned]);
    const batch = await browser.settled(page);
    const warnedCount = batch.entries.filter((e) => e.warnings.length).length;

    await page.locator("#filter").selectOption("failed");
    assert.equal(await page.locator("tbody tr").count(), 1);
    await page.getByRole("button", { name: "scene.tts" }).click();
    await page.locator('#view[data-path="scene.tts"]').waitFor();
    await page.locator("#view-outcome", { hasText: "failed: not every line converted (see the warnings)" }).waitFor();
    const failedLines = expected.get(failing).stderr.filter((l) => /^scene\.tts:\d+:/.test(l)).map((l) => Number(l.split(":")[1]));
    assert.ok(failedLines.length > 0);
    for (const n of failedLines) await page.getByRole("button", { name: new RegExp(`^line ${n}: `) }).waitFor();

    await page.locator("#filter").selectOption("warned");
    assert.equal(await page.locator("tbody tr").count(), warnedCount);
    await page.getByRole("button", { name: "many.pjs" }).click();
    await page.locator('#view[data-path="many.pjs"]').waitFor();
    const warnings = expected.get(warned).stderr;
    assert.ok(warnings.length > 1);
    for (const l of warnings) {
      const m = /^many\.pjs:(\d+): warning: (.*)$/.exec(l);
      if (m) await page.getByRole("button", { name: `line ${m[1]}: ${m[2]}` }).waitFor();
      else await page.locator("#warnings li", { hasText: l.replace(/^many\.pjs: warning: /, "") }).waitFor();
    }
    const last = Number(/^many\.pjs:(\d+):/.exec(warnings.filter((l) => /^many\.pjs:\d+:/.test(l)).at(-1))[1]);
    await page.getByRole("button", { name: new RegExp(`^line ${last}: `) }).click();
    const hit = page.locator(`#input .ln.hit[data-line="${last}"]`);
    await hit.waitFor();
    const inView = await hit.evaluate((line) => {
      const pane = line.closest(".code").getBoundingClientRect();
      const box = line.getBoundingClientRect();
      return box.top >= pane.top && box.bottom <= pane.bottom;
    });
    assert.ok(inView, `input line ${last} is in view`);
    await page.locator("#filter").selectOption("all");
    // Sorted by outcome: failed first, then those with warnings, then the rest.
    await page.getByRole("button", { name: "Outcome" }).click();
    const outcomes = await page.locator("tbody td:nth-child(3)").allTextContents();
    assert.match(outcomes[0], /^failed/);
    assert.deepEqual(outcomes.slice(1, warnedCount).map((o) => /warning/.test(o)), Array(warnedCount - 1).fill(true));
    assert.ok(outcomes.slice(warnedCount).every((o) => o === "converted"));
    await page.locator("th button[data-key=path]").click();
    await page.getByRole("button", { name: "many.pjs" }).click();
    await page.locator('#view[data-path="many.pjs"]').waitFor();
    const download = page.waitForEvent("download");
    await page.getByRole("button", { name: "Download .qz" }).click();
    const saved = path.join(work, "one.qz");
    await (await download).saveAs(saved);
    assert.equal((await download).suggestedFilename(), "many.qz");
    assert.ok(support.sameBytes(new Uint8Array(fs.readFileSync(saved)), expected.get(warned).output));
    await page.getByRole("button", { name: /^line 2: / }).click();
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: path.join(support.webDir, "browser.png"), fullPage: true });
  });

  test("every control has a label, and the page fits a phone-sized window", async () => {
    const { page } = await browser.openPage(chrome, server.origin, { width: 390, height: 844 });
    // The keyboard reaches the controls in order, and opens a file of the table.
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "choose-files");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "choose-folder");
    await page.setInputFiles("#folder", path.join(support.source, "examples"));
    await browser.settled(page);
    await page.getByRole("button", { name: "examples/talk.ssa" }).focus();
    await page.keyboard.press("Enter");
    await page.locator("#view-title", { hasText: "examples/talk.ssa" }).waitFor();
    const unlabelled = await page.evaluate(() =>
      [...document.querySelectorAll("button, input, select")]
        .filter((el) => !(el.getAttribute("aria-label") || (el.labels && el.labels.length) || el.textContent.trim()))
        .map((el) => el.outerHTML),
    );
    assert.deepEqual(unlabelled, []);
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= 390, `the page is ${width} px wide in a 390 px window`);
    await page.screenshot({ path: path.join(support.webDir, "browser-phone.png"), fullPage: true });
  });

  test("a batch of a thousand files converts, shown 200 rows at a time", async () => {
    const dir = path.join(work, "thousand");
    fs.mkdirSync(dir);
    const example = path.join(support.source, "examples/pilot.pjs");
    for (let i = 1; i <= 1000; i++) fs.copyFileSync(example, path.join(dir, `ep${i}.pjs`));
    const { page } = await browser.openPage(chrome, server.origin);
    await page.setInputFiles("#folder", dir);
    const batch = await browser.settled(page);
    const want = sha256(expected.get(example).output);
    assert.equal(batch.entries.length, 1000);
    assert.ok(batch.entries.every((e) => e.sha256 === want));
    await page.getByRole("button", { name: "Show 200 more (800 not shown)" }).waitFor();
    assert.equal(await page.locator("td.path").count(), 200);
    // By number within the names: ep1, ep2, ... ep10.
    assert.deepEqual((await page.locator("td.path").allTextContents()).slice(0, 10), Array.from({ length: 10 }, (_, i) => `thousand/ep${i + 1}.pjs`));
    await page.getByRole("button", { name: /^Show 200 more/ }).click();
    assert.equal(await page.locator("td.path").count(), 400);
  });

  test("a 64 MB script converts to the program's bytes while the page answers a click", async () => {
    const big = path.join(work, "big.ssa");
    execFileSync("python3", ["-c", generator, big], { cwd: support.source });
    const want = support.native(big);
    const { page, requests } = await browser.openPage(chrome, server.origin);
    await page.setInputFiles("#files", big);
    // A click on a column heading sorts at once while the worker converts.
    // Should a fast machine finish first, CR LF off and on converts again.
    const answered = [];
    for (let attempt = 0; attempt < 4; attempt++) {
      if (attempt) {
        await browser.settled(page);
        await page.getByLabel("CR LF line ends").click();
      }
      await page.waitForFunction(() => document.body.dataset.state === "busy");
      const before = await page.evaluate(() => document.querySelector("th:nth-child(4)").getAttribute("aria-sort"));
      await page.getByRole("button", { name: "Input" }).click({ timeout: 2000 });
      const state = await page.evaluate(async () => ({
        sort: document.querySelector("th:nth-child(4)").getAttribute("aria-sort"),
        busy: (await window.quorvexBatch()).busy,
      }));
      answered.push({ before, ...state });
      if (state.busy) break;
    }
    const last = answered.at(-1);
    assert.ok(last.busy && last.sort !== last.before && last.sort, JSON.stringify(answered));
    if ((answered.length - 1) % 2) await page.getByLabel("CR LF line ends").click(); // back to LF
    const batch = await browser.settled(page);
    assert.equal(batch.entries[0].sha256, sha256(want.output));
    assert.ok(requests.every((u) => u.startsWith(server.origin + "/")));
  });
});

// The bench's SubStation Alpha script of 64 MB, from its generator.
const generator = `
import sys
sys.path.insert(0, "bench")
import run_benchmarks as b
size = 64 << 20
data, cuts = b.generate("ssa", [size], 20261220)
open(sys.argv[1], "wb").write(data[:cuts[size]])
`;
