// The WebAssembly module against quorvane-render, in Node: the same texts
// must give the same picture, byte for byte, and the same counts, reports and
// fault; the scene files are read and written by the same rules.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { join } from "node:path";
import { test } from "node:test";

import { Core } from "../core.js";
import {
  firstDifference, random, randomSettings, renderArgs, renderReference, sceneDir,
  scenes, webBuild,
} from "./support.mjs";

const require = createRequire(import.meta.url);
const createQuorvane = require(join(webBuild, "src/web/quorvane-node.cjs"));

// A fresh module is a fresh program: one drawing, every field at its default.
async function freshCore() {
  return new Core(await createQuorvane());
}

function assertSamePicture(core, rgba, what) {
  assert.equal(core.width, 500, what);
  assert.equal(core.height, 600, what);
  assert.equal(firstDifference(core.picture(), rgba, 500), null, what);
}

test("the defaults draw the desktop's picture", async () => {
  const core = await freshCore();
  const results = core.draw();
  assert.equal(results.error, null);
  assertSamePicture(core, renderReference([]).picture.rgba, "default");
  assert.deepEqual(results.reports, [null, null, null]);
});

test("every gallery scene draws the desktop's picture", async () => {
  const core = await freshCore();
  for (const scene of scenes) {
    assert.equal(core.readScene(scene.text, scene.file), null, scene.file);
    const results = core.draw();
    const reference = renderReference(["--scene", join(sceneDir, scene.file)]);
    assert.equal(results.error === null, reference.status === 0, scene.file);
    assertSamePicture(core, reference.picture.rgba, scene.file);
  }
});

test("a build-up keeps every frame, holds the first 3 s and ends on the picture", async () => {
  const core = await freshCore();
  core.setTexts({ EditR1: "-3", EditR2: "3", EditRovZ: "r+sin(s)" });
  const results = core.draw(true);
  const reference = renderReference(
    renderArgs({ EditR1: "-3", EditR2: "3", EditRovZ: "r+sin(s)" }).concat("--build-up"),
    { frames: true });
  assert.equal(results.repaints, reference.frames.length);
  assert.equal(core.frameCount(), reference.frames.length);
  reference.frames.forEach((frame, i) => {
    assert.equal(firstDifference(core.frame(i), frame.rgba, 500), null, `frame ${i + 1}`);
    assert.equal(core.framePause(i), i === 0 ? 3000 : 0, `pause after frame ${i + 1}`);
  });
  assertSamePicture(core, reference.picture.rgba, "after the build-up");
  core.releaseFrames();
  assert.equal(core.frameCount(), 0);
});

test("a fault ends the drawing with its message and the picture as far as it got", async () => {
  const cases = [
    { texts: { EditRovX: "exp(exp(r))" }, message: "Floating point overflow", buildUp: false },
    { texts: { EditRovZ: "r*exp(exp(s))", EditS2: "7" }, message: "Floating point overflow", buildUp: true },
    { texts: { EditD: "0" }, message: null, buildUp: false },
  ];
  for (const c of cases) {
    const core = await freshCore();
    core.setTexts(c.texts);
    const results = core.draw(c.buildUp);
    const args = renderArgs(c.texts).concat(c.buildUp ? ["--build-up"] : []);
    const reference = renderReference(args);
    assert.equal(results.error !== null, reference.status === 1, JSON.stringify(c.texts));
    if (c.message) assert.equal(results.error, c.message);
    assertSamePicture(core, reference.picture.rgba, JSON.stringify(c.texts));
  }
});

test("random settings draw the desktop's pictures, one drawing after another", async () => {
  const core = await freshCore();
  const next = random(24);
  for (let i = 0; i < 12; ++i) {
    const texts = randomSettings(next);
    core.setTexts(texts);
    const buildUp = i % 4 === 3;
    const results = core.draw(buildUp);
    const reference = renderReference(renderArgs(texts).concat(buildUp ? ["--build-up"] : []));
    const what = `case ${i}: ${JSON.stringify(texts)}`;
    assert.equal(results.error !== null, reference.status === 1, what);
    assertSamePicture(core, reference.picture.rgba, what);
    core.releaseFrames();
  }
});

test("a domain error is reported with its Czech message, its meaning and its corner", async () => {
  const core = await freshCore();
  core.setTexts({ EditRovY: "ln(r)", EditR1: "-0.5", EditR2: "2" });
  const results = core.draw();
  assert.equal(results.error, null);
  assert.equal(results.reports[0], null);
  assert.match(results.reports[1],
    /^Záporný argument logaritmu: negative argument of the logarithm \(at r = -0\.5, s = 0\)$/);
  assert.equal(results.reports[2], null);
});

