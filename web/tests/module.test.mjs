// The WebAssembly module against quorvane-render, in Node: the same texts
// must give the same picture, byte for byte, and the same counts, reports and
// fault; the scene files are read and written by the same rules.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { join } from "node:path";
import { test } from "node:test";

import { Core } from "../core.js";
import { linkOfTexts, sceneOfLink } from "../link.js";
import {
  firstDifference, lookArgs, looks, random, randomSettings, renderArgs, renderReference, sceneDir,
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
  const texts = { EditR1: "-3", EditR2: "3", EditRovZ: "r+sin(s)" };
  core.setTexts(texts);
  // The designed build-up, and one in a look of its own (a coarse grid, so
  // that it has fewer frames).
  for (const look of [{}, { grid: "40,12", depth: "pixel", shading: "smooth", colour: "z", palette: "magma" }]) {
    assert.equal(core.setLook(look), null);
    const results = core.draw(true);
    const reference = renderReference(
      [...renderArgs(texts), ...lookArgs(look), "--build-up"], { frames: true });
    const what = JSON.stringify(look);
    assert.equal(results.repaints, reference.frames.length, what);
    assert.equal(core.frameCount(), reference.frames.length, what);
    reference.frames.forEach((frame, i) => {
      assert.equal(firstDifference(core.frame(i), frame.rgba, 500), null, `${what} frame ${i + 1}`);
      assert.equal(core.framePause(i), i === 0 ? 3000 : 0, `${what} pause after frame ${i + 1}`);
    });
    assertSamePicture(core, reference.picture.rgba, `${what} after the build-up`);
    core.releaseFrames();
    assert.equal(core.frameCount(), 0);
  }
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
  // Its look comes with it and goes back into the file: the scene is written
  // back as it is, and the look's keys it holds are the ones not designed.
  const file = JSON.parse(scenes[0].text);
  for (const { key, text, designed } of core.look())
    assert.equal(file[key], designed ? undefined : text, key);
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

// Gives the core a scene's fields and the given look (the whole look: the
// scene's own is left behind); returns the fields' texts.
function sceneWithLook(core, scene, look) {
  assert.equal(core.readScene(scene.text, scene.file), null, scene.file);
  assert.equal(core.setLook(look), null, JSON.stringify(look));
  return core.texts();
}

test("every look draws quorvane-render's picture of the same options", async () => {
  const core = await freshCore();
  for (const look of looks) {
    for (const scene of [scenes[0], scenes[scenes.length - 1]]) {
      const texts = sceneWithLook(core, scene, look);
      // Leaving x1 sets y2 under the look's aspect.
      core.setText("EditX1", "-9");
      assert.equal(core.setY2(), null);
      core.draw();
      const args = [...renderArgs({ ...texts, EditX1: "-9" }), ...lookArgs(look), "--sync-y2", "500x500"];
      const what = `${scene.file} ${JSON.stringify(look)}`;
      assertSamePicture(core, renderReference(args).picture.rgba, what);
      // What is in force is what was asked, the rest designed.
      for (const t of core.look())
        assert.equal(t.designed, !(t.key in look) || (t.key === "palette" && look.palette === "viridis"), `${what} ${t.key}`);
    }
  }
});

test("a look's text the core refuses says why and leaves the look", async () => {
  const core = await freshCore();
  assert.equal(core.setLook(looks[4]), null);
  const before = core.look();
  for (const [texts, reason] of [
    [{ grid: "0,5" }, /^"grid" wants NR,NS/],
    [{ grid: "5000,5000" }, /^"grid" 5000,5000 makes more than 4194304 facets/],
    [{ depth: "near" }, /^"depth" wants sort or pixel, not "near"$/],
    [{ shading: "glossy" }, /^"shading" wants flat or smooth, not "glossy"$/],
    [{ colour: "red" }, /^"colour" wants sides, z, r or s, not "red"$/],
    [{ palette: "jet" }, /^"palette" wants viridis, cividis, plasma, inferno, magma or grey, not "jet"$/],
    [{ front: "#12345" }, /^"front" wants a colour as #RRGGBB/],
    [{ axis: "maybe" }, /^"axis" wants shown or hidden/],
    [{ aspect: "square" }, /^"aspect" must be "designed" or "round"/],
    [{ bogus: "1" }, /^"bogus" is not a key of the look$/],
    [{ grid: 160 }, /^"grid" is not a text$/],
  ]) {
    assert.match(core.setLook({ ...looks[1], ...texts }) ?? "", reason, JSON.stringify(texts));
    assert.deepEqual(core.look(), before, JSON.stringify(texts));
  }
  // A key given twice, which an object of the page's cannot hold, is refused
  // as the scene file's reader refuses it, whichever value comes last; a
  // refused value before the repeat is the reason, as in a file.
  for (const [json, reason] of [
    ['{"grid": "40,12", "depth": "pixel", "grid": "80,20"}', /^the key "grid" appears twice$/],
    ['{"depth": "pixel", "shading": "smooth", "depth": "sort"}', /^the key "depth" appears twice$/],
    ['{"grid": "0,5", "grid": "40,12"}', /^"grid" wants NR,NS/],
  ]) {
    assert.match(core._setLook(json), reason, json);
    assert.deepEqual(core.look(), before, json);
  }
});

test("a link and a saved scene carry the whole look; the links of a designed look are as before", async () => {
  const core = await freshCore(), reader = await freshCore();
  const designed = core.lookTexts();
  const keys = core.look().map((t) => t.key);
  for (const look of looks) {
    const texts = sceneWithLook(core, scenes[1], look);
    const fragment = linkOfTexts(core.fields, texts, "A title", core.look());
    const scene = sceneOfLink(reader.fields, keys, fragment);
    assert.equal(scene.error, undefined, fragment);
    assert.equal(reader.readScene(scene.json, "link"), null, fragment);
    assert.deepEqual(reader.look(), core.look(), fragment);
    assert.deepEqual(reader.texts(), texts, fragment);
    assert.equal(reader.sceneTitle(), "A title");
    // Save Scene As keeps it too.
    assert.equal(reader.readScene(core.writeScene("A title"), "saved.quorvane"), null, fragment);
    assert.deepEqual(reader.look(), core.look(), `saved: ${fragment}`);
  }
  // The links of today read as they did and are written as they were.
  for (const [fragment, look] of [
    ["x1=5&grid=120,30&depth=pixel&no-axis", { grid: "120,30", depth: "pixel", axis: "hidden" }],
    ["alpha=45&title=Torus", {}],
    ["grid=200,50&depth=pixel&shading=smooth&colour=z&palette=magma&front=%23336699&aspect=round",
      { grid: "200,50", depth: "pixel", shading: "smooth", colour: "z", palette: "magma", front: "#336699", aspect: "round" }],
  ]) {
    assert.equal(core.readScene(sceneOfLink(core.fields, keys, fragment).json, "link"), null, fragment);
    assert.deepEqual(core.lookTexts(), { ...designed, ...look }, fragment);
    const again = linkOfTexts(core.fields, core.texts(), core.sceneTitle(), core.look());
    assert.deepEqual(again.split("&").sort(), fragment.split("&").sort(), fragment);
  }
  for (const [fragment, reason] of [
    ["bogus=1", /^"bogus" is not a field of the panel nor a choice of the look$/],
    ["no-axis&axis=hidden", /given twice/],
    ["shading=smooth&shading=flat", /^"shading" is given twice$/],
    ["front=%23zz0000", /^link:1:\d+: "front" wants a colour as #RRGGBB/],
    ["grid=1,2,3", /^link:1:\d+: "grid" wants NR,NS/],
  ]) {
    const scene = sceneOfLink(core.fields, keys, fragment);
    assert.match(scene.error ?? core.readScene(scene.json, "link") ?? "", reason, fragment);
  }
});
