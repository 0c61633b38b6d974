// Quorvex for JavaScript: the library's C interface compiled to WebAssembly
// (quorvex.wasm beside this file), for Node 20 and browsers alike. The module
// imports nothing from JavaScript but two notices, so this loader is all the
// glue there is.
//
//   import { convert, formats } from "quorvex";
//   const { output, status, reason, warnings } = convert(bytes, "ssa", { crlf: false });

const wasmUrl = new URL("./quorvex.wasm", import.meta.url);

// The library's error codes (below every reader status).
export const errors = Object.freeze({ argument: -65537, extension: -65538, memory: -65539 });

const QZ_CRLF = 1;
const MEMORY_REASON = "not enough memory to convert it";
const FAILED_REASON = "not every line converted (see the warnings)";
// A module's memory only grows: after a conversion that took more than
// this, a new instance gives the memory back.
const KEEP_BYTES = 256 * 1024 * 1024;

async function wasmBytes() {
  if (typeof process === "object" && process.versions && process.versions.node && wasmUrl.protocol === "file:") {
    const { readFile } = await import("node:fs/promises");
    return readFile(wasmUrl);
  }
  const response = await fetch(wasmUrl);
  if (!response.ok) throw new Error(`quorvex: ${wasmUrl}: ${response.status} ${response.statusText}`);
  return response.arrayBuffer();
}

class Exit extends Error {}

const imports = {
  env: { emscripten_notify_memory_growth() {} },
  // Only an abort of the C++ runtime comes here; the instance is replaced.
  wasi_snapshot_preview1: {
    proc_exit(code) {
      throw new Exit(`quorvex: the module stopped (code ${code})`);
    },
  },
};

const compiled = await WebAssembly.compile(await wasmBytes());

function started(instance) {
  instance.exports._initialize();
  return instance.exports;
}

// A browser's main thread allows only the asynchronous start, the first time.
let wasm = started(await WebAssembly.instantiate(compiled, imports));

function bytesAt(pointer, size) {
  return new Uint8Array(wasm.memory.buffer, pointer >>> 0, size);
}

const utf8 = new TextDecoder();

function textAt(pointer) {
  const start = pointer >>> 0;
  const heap = new Uint8Array(wasm.memory.buffer);
  let end = start;
  while (heap[end] !== 0) end++;
  return utf8.decode(heap.subarray(start, end));
}

function formatTable() {
  const table = [];
  const count = wasm.qz_format_count() >>> 0;
  for (let i = 0; i < count; i++)
    table.push(Object.freeze({ extension: textAt(wasm.qz_format_extension(i)), description: textAt(wasm.qz_format_description(i)) }));
  return Object.freeze(table);
}

/** The ten input formats: `{ extension, description }`, extension without its dot. */
export const formats = formatTable();

/** The version of the conversion, the program's ("2.6c"). */
export const version = textAt(wasm.qz_version());

const unknownExtensionReason = "unknown extension; known:" + formats.map((f) => " ." + f.extension).join("");

/** The format of a file name by its extension (case-blind), or null. */
export function formatOf(name) {
  const dot = name.lastIndexOf(".");
  if (dot < 0 || name.indexOf("/", dot) >= 0) return null;
  const extension = name.slice(dot + 1).toLowerCase();
  return formats.find((f) => f.extension === extension) || null;
}

function warningAt(result, i) {
  const more = wasm.qz_result_diagnostic_more(result, i) >>> 0;
  const what = textAt(wasm.qz_result_diagnostic_what(result, i));
  return {
    line: Number(wasm.qz_result_diagnostic_line(result, i)),
    text: more ? `${more} more lines: ${what}` : what,
    more,
    message: textAt(wasm.qz_result_diagnostic(result, i)),
  };
}

function failure(status, reason) {
  return { output: new Uint8Array(0), status, reason, failed: true, warnings: [] };
}

function convertIn(input, extension, flags) {
  // The module's addresses and sizes are 32 bits wide.
  if (input.length >= 0xffffffff) return failure(errors.memory, MEMORY_REASON);
  const cells = wasm.malloc(8) >>> 0;
  const name = wasm.malloc(extension.length + 1) >>> 0;
  const bytes = input.length ? wasm.malloc(input.length) >>> 0 : 0;
  let result = 0;
  try {
    if (!cells || !name || (input.length && !bytes)) return failure(errors.memory, MEMORY_REASON);
    const heap = new Uint8Array(wasm.memory.buffer);
    for (let i = 0; i < extension.length; i++) heap[name + i] = extension.charCodeAt(i);
    heap[name + extension.length] = 0;
    if (input.length) heap.set(input, bytes);
    const code = wasm.qz_convert(bytes, input.length, name, flags, cells);
    if (code !== 0) {
      if (code === errors.extension) return failure(code, unknownExtensionReason);
      if (code === errors.memory) return failure(code, MEMORY_REASON);
      return failure(code, textAt(wasm.qz_strerror(code)));
    }
    result = new DataView(wasm.memory.buffer).getUint32(cells, true);
    const at = wasm.qz_result_output(result, cells);
    const size = new DataView(wasm.memory.buffer).getUint32(cells, true);
    const output = bytesAt(at, size).slice();
    const status = wasm.qz_result_status(result);
    const warnings = [];
    const count = wasm.qz_result_diagnostic_count(result) >>> 0;
    for (let i = 0; i < count; i++) warnings.push(warningAt(result, i));
    return { output, status, reason: status > 0 ? FAILED_REASON : null, failed: status > 0, warnings };
  } finally {
    if (result) wasm.qz_result_free(result);
    if (bytes) wasm.free(bytes);
    wasm.free(name);
    wasm.free(cells);
  }
}

function renew() {
  try {
    wasm = started(new WebAssembly.Instance(compiled, imports));
    return true;
  } catch {
    return false; // a browser's main thread may refuse; the old instance stays
  }
}

/**
 * Converts a script held in memory, as the program converts the file.
 * @param {Uint8Array | ArrayBuffer | ArrayBufferView} bytes the script
 * @param {string} extension its format: "ssa", ".ssa" or "SSA"
 * @param {{ crlf?: boolean }} [options] crlf: CR LF line ends, as on Windows
 */
export function convert(bytes, extension, options = {}) {
  const input =
    bytes instanceof Uint8Array
      ? bytes
      : ArrayBuffer.isView(bytes)
        ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
        : new Uint8Array(bytes);
  // The library finds the format (case-blind, with or without the dot); a
  // name beyond ASCII is no extension of ours.
  const name = String(extension);
  if (!/^[\x21-\x7e]*$/.test(name)) return failure(errors.extension, unknownExtensionReason);
  let result;
  try {
    result = convertIn(input, name, options.crlf ? QZ_CRLF : 0);
  } catch (error) {
    // A trap or an abort leaves the instance in no state to go on with.
    renew();
    if (error instanceof RangeError) return failure(errors.memory, MEMORY_REASON);
    throw error;
  }
  if (wasm.memory.buffer.byteLength > KEEP_BYTES) renew();
  return result;
}
