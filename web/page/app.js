// The page: files in, through the worker, into the table; a file beside its
// conversion; downloads. It holds no conversion of its own: the worker runs
// the module.
import { formatOf, formats, version } from "./quorvex.js";

const $ = (id) => document.getElementById(id);

// Shown in lines of this many around the line asked for, so that a script of
// millions of lines stays a page of thousands of elements.
const WINDOW_LINES = 2000;
// The table shows this many rows at first, and as many more at each "Show
// more": a batch of thousands of files stays a page that lays out quickly.
const PAGE_ROWS = 200;

const CODE_PAGES = [
  "windows-1252", "utf-8", "utf-16le", "utf-16be", "iso-8859-1", "iso-8859-2", "iso-8859-3", "iso-8859-4",
  "iso-8859-5", "iso-8859-6", "iso-8859-7", "iso-8859-8", "iso-8859-10", "iso-8859-13", "iso-8859-14",
  "iso-8859-15", "iso-8859-16", "windows-1250", "windows-1251", "windows-1253", "windows-1254", "windows-1255",
  "windows-1256", "windows-1257", "windows-1258", "windows-874", "ibm866", "koi8-r", "koi8-u", "macintosh",
  "x-mac-cyrillic", "shift_jis", "euc-jp", "iso-2022-jp", "gbk", "gb18030", "big5", "euc-kr",
];

const state = {
  entries: [], // { id, path, format, file, size, result, pending }
  passed: [],
  sort: { key: "path", dir: 1 },
  shown: PAGE_ROWS,
  filter: "all",
  selected: null,
  crlf: false,
  nextId: 1,
  byId: new Map(),
  flight: new Map(), // id -> size of the files read or in the worker
  flightBytes: 0,
  batchStart: 0,
  batchMs: 0,
};

const worker = new Worker(new URL("./worker.js", import.meta.url), { type: "module" });
// Kept, and shown in place of the progress, which would otherwise draw over it.
let workerFault = "";
worker.onerror = (event) => {
  workerFault = `The converter could not start: ${event.message || "see the console"}`;
  renderProgress();
};
// The worker sets its handler only once its module has started (the loader
// awaits the module's compile), and a file posted before then finds no
// handler and is lost: the batch would wait for it for ever. So nothing goes
// to the worker before it says it is ready.
let workerReady = false;
worker.onmessage = (event) => {
  if (event.data.ready) {
    workerReady = true;
    pump();
    return;
  }
  finished(event.data);
};

// --- Adding files -------------------------------------------------------

function addFiles(items) {
  let added = 0;
  for (const { file, path } of items) {
    const format = formatOf(path);
    if (!format) {
      state.passed.push(path);
      continue;
    }
    const entry = { id: state.nextId++, path, format, file, size: file.size, result: null, pending: true };
    state.entries.push(entry);
    state.byId.set(entry.id, entry);
    added++;
  }
  if (added && !state.batchStart) state.batchStart = performance.now();
  $("batch").hidden = false;
  renderPassed();
  scheduleTable();
  pump();
}

function pathOf(file) {
  return file.webkitRelativePath || file.name;
}

async function entryFiles(entry, prefix, out) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    out.push({ file, path: prefix + entry.name });
  } else if (entry.isDirectory) {
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (!batch.length) break;
      for (const child of batch) await entryFiles(child, prefix + entry.name + "/", out);
    }
  }
}

async function droppedFiles(dataTransfer) {
  const entries = [...dataTransfer.items].map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
  if (entries.length && entries.every(Boolean)) {
    const out = [];
    for (const entry of entries) await entryFiles(entry, "", out);
    return out;
  }
  return [...dataTransfer.files].map((file) => ({ file, path: pathOf(file) }));
}

const drop = $("drop");
for (const type of ["dragenter", "dragover"])
  document.addEventListener(type, (e) => {
    e.preventDefault();
    drop.classList.add("over");
  });
