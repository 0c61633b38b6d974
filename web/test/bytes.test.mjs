// The module's own memchr, memcmp, memcpy, memmove and memset (web/bytes.cpp)
// against their plain definitions, over random bytes at every alignment and
// every length around the vector's 16 and the inline copy's 32, in the
// routines' own module (build/wasm/bytes-check.wasm, built beside the page).
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import * as support from "./support.mjs";

const file = path.resolve(process.env.QUORVEX_WASM_BUILD || path.join(support.source, "build/wasm"), "bytes-check.wasm");
if (!fs.existsSync(file)) throw new Error(`${file} is missing: build it (cmake --workflow --preset web)`);
const { instance } = await WebAssembly.instantiate(fs.readFileSync(file), {
  env: { emscripten_notify_memory_growth() {} },
  wasi_snapshot_preview1: { proc_exit: (code) => assert.fail(`exit ${code}`) },
});
const wasm = instance.exports;
wasm._initialize();

// A fixed seed, so that a failure comes back the same (xorshift32).
let seed = 0x2545f491;
const random = (n) => {
  seed ^= seed << 13;
  seed ^= seed >>> 17;
  seed ^= seed << 5;
  return (seed >>> 0) % n;
};

const lengths = [...Array(70).keys(), 95, 96, 97, 127, 128, 129, 255, 1000, 4099];
const room = 8192;
const base = wasm.malloc(3 * room) >>> 0;
const heap = () => new Uint8Array(wasm.memory.buffer);
// Bytes from a small alphabet, so that equal runs and matches are common.
const fill = (at, n, alphabet) => {
  const h = heap();
  for (let i = 0; i < n; i++) h[at + i] = random(alphabet);
};
const sign = (x) => Math.sign(x | 0);
const same = (a, b) => Buffer.from(a.buffer, a.byteOffset, a.length).equals(Buffer.from(b.buffer, b.byteOffset, b.length));

describe("the module's byte routines do what the plain ones do", () => {
  test("memchr finds the first byte equal to c within n, or none", () => {
    for (const n of lengths)
      for (let offset = 0; offset < 17; offset++)
        for (let round = 0; round < 4; round++) {
          const at = base + offset;
          fill(base, n + 48, round === 0 ? 256 : 4);
          const c = random(round === 3 ? 256 : 4) + (round === 2 ? 256 : 0); // c is taken as unsigned char
          const h = heap();
          let want = 0;
          for (let i = 0; i < n; i++)
            if (h[at + i] === (c & 255)) {
              want = at + i;
              break;
            }
          assert.equal(wasm.memchr(at, c, n) >>> 0, want, `n ${n}, offset ${offset}, c ${c}`);
        }
  });

  test("memcmp gives the sign of the first differing byte, as unsigned", () => {
    for (const n of lengths)
      for (let offset = 0; offset < 17; offset++)
        for (let round = 0; round < 4; round++) {
          const a = base + offset, b = base + room + random(17);
          fill(a, n, 256);
          const h = heap();
          h.copyWithin(b, a, a + n);
          if (round > 0 && n > 0) h[b + random(n)] = random(256); // one change (or none, by chance)
          if (round === 3 && n > 0) h[b + n - 1] ^= 0x80;
          let want = 0;
          for (let i = 0; i < n; i++)
            if (h[a + i] !== h[b + i]) {
              want = h[a + i] - h[b + i];
              break;
            }
          assert.equal(sign(wasm.memcmp(a, b, n)), Math.sign(want), `n ${n}, offset ${offset}, round ${round}`);
        }
  });

  test("memcpy and memset write exactly the n bytes at dst", () => {
    for (const n of lengths)
      for (let offset = 0; offset < 17; offset++) {
        const src = base + random(17), dst = base + room + offset;
        fill(base, 2 * room, 256);
        const want = heap().slice(base, base + 2 * room);
        want.copyWithin(dst - base, src - base, src - base + n);
        assert.equal(wasm.memcpy(dst, src, n) >>> 0, dst);
        assert.ok(same(heap().slice(base, base + 2 * room), want), `memcpy n ${n}, offset ${offset}`);
        const c = random(512);
        want.fill(c & 255, dst - base, dst - base + n);
        assert.equal(wasm.memset(dst, c, n) >>> 0, dst);
        assert.ok(same(heap().slice(base, base + 2 * room), want), `memset n ${n}, offset ${offset}`);
      }
  });

  test("memmove copies overlapping stretches as if through a buffer", () => {
    for (const n of lengths)
      for (const shift of [-33, -17, -16, -9, -8, -5, -4, -1, 0, 1, 3, 4, 7, 8, 15, 16, 31, 32, 40]) {
        const src = base + room, dst = src + shift;
        fill(base, 3 * room, 256);
        const want = heap().slice(base, base + 3 * room);
        want.copyWithin(dst - base, src - base, src - base + n); // copyWithin allows overlap
        assert.equal(wasm.memmove(dst, src, n) >>> 0, dst);
        assert.ok(same(heap().slice(base, base + 3 * room), want), `n ${n}, shift ${shift}`);
      }
  });
});
