// The package in Node: every example, end-to-end fixture and real script
// converts to the native program's bytes, CR LF off and on, with the
// program's warnings and reasons; failures leave the module fit for the next.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import { pathToFileURL } from "node:url";

import * as support from "./support.mjs";

support.requireBuild();
const qz = await import(pathToFileURL(path.join(support.webDir, "quorvex.js")).href);

function checkAgainstNative(script) {
  const name = path.basename(script.file);
  const bytes = new Uint8Array(fs.readFileSync(script.file));
  const expected = support.native(script.file);
  assert.ok(expected.output, `the program wrote no output for ${script.path}`);
  const lf = qz.convert(bytes, support.extensionOf(name));
  assert.ok(support.sameBytes(lf.output, expected.output), `LF: ${support.difference(lf.output, expected.output)}`);
  assert.deepEqual(support.stderrOf(name, lf), expected.stderr);
  assert.equal(lf.failed ? 1 : 0, expected.status);
  const withCrlf = qz.convert(bytes, support.extensionOf(name), { crlf: true });
  const want = expected.crlfOutput;
  assert.ok(support.sameBytes(withCrlf.output, want), `CR LF: ${support.difference(withCrlf.output, want)}`);
  assert.deepEqual(withCrlf.warnings, lf.warnings);
}

describe("the module converts as the program does", () => {
  for (const script of support.scripts({ real: false })) test(script.path, () => checkAgainstNative(script));
});

describe("the real scripts convert as the program does", () => {
  if (!support.hasRealScripts()) {
    test("real scripts", (t) => t.skip(support.noRealScripts));
    return;
  }
  for (const script of support.scripts().filter((s) => s.path.startsWith("real/")))
    test(script.path, () => checkAgainstNative(script));
});

describe("the package's interface", () => {
  test("the format table holds the ten extensions in the program's order", () => {
    assert.deepEqual(
      qz.formats.map((f) => f.extension),
      ["tts", "tt", "pjs", "tim", "pan", "sb", "zeg", "scr", "ssa", "sub"],
    );
    assert.equal(qz.formats.find((f) => f.extension === "ssa").description, "SubStation Alpha");
    assert.equal(qz.version, "2.6c");
  });

  test("extensions are taken with or without the dot, in any case", () => {
    const script = fs.readFileSync(path.join(support.source, "examples/talk.ssa"));
    const plain = qz.convert(script, "ssa").output;
    for (const extension of [".ssa", "SSA", ".Ssa"]) assert.deepEqual(qz.convert(script, extension).output, plain);
    assert.equal(qz.formatOf("show/EP1.SSA").extension, "ssa");
    assert.equal(qz.formatOf("notes.txt"), null);
    assert.equal(qz.formatOf("folder.ssa/readme"), null);
  });

  test("bytes may come as an ArrayBuffer or any view", () => {
    const script = new Uint8Array(fs.readFileSync(path.join(support.source, "examples/pilot.pjs")));
    const plain = qz.convert(script, "pjs").output;
    assert.deepEqual(qz.convert(script.buffer.slice(script.byteOffset, script.byteOffset + script.length), "pjs").output, plain);
    const padded = new Uint8Array(script.length + 8);
    padded.set(script, 4);
    assert.deepEqual(qz.convert(new DataView(padded.buffer, 4, script.length), "pjs").output, plain);
  });

  test("an unknown extension fails with the program's reason", () => {
    for (const extension of ["txt", "", "s\u00e9a", "ss a"]) {
      const r = qz.convert(new Uint8Array([65]), extension);
      assert.equal(r.status, qz.errors.extension);
      assert.equal(r.failed, true);
      assert.equal(r.reason, "unknown extension; known: .tts .tt .pjs .tim .pan .sb .zeg .scr .ssa .sub");
      assert.equal(r.output.length, 0);
    }
  });

  test("a failed file keeps its output and gives its reason and warning lines", () => {
    const script = new TextEncoder().encode("1,2,3 fine\nbroken line\n");
    const r = qz.convert(script, "tts");
    assert.ok(r.status > 0);
    assert.equal(r.reason, "not every line converted (see the warnings)");
    assert.ok(r.output.length > 0);
    assert.deepEqual(r.warnings.map((w) => w.line), [1]);
  });

  test("warnings give their line, their text and the count of further lines", () => {
    const lines = Array.from({ length: 6 }, (_, i) => `${i} 10 no quotes`).join("\n");
    const r = qz.convert(new TextEncoder().encode(lines), "pjs");
    assert.deepEqual(r.warnings.map((w) => [w.line, w.more]), [[1, 0], [2, 0], [3, 0], [0, 3]]);
    assert.equal(r.warnings[3].text, `3 more lines: ${r.warnings[0].text}`);
    assert.match(r.warnings[0].message, /^1: warning: /);
  });

  test("a conversion that runs out of memory fails alone, and the next one converts", () => {
    // A gigabyte of untimed lines, each kept as a comment ("x" becomes
    // "# x"): the input and its output twice its size do not fit the
    // module's 4 GB together.
    const big = new Uint8Array(1024 * 1024 * 1024).fill(10);
    for (let at = 0; at < big.length; at += 2) big[at] = 120;
    const r = qz.convert(big, "pjs");
    assert.equal(r.status, qz.errors.memory);
    assert.equal(r.reason, "not enough memory to convert it");
    assert.equal(r.output.length, 0);
    const script = fs.readFileSync(path.join(support.source, "examples/talk.ssa"));
    const again = qz.convert(script, "ssa");
    assert.equal(again.status, 0);
    assert.ok(support.sameBytes(again.output, support.native(path.join(support.source, "examples/talk.ssa")).output));
  });
});