document.addEventListener("dragleave", (e) => {
  if (!e.relatedTarget) drop.classList.remove("over");
});
document.addEventListener("drop", async (e) => {
  e.preventDefault();
  drop.classList.remove("over");
  addFiles(await droppedFiles(e.dataTransfer));
});

$("choose-files").onclick = () => $("files").click();
$("choose-folder").onclick = () => $("folder").click();
for (const id of ["files", "folder"])
  $(id).onchange = (e) => {
    addFiles([...e.target.files].map((file) => ({ file, path: pathOf(file) })));
    e.target.value = "";
  };

// --- Converting -----------------------------------------------------------

// A few files are read ahead and queued in the worker, so that reading the
// next one overlaps converting this one; a large file goes alone.
const AHEAD_FILES = 4;
const AHEAD_BYTES = 64 * 1024 * 1024;

// Files in the worker, or waiting for it to start.
function busy() {
  return state.flight.size > 0 || (!workerReady && state.entries.some((e) => e.pending));
}

function pump() {
  renderProgress();
  while (workerReady && state.flight.size < AHEAD_FILES) {
    const entry = state.entries.find((e) => e.pending && !state.flight.has(e.id));
    if (!entry) break;
    if (state.flight.size && state.flightBytes + entry.size > AHEAD_BYTES) break;
    send(entry);
  }
  if (busy()) {
    document.body.dataset.state = "busy";
    return;
  }
  if (state.batchStart) state.batchMs = performance.now() - state.batchStart;
  state.batchStart = 0;
  renderProgress();
  document.body.dataset.state = "idle";
}

async function send(entry) {
  state.flight.set(entry.id, entry.size);
  state.flightBytes += entry.size;
  entry.crlf = state.crlf;
  let bytes;
  try {
    bytes = await entry.file.arrayBuffer();
  } catch (error) {
    finished({ id: entry.id, output: new Uint8Array(0), status: -1, reason: `cannot be read: ${error.message}`, failed: true, warnings: [] });
    return;
  }
  worker.postMessage({ id: entry.id, bytes, extension: entry.format.extension, crlf: entry.crlf }, [bytes]);
}

function finished(reply) {
  state.flightBytes -= state.flight.get(reply.id) || 0;
  state.flight.delete(reply.id);
  const entry = state.byId.get(reply.id);
  if (entry) {
    entry.pending = entry.crlf !== state.crlf; // the option changed meanwhile
    entry.result = reply;
    scheduleTable();
    if (state.selected === entry) showEntry(entry);
  }
  pump();
}

$("crlf").onchange = (e) => {
  state.crlf = e.target.checked;
  for (const entry of state.entries) entry.pending = true;
  if (!state.batchStart) state.batchStart = performance.now();
  scheduleTable();
  pump();
};

$("clear").onclick = () => {
  state.entries = []; // a reply for a file in the worker finds no entry
  state.byId.clear();
  state.shown = PAGE_ROWS;
  state.passed = [];
  state.selected = null;
  $("view").hidden = true;
  $("batch").hidden = true;
  renderPassed();
  scheduleTable();
  renderProgress();
};

// --- The table ------------------------------------------------------------

function warningCount(result) {
  return result.warnings.reduce((n, w) => n + (w.more || 1), 0);
}

function outcome(entry) {
  const r = entry.result;
  if (!r || (entry.pending && !r)) return { rank: 3, text: "waiting", cls: "" };
  const n = warningCount(r);
  const warned = n ? `${n} warning${n === 1 ? "" : "s"}` : "";
  if (r.failed) return { rank: 0, text: `failed: ${r.reason}${warned ? "; " + warned : ""}`, cls: "failed" };
  if (n) return { rank: 1, text: `converted, ${warned}`, cls: "warned" };
  return { rank: 2, text: "converted", cls: "converted" };
}

