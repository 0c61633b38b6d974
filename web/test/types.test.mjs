// The TypeScript declarations: a program that uses the package as its
// README says type-checks, and misuse is caught (tsc from web/node_modules).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

test("quorvex.d.ts type-checks a program that uses it", () => {
  const tsc = path.join(here, "../node_modules/typescript/bin/tsc");
  const run = spawnSync(process.execPath, [tsc, "-p", path.join(here, "types/tsconfig.json")], { encoding: "utf8" });
  assert.equal(run.status, 0, run.stdout + run.stderr);
});
