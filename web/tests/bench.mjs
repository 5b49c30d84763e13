// The web page's benchmark, headless: the designed full redraw (the
// defaults) in WebAssembly in chromium (bench.html) against the native
// bench_redraw's BM_FullRedrawDefaults, as a ratio (five rounds of the two in
// turn, the median round's); the page's transfer size
// (every file the page loads, compressed with gzip -9 as a static host
// would serve it); and the time from the start of the page's load to its
// first picture, the median of several fresh loads. Prints one JSON line.
// Usage: node web/tests/bench.mjs [RUNS]  (after the normal and web builds)
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import { launchChromium, root, serve, webBuild } from "./support.mjs";

const runs = Number(process.argv[2] ?? 300);
const site = join(webBuild, "site");
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// The native redraw: the median of bench_redraw's repetitions.
function nativeRedrawMs() {
  const out = JSON.parse(execFileSync(join(root, "build/bench/bench_redraw"), [
    "--benchmark_filter=^BM_FullRedrawDefaults$", "--benchmark_format=json",
    "--benchmark_repetitions=5", "--benchmark_min_time=0.3",
  ], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }));
  return median(out.benchmarks.filter((b) => b.run_type === "iteration").map((b) => b.real_time));
}

const server = await serve(site);
const browser = await launchChromium();
try {
  // Rounds of the native and the web redraw in turn, so that a busy machine
  // slows both alike; the median round's ratio.
  const rounds = [];
  for (let round = 0; round < 5; ++round) {
    const nativeMs = nativeRedrawMs();
    const page = await browser.newPage();
    await page.goto(`${server.url}bench.html?runs=${runs}`);
    await page.waitForSelector("body[data-state=done]", { timeout: 120000 });
    const web = JSON.parse(await page.evaluate(() => document.body.dataset.result));
    await page.close();
    rounds.push({ nativeMs, webMs: web.medianMs, ratio: web.medianMs / nativeMs });
  }
  rounds.sort((a, b) => a.ratio - b.ratio);
  const middle = rounds[Math.floor(rounds.length / 2)];

  // Fresh loads of the page, without a cache: what it fetches and when its
  // first picture is on the canvas.
  const firstPictures = [];
  const loaded = new Set();
  for (let i = 0; i < 7; ++i) {
    const context = await browser.newContext();
    const p = await context.newPage();
    p.on("requestfinished", (r) => loaded.add(new URL(r.url()).pathname));
    await p.goto(server.url);
    await p.waitForSelector("body[data-ready=true]");
    firstPictures.push(Number(await p.evaluate(() => document.body.dataset.firstPicture)));
    await context.close();
  }
  let bytes = 0, gzipped = 0;
  for (const path of loaded) {
    const body = readFileSync(join(site, path.endsWith("/") ? `${path}index.html` : path));
    bytes += body.length;
    gzipped += gzipSync(body, { level: 9 }).length;
  }
  console.log(JSON.stringify({
    nativeRedrawMs: Number(middle.nativeMs.toFixed(3)),
    webRedrawMs: Number(middle.webMs.toFixed(3)),
    ratio: Number(middle.ratio.toFixed(2)),
    ratios: rounds.map((r) => Number(r.ratio.toFixed(2))),
    files: [...loaded].sort(),
    transferBytes: bytes,
    transferGzipBytes: gzipped,
    firstPictureMs: median(firstPictures),
  }));
} finally {
  await browser.close();
  server.close();
}