function sizeText(n) {
  if (n == null) return "";
  if (n < 1024) return `${n} B`;
  if (n < 1024 * 1024) return `${(n / 1024).toFixed(1)} KB`;
  return `${(n / 1024 / 1024).toFixed(1)} MB`;
}

const sorters = {
  path: (a, b) => a.path.localeCompare(b.path, undefined, { numeric: true }),
  format: (a, b) => a.format.description.localeCompare(b.format.description),
  outcome: (a, b) => outcome(a).rank - outcome(b).rank,
  size: (a, b) => a.size - b.size,
  outputSize: (a, b) => (a.result ? a.result.output.length : -1) - (b.result ? b.result.output.length : -1),
};

function visible() {
  const keep = {
    all: () => true,
    failed: (e) => e.result && e.result.failed,
    warned: (e) => e.result && e.result.warnings.length > 0,
  }[state.filter];
  const { key, dir } = state.sort;
  return state.entries.filter(keep).sort((a, b) => dir * sorters[key](a, b) || a.id - b.id);
}

// The table is made anew at most once a frame, and for a batch of many
// files at most twice a second, so that the page keeps up while they convert.
let tableQueued = false;
function scheduleTable() {
  if (tableQueued) return;
  tableQueued = true;
  const later = state.entries.length > 500 && state.flight.size ? 500 : 0;
  setTimeout(
    () =>
      requestAnimationFrame(() => {
        tableQueued = false;
        renderTable();
      }),
    later,
  );
}

function renderTable() {
  const body = $("table").tBodies[0];
  const rows = [];
  const all = visible();
  for (const entry of all.slice(0, state.shown)) {
    const tr = document.createElement("tr");
    tr.dataset.id = entry.id;
    if (entry === state.selected) tr.className = "selected";
    const o = outcome(entry);
    const cell = (text, cls) => {
      const td = document.createElement("td");
      td.textContent = text;
      if (cls) td.className = cls;
      return td;
    };
    const path = document.createElement("td");
    path.className = "path";
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = entry.path;
    button.onclick = () => select(entry);
    path.append(button);
    tr.append(
      path,
      cell(entry.format.description),
      cell(o.text, o.cls),
      cell(sizeText(entry.size), "num"),
      cell(entry.result ? sizeText(entry.result.output.length) : "", "num"),
    );
    rows.push(tr);
  }
  if (all.length > state.shown) {
    const tr = document.createElement("tr");
    const td = document.createElement("td");
    td.colSpan = 5;
    const more = document.createElement("button");
    more.type = "button";
    more.id = "more-rows";
    more.textContent = `Show ${Math.min(PAGE_ROWS, all.length - state.shown)} more (${all.length - state.shown} not shown)`;
    more.onclick = () => {
      state.shown += PAGE_ROWS;
      renderTable();
    };
    td.append(more);
    tr.append(td);
    rows.push(tr);
  }
  body.replaceChildren(...rows);
  const done = state.entries.filter((e) => e.result && !e.pending);
  const failed = done.filter((e) => e.result.failed).length;
  const warned = done.filter((e) => e.result.warnings.length).length;
  $("summary").textContent =
    `${state.entries.length} file${state.entries.length === 1 ? "" : "s"}: ${done.length - failed} converted, ${failed} failed, ${warned} with warnings` +
    (state.passed.length ? `; ${state.passed.length} passed over` : "");
  $("zip").disabled = !done.some((e) => e.result.output.length);
}

for (const button of document.querySelectorAll("th button")) {
  button.onclick = () => {
    const key = button.dataset.key;
    state.sort = { key, dir: state.sort.key === key ? -state.sort.dir : 1 };
    for (const th of document.querySelectorAll("th")) th.removeAttribute("aria-sort");
    button.parentElement.setAttribute("aria-sort", state.sort.dir > 0 ? "ascending" : "descending");
    renderTable();
  };
}
$("filter").onchange = (e) => {
  state.filter = e.target.value;
  renderTable();
};

