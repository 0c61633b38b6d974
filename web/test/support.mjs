// What the module's and the page's tests share: where the build and the
// native program are, the scripts to convert, and the native program's
// conversion of each, to compare bytes with.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
/** The page and the module, as `cmake --workflow --preset web` builds them. */
export const webDir = path.resolve(process.env.QUORVEX_WEB_DIR || path.join(source, "build/web"));
/** The native program, as the release preset builds it. */
export const nativeProgram = path.resolve(process.env.QUORVEX || path.join(source, "build/release/quorvex"));
/** The real scripts beside the source tree, when they are there. */
export const realDir = path.resolve(process.env.QUORVEX_REAL_SCRIPTS || path.join(source, "../shared/corpus/real"));

const extensions = new Set(["tts", "tt", "pjs", "tim", "pan", "sb", "zeg", "scr", "ssa", "sub"]);

export function extensionOf(name) {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1);
}

export function isScript(name) {
  return extensions.has(extensionOf(name).toLowerCase());
}

function walk(dir) {
  const found = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) found.push(...walk(full));
    else found.push(full);
  }
  return found;
}

/**
 * The scripts: every example, every end-to-end fixture input (tests/e2e/**\/in/**)
 * and the real scripts when present. `path` is the file's path relative to its
 * group's folder, under a folder named for the group, as dropping the folders
 * would give it.
 */
export function scripts({ real = true } = {}) {
  const list = [];
  for (const file of walk(path.join(source, "examples"))) {
    if (isScript(file)) list.push({ file, path: "examples/" + path.relative(path.join(source, "examples"), file) });
  }
  const e2e = path.join(source, "tests/e2e");
  for (const file of walk(e2e)) {
    const rel = path.relative(e2e, file).split(path.sep);
    if (rel.length >= 4 && rel[2] === "in" && isScript(file)) list.push({ file, path: "e2e/" + rel.join("/") });
  }
  if (real && hasRealScripts()) {
    for (const file of walk(realDir)) if (isScript(file)) list.push({ file, path: "real/" + path.basename(file) });
  }
  return list;
}

export function hasRealScripts() {
  return fs.existsSync(realDir) && fs.readdirSync(realDir).some((n) => n.endsWith(".ssa"));
}

export const noRealScripts = `no real scripts in ${realDir} (set QUORVEX_REAL_SCRIPTS to their folder)`;

export function requireBuild() {
  if (!fs.existsSync(path.join(webDir, "quorvex.wasm")))
    throw new Error(`no module in ${webDir}: build it with cmake --workflow --preset web`);
  if (!fs.existsSync(nativeProgram))
    throw new Error(`no program at ${nativeProgram}: build it with cmake --preset release && cmake --build build/release`);
}

/**
 * The native program's conversion of one script, run on a copy in a folder
 * of its own: the .qz bytes (or null), the bytes with --crlf (`crlfOutput`),
 * its exit status, and its standard error less the batch's summary line.
 */
export function native(file) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quorvex-web-"));
  try {
    const name = path.basename(file);
    fs.copyFileSync(file, path.join(dir, name));
    // "--" keeps a name such as "-v.pjs" a file; a name that begins with its
    // "." ("tree/.ssa", as a folder gives it) needs a folder before it to
    // have an extension, which its lines then name without.
    const arg = name.startsWith(".") ? "./" + name : name;
    const qz = path.join(dir, name.slice(0, name.lastIndexOf(".")) + ".qz");
    const convert = (options) => {
      fs.rmSync(qz, { force: true });
      const run = spawnSync(nativeProgram, [...options, "--", arg], { cwd: dir, encoding: "buffer" });
      return { run, output: fs.existsSync(qz) ? new Uint8Array(fs.readFileSync(qz)) : null };
    };
    const crlfOutput = convert(["--crlf"]).output;
    const { run, output } = convert([]);
    const stderr = run.stderr
      .toString("utf8")
      .split("\n")
      .filter((l) => l && !/^quorvex: \d+ files?: /.test(l))
      .map((l) => (l.startsWith(arg) ? name + l.slice(arg.length) : l.replace(`quorvex: ${arg}:`, `quorvex: ${name}:`)));
    return { output, crlfOutput, status: run.status, stderr };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

/** The standard error lines the program writes for a result of the module (summary left out). */
export function stderrOf(name, result) {
  const lines = result.warnings.map((w) => `${name}:${w.line ? "" : " "}${w.message}`);
  if (result.reason) lines.push(`quorvex: ${name}: ${result.reason}`);
  return lines;
}

export function sameBytes(a, b) {
  return a.length === b.length && Buffer.compare(Buffer.from(a.buffer, a.byteOffset, a.length), Buffer.from(b.buffer, b.byteOffset, b.length)) === 0;
}

/** The first differing byte's offset and a few bytes around it, for a failure message. */
export function difference(a, b) {
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) i++;
  const show = (x) => JSON.stringify(Buffer.from(x.subarray(Math.max(0, i - 20), i + 20)).toString("latin1"));
  return `sizes ${a.length} and ${b.length}, first difference at byte ${i}: ${show(a)} vs ${show(b)}`;
}

export function gitRevision() {
  try {
    return execFileSync("git", ["rev-parse", "--short", "HEAD"], { cwd: source, encoding: "utf8" }).trim();
  } catch {
    return "unknown";
  }
}
