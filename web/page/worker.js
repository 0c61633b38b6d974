// Converts the page's files one at a time, away from the page's own thread,
// so that the page answers while a large script converts.
import { convert } from "./quorvex.js";

self.onmessage = (event) => {
  const { id, bytes, extension, crlf } = event.data;
  const started = performance.now();
  let reply;
  try {
    const r = convert(new Uint8Array(bytes), extension, { crlf });
    reply = { id, output: r.output, status: r.status, reason: r.reason, failed: r.failed, warnings: r.warnings };
  } catch (error) {
    reply = { id, output: new Uint8Array(0), status: -1, reason: String(error && error.message ? error.message : error), failed: true, warnings: [] };
  }
  reply.ms = performance.now() - started;
  self.postMessage(reply, [reply.output.buffer]);
};
self.postMessage({ ready: true });
