#!/usr/bin/env node
// The WebAssembly module against the native program, side by side in one
// run: for each of the bench's generated scripts (run_benchmarks.py's
// generators, same seed), the native program's time for `quorvex FILE` and
// `dd bs=64K` of the same file, the module's convert() in this Node process
// (the bytes already read: a page or a program holds them), and the page's
// time for the same file in Chromium (the conversion in its worker, and the
// whole file from choosing it to its row). Then the page's files, gzipped.
//
// The first conversion of a process runs partly before V8 has optimized the
// module's code; it is shown apart, and the best run counts.
// Targets: the module within 2x the native program per format; the page's
// files at most 400 KB gzipped in all. Exit status 2 when one is missed.
//
// Usage: node bench/web_bench.mjs [--size-mb 64] [--runs 3] [--clock cpu|wall] [--formats ssa,sub] [--no-page]
//   QUORVEX (default build/release/quorvex), QUORVEX_WEB_DIR (default build/web)
// Needs `cmake --workflow --preset web`, web/node_modules (npm ci in web/)
// and, for the page, Debian's chromium.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import zlib from "node:zlib";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);
const webDir = path.resolve(process.env.QUORVEX_WEB_DIR || path.join(root, "build/web"));
const native = path.resolve(process.env.QUORVEX || path.join(root, "build/release/quorvex"));

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const sizeMb = Number(option("--size-mb", "64"));
const runs = Number(option("--runs", "3"));
const kinds = option("--formats", "tts,tt,pjs,tim,pan,sb,zeg,scr,ssa,sub,sub-nostop").split(",");
const withPage = !args.includes("--no-page");
// "cpu": user + system time (of the child, or of this process during the
// call), which leaves out waits for a processor on a busy machine; "wall":
// elapsed time. The page's figures are elapsed time in either case.
const clock = option("--clock", "cpu");
const extensionOf = (kind) => kind.split("-")[0];

for (const need of [native, path.join(webDir, "quorvex.wasm")])
  if (!fs.existsSync(need)) throw new Error(`${need} is missing: build it (cmake --workflow --preset web, and the release preset)`);

const work = fs.mkdtempSync(path.join(os.tmpdir(), "quorvex-web-bench-"));
const ms = (t0) => Number(process.hrtime.bigint() - t0) / 1e6;

function best(times) {
  return Math.min(...times);
}

// The child's user + system time, as its parent's rusage gives it (the
// difference: a launcher that execs python may have had children before).
const childCpu = `
import resource, subprocess, sys
t = lambda u: u.ru_utime + u.ru_stime
before = t(resource.getrusage(resource.RUSAGE_CHILDREN))
r = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(r.returncode, (t(resource.getrusage(resource.RUSAGE_CHILDREN)) - before) * 1000)
`;

function timeProcess(cmd, argv) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    let status;
    if (clock === "cpu") {
      const [code, cpuMs] = execFileSync("python3", ["-c", childCpu, cmd, ...argv], { cwd: work, encoding: "utf8" }).trim().split(" ");
      status = Number(code);
      times.push(Number(cpuMs));
    } else {
      const t0 = process.hrtime.bigint();
      status = spawnSync(cmd, argv, { cwd: work, stdio: "ignore" }).status;
      times.push(ms(t0));
    }
    if (status !== 0 && status !== 1) throw new Error(`${cmd} ${argv.join(" ")}: status ${status}`);
  }
  return best(times);
}

function timeCall(f) {
  if (clock !== "cpu") {
    const t0 = process.hrtime.bigint();
    const r = f();
    return [r, ms(t0)];
  }
  const c0 = process.cpuUsage();
  const r = f();
  const c = process.cpuUsage(c0);
  return [r, (c.user + c.system) / 1000];
}

