// npm pack: takes the module that the web preset built (build/web, or the
// folder in QUORVEX_WEB_DIR) and the project's licence into the package folder.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const built = path.resolve(process.env.QUORVEX_WEB_DIR || path.join(here, "../../build/web"), "quorvex.wasm");
if (!fs.existsSync(built)) {
  console.error(`quorvex: ${built}: not built yet (cmake --workflow --preset web)`);
  process.exit(1);
}
fs.copyFileSync(built, path.join(here, "..", "quorvex.wasm"));
fs.copyFileSync(path.join(here, "../../LICENSE"), path.join(here, "..", "LICENSE"));
