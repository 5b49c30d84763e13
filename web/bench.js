// The designed full redraw (an angle change, the defaults) timed in the
// page: a warm-up, then ?runs= redraws (100 unless given), each timed alone.
// The median and the fastest go into #result and the body's data-result as
// JSON; web/tests/bench.mjs compares them with the native bench_redraw.
import createQuorvane from "./quorvane.mjs";
import { Core } from "./core.js";

const runs = Number(new URLSearchParams(location.search).get("runs") ?? 100);
const core = new Core(await createQuorvane());
for (let i = 0; i < 10; ++i) core.draw(false);
const times = [];
for (let i = 0; i < runs; ++i) {
  const t0 = performance.now();
  core.draw(false);
  times.push(performance.now() - t0);
}
times.sort((a, b) => a - b);
const result = { runs, medianMs: times[Math.floor(runs / 2)], minMs: times[0] };
const canvas = document.getElementById("picture");
canvas.getContext("2d").putImageData(new ImageData(core.picture(), core.width, core.height), 0, 0);
document.getElementById("result").textContent = JSON.stringify(result, null, 2);
document.body.dataset.result = JSON.stringify(result);
document.body.dataset.state = "done";