try {
  // The scripts, written by the bench's own generators.
  execFileSync("python3", ["-c", `
import sys
sys.path.insert(0, ${JSON.stringify(here)})
import run_benchmarks as b
size = ${sizeMb} << 20
for kind in sys.argv[2:]:
    data, cuts = b.generate(kind, [size], 20261220)
    open("%s/%s.%s" % (sys.argv[1], kind, kind.split("-")[0]), "wb").write(data[:cuts[size]])
`, work, ...kinds]);

  const qz = await import(pathToFileURL(path.join(webDir, "quorvex.js")).href);
  const rows = [];
  for (const kind of kinds) {
    const name = `${kind}.${extensionOf(kind)}`;
    const file = path.join(work, name);
    const bytes = new Uint8Array(fs.readFileSync(file));
    const nativeMs = timeProcess(native, [name]);
    const ddMs = timeProcess("dd", [`if=${name}`, "of=copy.out", "bs=64K", "status=none"]);
    const expected = fs.readFileSync(path.join(work, `${kind}.qz`));
    const times = [];
    let same = true;
    for (let i = 0; i < runs; i++) {
      const [r, t] = timeCall(() => qz.convert(bytes, extensionOf(kind)));
      times.push(t);
      same &&= Buffer.compare(Buffer.from(r.output.buffer, r.output.byteOffset, r.output.length), expected) === 0;
    }
    const moduleMs = best(times);
    rows.push({ kind, name, file, mb: bytes.length / 1048576, nativeMs, ddMs, moduleMs, firstMs: times[0], same });
    process.stderr.write(`  ${kind} done\n`);
  }

  if (withPage) {
    const browser = await import(pathToFileURL(path.join(root, "web/test/browser.mjs")).href);
    const server = await browser.serve(webDir);
    const chrome = await browser.launch();
    try {
      const { page } = await browser.openPage(chrome, server.origin);
      for (const row of rows) {
        let worker = Infinity, whole = Infinity;
        for (let i = 0; i < runs; i++) {
          await page.click("#clear");
          await page.setInputFiles("#files", row.file);
          const batch = await browser.settled(page, 600_000);
          worker = Math.min(worker, batch.entries[0].ms);
          whole = Math.min(whole, batch.batchMs);
        }
        row.pageMs = worker;
        row.pageWholeMs = whole;
      }
    } finally {
      await chrome.close();
      server.stop();
    }
  }

  const revision = (() => {
    try {
      return execFileSync("git", ["rev-parse", "--short", "HEAD"], { cwd: root, encoding: "utf8" }).trim();
    } catch {
      return "unknown";
    }
  })();
  console.log(`quorvex web bench, ${new Date().toISOString().slice(0, 10)}, commit ${revision}, best of ${runs} runs, ${clock === "cpu" ? "user + system time" : "elapsed time"} (the page's: elapsed), Node ${process.versions.node}`);
  console.log("format       MB   dd ms  native ms  module ms  module/native  (first run)  page worker ms  page whole ms  same bytes");
  let missed = 0;
  for (const r of rows) {
    const ratio = r.moduleMs / r.nativeMs;
    if (ratio > 2 || !r.same) missed++;
    console.log(
      `${r.kind.padEnd(10)} ${r.mb.toFixed(1).padStart(5)} ${r.ddMs.toFixed(0).padStart(7)} ${r.nativeMs.toFixed(0).padStart(10)} ` +
        `${r.moduleMs.toFixed(0).padStart(10)} ${(ratio.toFixed(2) + "x").padStart(14)} ${r.firstMs.toFixed(0).padStart(12)} ` +
        `${r.pageMs === undefined ? "-".padStart(15) : r.pageMs.toFixed(0).padStart(15)} ` +
        `${r.pageWholeMs === undefined ? "-".padStart(14) : r.pageWholeMs.toFixed(0).padStart(14)}  ${r.same ? "yes" : "NO"}`,
    );
  }

  // The page's files as a server would send them gzipped (the screenshots the tests leave are no part of it).
  let total = 0;
  const sizes = [];
  for (const f of fs.readdirSync(webDir).sort()) {
    if (f.endsWith(".png") || !fs.statSync(path.join(webDir, f)).isFile()) continue;
    const gz = zlib.gzipSync(fs.readFileSync(path.join(webDir, f)), { level: 9 }).length;
    total += gz;
    sizes.push(`${f} ${(gz / 1024).toFixed(1)}`);
  }
  console.log(`page files gzipped (KB): ${sizes.join(", ")}; in all ${(total / 1024).toFixed(1)} KB (target 400 KB)`);
  if (total > 400 * 1024) missed++;
  console.log(missed ? `${missed} target(s) missed` : "every target holds");
  process.exitCode = missed ? 2 : 0;
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