function renderPassed() {
  $("passed").hidden = state.passed.length === 0;
  $("passed-list").replaceChildren(
    ...state.passed.map((p) => {
      const li = document.createElement("li");
      li.textContent = p;
      return li;
    }),
  );
}

let progressQueued = false;
function renderProgress() {
  if (progressQueued) return;
  progressQueued = true;
  requestAnimationFrame(() => {
    progressQueued = false;
    drawProgress();
  });
}

function drawProgress() {
  const all = state.entries;
  const done = all.filter((e) => !e.pending);
  const bytes = all.reduce((n, e) => n + e.size, 0);
  const doneBytes = done.reduce((n, e) => n + e.size, 0);
  const box = $("progress-box");
  box.hidden = all.length === 0 && !workerFault;
  if (workerFault) {
    $("progress-text").textContent = workerFault;
    return;
  }
  const bar = $("progress");
  bar.max = Math.max(bytes, 1);
  bar.value = all.length && done.length === all.length ? bar.max : doneBytes;
  const pending = all.length - done.length;
  $("progress-text").textContent =
    `${pending ? "Converting" : "Done"}: ${done.length} of ${all.length} files, ${sizeText(doneBytes)} of ${sizeText(bytes)}` +
    (!pending && state.batchMs ? ` (${(state.batchMs / 1000).toFixed(2)} s)` : "");
}

// --- One file beside its conversion ---------------------------------------

function decoder() {
  return new TextDecoder($("codepage").value);
}

// The input's lines as the program counts them: any of CR, LF and CR LF ends one.
function splitLines(text) {
  const lines = text.split(/\r\n|\r|\n/);
  if (lines.length > 1 && lines[lines.length - 1] === "") lines.pop();
  return lines;
}

function renderLines(pane, lines, hit) {
  const first = hit ? Math.max(1, hit - WINDOW_LINES / 2) : 1;
  const last = Math.min(lines.length, first + WINDOW_LINES - 1);
  const parts = [];
  if (first > 1) parts.push(more(`lines 1 to ${first - 1} not shown`));
  for (let n = first; n <= last; n++) {
    const div = document.createElement("div");
    div.className = n === hit ? "ln hit" : "ln";
    div.dataset.line = n;
    const no = document.createElement("span");
    no.className = "no";
    no.textContent = n;
    const tx = document.createElement("span");
    tx.className = "tx";
    tx.textContent = lines[n - 1];
    div.append(no, tx);
    parts.push(div);
  }
  if (last < lines.length) parts.push(more(`lines ${last + 1} to ${lines.length} not shown`));
  pane.replaceChildren(...parts);
  if (hit) {
    const line = pane.querySelector(".hit");
    if (line) pane.scrollTop = line.offsetTop - pane.offsetTop - pane.clientHeight / 3;
  }
}

function more(text) {
  const div = document.createElement("div");
  div.className = "more";
  div.textContent = text;
  return div;
}

const view = { entry: null, input: null, lines: null };

async function select(entry) {
  state.selected = entry;
  renderTable();
  await showEntry(entry);
  $("view").scrollIntoView({ block: "start" });
}

let showing = 0;

