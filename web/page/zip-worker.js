// Writes the .zip of a batch's outputs away from the page's own thread.
import { zipSync } from "./fflate.js";

self.onmessage = (event) => {
  const zip = zipSync(event.data.files, { level: 6 });
  self.postMessage(zip, [zip.buffer]);
};