test("leaving x1, x2 or y1 sets y2 as the desktop does for its 500 x 500 client area", async () => {
  const core = await freshCore();
  // y2 = 500 * (x2 - x1) / 500 + y1, to two decimals of its exact binary value.
  const cases = [
    [{ EditX1: "-10", EditX2: "10", EditY1: "-12" }, "8.00"],
    [{ EditX1: "-3.3", EditX2: "7.15", EditY1: "0.125" }, "10.57"],
    [{ EditX1: "1e3", EditX2: "-2", EditY1: "-1" }, "-1003.00"],
    [{ EditX1: "  2.5e1xyz", EditX2: ".5", EditY1: "-0.005" }, "-24.50"],
  ];
  for (const [texts, y2] of cases) {
    core.setTexts(texts);
    assert.equal(core.setY2(), null);
    assert.equal(core.text("EditY2"), y2, JSON.stringify(texts));
    const args = renderArgs(texts).concat("--sync-y2", "500x500");
    core.draw();
    assertSamePicture(core, renderReference(args).picture.rgba, JSON.stringify(texts));
  }
  const before = core.text("EditY2");
  core.setTexts({ EditX1: "1e308", EditX2: "-1e308" });
  assert.equal(core.setY2(), "Floating point overflow");
  assert.equal(core.text("EditY2"), before, "a fault leaves y2 as it was");
});

test("the wheel divides or multiplies the distance, written as the shortest text", async () => {
  const core = await freshCore();
  const steps = [
    ["40", 1, "32"], ["40", -1, "50"], ["40", 3, "20.48"], ["80000", -1, "1e+05"],
    ["0.1", -2, "0.15625"], ["3", 1, "2.4"], ["1e-7", 0, "1e-07"], ["abc", 1, "0"],
    ["1.5e308", -1, "1.5e308"],
  ];
  for (const [from, notches, to] of steps) {
    core.setText("EditD", from);
    core.zoom(notches);
    assert.equal(core.text("EditD"), to, `${from} by ${notches}`);
  }
});

test("scene files: read, written back the same, and refused with line and column", async () => {
  const core = await freshCore();
  assert.equal(core.readScene(scenes[0].text, scenes[0].file), null);
  const texts = core.texts();
  const title = core.sceneTitle();
  assert.notEqual(title, "");
  const written = core.writeScene(title, core.sceneDescription());
  // The gallery's scenes ask for the round aspect: written as format 2, and
  // leaving x1 keeps their y2.
  assert.match(written, /^\{\s*"quorvane-scene": 2,/);
  assert.match(written, /\n  "aspect": "round",\n/);
  // Its look comes with it, shown in the page's options, and goes back into
  // the file: the scene is written back as it is.
  const file = JSON.parse(scenes[0].text);
  assert.deepEqual(core.pictureOptions(), {
    grid: file.grid ?? "80,20", axis: file.axis !== "hidden", depth: file.depth ?? "sort",
  });
  assert.equal(written, scenes[0].text);
  assert.equal(core.setY2(), null);
  assert.equal(core.text("EditY2"), texts.EditY2);
  const again = await freshCore();
  assert.equal(again.readScene(written, "again.quorvane"), null);
  assert.deepEqual(again.texts(), texts);

  core.setText("EditRovX", "přímka");
  assert.equal(core.text("EditRovX"), "přímka", "Czech letters cross as UTF-8");
  for (const [text, error] of [
    ["{", /^bad\.quorvane:1:2: /],
    ['{"quorvane-scene": 1, "x1": 5}', /^bad\.quorvane:1:\d+: .*x1/],
    ['{"quorvane-scene": 1, "colour": "red"}', /^bad\.quorvane:1:\d+: .*colour/],
    ['{"quorvane-scene": "1"}', /^bad\.quorvane:1:2: .*format number 1/],
    ["[]", /^bad\.quorvane:1:1: /],
  ]) {
    const before = core.texts();
    const message = core.readScene(text, "bad.quorvane");
    assert.match(message ?? "", error, text);
    assert.deepEqual(core.texts(), before, `${text} leaves the fields`);
  }
});

test("the picture's options draw quorvane-render's fine pictures", async () => {
  const core = await freshCore();
  const cases = [
    [{ grid: "160,40" }, ["--grid", "160,40"]],
    [{ depth: "pixel" }, ["--depth", "pixel"]],
    [{ grid: "33,7", axis: false, depth: "pixel" }, ["--grid", "33,7", "--no-axis", "--depth", "pixel"]],
    [{}, []],
  ];
  for (const [options, args] of cases) {
    for (const scene of [scenes[0], scenes[scenes.length - 1]]) {
      // The scene's fields in the designed look (a format 1 scene brings
      // it back), so that the options alone decide how they are drawn.
      core.readScene(scene.text, scene.file);
      const texts = core.texts();
      assert.equal(core.readScene('{"quorvane-scene": 1}', "designed.quorvane"), null);
      core.setTexts(texts);
      assert.equal(core.setPictureOptions(options), null, JSON.stringify(options));
      core.draw();
      const reference = renderReference([...renderArgs(texts), ...args]);
      assertSamePicture(core, reference.picture.rgba, `${scene.file} ${JSON.stringify(options)}`);
    }
  }
  assert.match(core.setPictureOptions({ grid: "0,5" }), /^grid: /);
  assert.match(core.setPictureOptions({ depth: "near" }), /^depth: /);
  assert.match(core.setPictureOptions({ grid: "5000,5000" }), /^grid: /);
});