async function showEntry(entry, hit = 0) {
  // A later selection may start while this one reads its file: the later one wins.
  const token = ++showing;
  if (view.entry !== entry) {
    const input = new Uint8Array(await entry.file.arrayBuffer());
    if (token !== showing) return;
    view.entry = entry;
    view.input = input;
  }
  $("view").hidden = false;
  $("view").dataset.path = entry.path;
  $("view-title").textContent = entry.path;
  const o = outcome(entry);
  const outcomeText = $("view-outcome");
  outcomeText.textContent = `${entry.format.description} script: ${o.text}`;
  outcomeText.className = o.cls;
  const warnings = entry.result ? entry.result.warnings : [];
  $("warnings-box").hidden = warnings.length === 0;
  $("warnings").replaceChildren(
    ...warnings.map((w) => {
      const li = document.createElement("li");
      if (w.line) {
        const b = document.createElement("button");
        b.type = "button";
        b.textContent = `line ${w.line}: ${w.text}`;
        b.onclick = () => showLine(w.line);
        li.append(b);
      } else li.textContent = w.text;
      return li;
    }),
  );
  view.lines = splitLines(decoder().decode(view.input));
  renderLines($("input"), view.lines, hit);
  const output = entry.result ? entry.result.output : new Uint8Array(0);
  renderLines($("output"), splitLines(decoder().decode(output)), 0);
  $("download").disabled = output.length === 0;
}

function showLine(line) {
  renderLines($("input"), view.lines, line);
  $("input").focus({ preventScroll: true });
}

$("codepage").onchange = () => {
  if (state.selected) showEntry(state.selected);
};

// --- Downloads --------------------------------------------------------------

// As the program names its output: everything from the last "." becomes ".qz".
function outputPath(path) {
  const slash = path.lastIndexOf("/");
  const dot = path.lastIndexOf(".");
  return (dot > slash ? path.slice(0, dot) : path) + ".qz";
}

function save(blob, name) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

$("download").onclick = () => {
  const entry = state.selected;
  if (!entry || !entry.result) return;
  const path = outputPath(entry.path);
  save(new Blob([entry.result.output], { type: "application/octet-stream" }), path.slice(path.lastIndexOf("/") + 1));
};

$("zip").onclick = () => {
  // Same output path, the later file wins, as in one run of the program.
  const files = {};
  for (const entry of state.entries) {
    if (entry.result && !entry.pending && entry.result.output.length) files[outputPath(entry.path)] = entry.result.output;
  }
  const button = $("zip");
  button.disabled = true;
  const zipper = new Worker(new URL("./zip-worker.js", import.meta.url), { type: "module" });
  zipper.onmessage = (event) => {
    zipper.terminate();
    button.disabled = false;
    save(new Blob([event.data], { type: "application/zip" }), "quorvex.zip");
  };
  zipper.onerror = (event) => {
    zipper.terminate();
    button.disabled = false;
    $("summary").textContent = `The .zip could not be written: ${event.message || "see the console"}`;
  };
  zipper.postMessage({ files }); // a copy: the page keeps its outputs
};

// --- Start ----------------------------------------------------------------

for (const label of CODE_PAGES) {
  try {
    new TextDecoder(label);
  } catch {
    continue;
  }
  const option = document.createElement("option");
  option.value = option.textContent = label;
  $("codepage").append(option);
}
$("extensions").textContent = "Taken: " + formats.map((f) => `.${f.extension} (${f.description})`).join(", ") + ". Other files are listed as passed over.";
$("version").textContent = version;

// For the page's tests: the batch as it stands, each output as its SHA-256.
window.quorvexBatch = async () => {
  const list = [];
  for (const e of state.entries) {
    const r = e.result;
    const digest = r ? new Uint8Array(await crypto.subtle.digest("SHA-256", r.output)) : null;
    list.push({
      path: e.path,
      pending: e.pending,
      crlf: e.crlf,
      status: r && r.status,
      failed: r && r.failed,
      reason: r && r.reason,
      warnings: r ? r.warnings.map((w) => ({ line: w.line, message: w.message })) : [],
      size: r ? r.output.length : 0,
      sha256: digest ? [...digest].map((b) => b.toString(16).padStart(2, "0")).join("") : null,
      ms: r && r.ms,
    });
  }
  return { entries: list, passed: state.passed.slice(), busy: busy(), batchMs: state.batchMs };
};
// How many files are still to convert, cheaply, for the tests to wait on.
window.quorvexPending = () => state.entries.filter((e) => e.pending).length + state.flight.size;
document.body.dataset.state = "idle";
