// Compiled by types.test.mjs against quorvex.d.ts (never run): what a
// TypeScript program writes with the package must type-check, and misuse
// must not.
import { convert, errors, formatOf, formats, version, type Format, type Result, type Warning } from "quorvex";

const result: Result = convert(new Uint8Array([65]), "ssa", { crlf: true });
const bytes: Uint8Array = result.output;
const status: number = result.status;
const reason: string | null = result.reason;
const failed: boolean = result.failed;
const first: Warning | undefined = result.warnings[0];
const line: number | undefined = first?.line;
const text: string | undefined = first?.text;
const memory: -65539 = errors.memory;
const table: readonly Format[] = formats;
const found: Format | null = formatOf("a.ssa");
const v: string = version;
convert(new ArrayBuffer(1), ".ssa");
convert(new DataView(new ArrayBuffer(1)), "SSA", {});

// @ts-expect-error the extension is a string
convert(new Uint8Array(0), 1);
// @ts-expect-error crlf is a boolean
convert(new Uint8Array(0), "ssa", { crlf: "yes" });
// @ts-expect-error the output is read-only
result.output = new Uint8Array(0);

export { bytes, status, reason, failed, line, text, memory, table, found, v };
