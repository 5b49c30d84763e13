// The web page in Debian's chromium, headless: what a person does on it
// (typing, the arrow keys, Enter, Start, a drag, the wheel, Examples, links,
// scene files) must leave on the canvas exactly the picture quorvane-render
// draws after the same inputs, byte for byte.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, test } from "node:test";

import {
  firstDifference, launchChromium, lookArgs, random, randomSettings, renderArgs, renderReference,
  sceneDir, scenes, serve, webBuild,
} from "./support.mjs";

let server, browser;

before(async () => {
  server = await serve(join(webBuild, "site"));
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A fresh page (a fresh program), ready, at the given address's fragment.
async function openPage(fragment = "") {
  const page = await browser.newPage({ viewport: { width: 1100, height: 700 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(`${server.url}${fragment ? `#${fragment}` : ""}`);
  await page.waitForSelector("body[data-ready=true]");
  return page;
}

async function drawings(page) {
  return Number(await page.evaluate(() => document.body.dataset.drawings ?? 0));
}

// Waits until the page has drawn more than `count` times and is idle.
async function drawnAfter(page, count) {
  await page.waitForFunction(
    (n) => Number(document.body.dataset.drawings ?? 0) > n && document.body.dataset.state === "idle",
    count);
}

async function canvasBytes(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById("picture");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let s = "";
    for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(s);
  });
  return new Uint8ClampedArray(Buffer.from(base64, "base64"));
}

async function assertCanvas(page, args, what) {
  const reference = renderReference(args);
  assert.equal(firstDifference(await canvasBytes(page), reference.picture.rgba, 500), null, what);
  return reference;
}

async function fieldValues(page) {
  return page.evaluate(() =>
    Object.fromEntries([...document.querySelectorAll("#panel input")].map((i) => [i.id, i.value])));
}

async function message(page) {
  return page.evaluate(() => {
    const box = document.getElementById("message");
    return box.hidden ? null : box.textContent;
  });
}

// The look's controls show the look of the given texts by key (a scene
// file's keys; a key left out is the designed choice).
async function assertControls(page, look, what) {
  const designed = { grid: "80,20", depth: "sort", shading: "flat", colour: "sides", axis: "shown", aspect: "designed" };
  const colours = { front: "#8febff", back: "#ffbc70", background: "#ffffe6" };
  const want = { ...designed, ...look };
  const shown = await page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const out = { axis: $("axis").checked ? "shown" : "hidden" };
    for (const id of ["grid", "grid-preset", "depth", "shading", "colour", "palette", "aspect"]) out[id] = $(id).value;
    for (const id of ["front", "back", "background"]) out[id] = [$(id).value, $(`${id}-designed`).disabled];
    return out;
  });
  assert.deepEqual(shown, {
    ...Object.fromEntries(Object.keys(designed).map((k) => [k, want[k]])),
    "grid-preset": ["80,20", "160,40", "200,50", "400,100", "1000,250"].includes(want.grid) ? want.grid : "",
    palette: want.colour === "sides" ? "" : (want.palette ?? "viridis"),
    ...Object.fromEntries(Object.entries(colours).map(([k, c]) => [k, [look[k] ?? c, !(k in look)]])),
  }, what);
}

// Replaces a field's text by typing, as a person would.
async function typeInto(page, id, text) {
  await page.click(`#${id}`, { clickCount: 3 });
  await page.keyboard.press("Control+A");
  await page.keyboard.type(text);
}

test("the page opens with the defaults and the desktop's picture", async () => {
  const page = await openPage();
  const values = await fieldValues(page);
  assert.equal(values.EditRovX, "sin(r)*(1+s)");
  assert.equal(values.SpinEditAlfa, "30");
  assert.equal(values.EditY2, "10");
  await assertCanvas(page, [], "default");
  assert.equal(await message(page), null);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("Examples opens every gallery scene with the desktop's picture", async () => {
  const page = await openPage();
  const titles = await page.$$eval("#examples option", (o) => o.slice(1).map((x) => x.textContent));
  assert.equal(titles.length, scenes.length);
  for (let i = 0; i < titles.length; ++i) {
    const before = await drawings(page);
    await page.selectOption("#examples", String(i));
    await drawnAfter(page, before);
    const scene = scenes.find((s) => JSON.parse(s.text).title === titles[i]);
    assert.ok(scene, titles[i]);
    await assertCanvas(page, ["--scene", join(sceneDir, scene.file)], titles[i]);
    // The look's controls show the scene's look.
    const file = JSON.parse(scene.text);
    const keys = ["aspect", "grid", "depth", "axis", "shading", "colour", "palette", "front", "back", "background"];
    await assertControls(page, Object.fromEntries(keys.filter((k) => k in file).map((k) => [k, file[k]])), titles[i]);
  }
  await page.close();
});

test("Start shows the first frame for 3 s, then builds up to the final picture", async () => {
  const page = await openPage();
  const texts = { EditR1: "-4", EditR2: "4", EditRovZ: "r+2*sin(s)" };
  for (const [id, text] of Object.entries(texts)) await page.fill(`#${id}`, text);
  const reference = renderReference(renderArgs(texts).concat("--build-up"), { frames: true });
  const before = await drawings(page);
  const started = Date.now();
  await page.click("#Start_Button");
  await page.waitForFunction(() => document.body.dataset.frame === "1");
  assert.equal(firstDifference(await canvasBytes(page), reference.frames[0].rgba, 500), null, "pause frame");
  // The page answers while the frame is held.
  assert.equal(await page.evaluate(() => document.body.dataset.state), "build-up");
  await drawnAfter(page, before);
  assert.ok(Date.now() - started >= 3000, "the first frame is held 3 s");
  assert.equal(firstDifference(await canvasBytes(page), reference.picture.rgba, 500), null, "final");
  await page.close();
});

test("a fault shows its message and leaves the picture as far as it got", async () => {
  const page = await openPage();
  const before = await drawings(page);
  await typeInto(page, "EditRovX", "exp(exp(r))");
  await page.keyboard.press("Enter");
  await drawnAfter(page, before);
  assert.equal(await message(page), "Floating point overflow");
  const reference = await assertCanvas(page, ["--x", "exp(exp(r))"], "fault");
  assert.equal(reference.status, 1);
  await page.close();
});

test("random settings typed and drawn with Enter give the desktop's pictures", async () => {
  const page = await openPage();
  const next = random(2024);
  for (let i = 0; i < 6; ++i) {
    const texts = randomSettings(next);
    for (const [id, text] of Object.entries(texts)) {
      if (id === "EditY2" || id.startsWith("Spin")) continue;
      await page.fill(`#${id}`, text);
    }
    // The angles last: each change of a spin edit draws.
    await page.fill("#SpinEditAlfa", texts.SpinEditAlfa);
    await page.fill("#SpinEditBeta", texts.SpinEditBeta);
    const before = await drawings(page);
    await page.focus("#EditD");
    await page.keyboard.press("Enter");
    await drawnAfter(page, before);
    const values = await fieldValues(page);
    const args = renderArgs({ ...texts, EditY2: values.EditY2 });
    await assertCanvas(page, args, `case ${i}: ${JSON.stringify(texts)}`);
  }
  await page.close();
});

test("typing an angle, the arrow keys and the spin buttons redraw at once", async () => {
  const page = await openPage();
  await typeInto(page, "SpinEditAlfa", "45");
  await assertCanvas(page, ["--alpha", "45"], "typed 45");
  await page.focus("#SpinEditBeta");
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("ArrowUp");
  assert.equal((await fieldValues(page)).SpinEditBeta, "35");
  await assertCanvas(page, ["--alpha", "45", "--beta", "35"], "two steps up");
  await page.click("#SpinEditBeta + .up + .down");
  assert.equal((await fieldValues(page)).SpinEditBeta, "30");
  await assertCanvas(page, ["--alpha", "45", "--beta", "30"], "the down button");
  // A typed value out of the range counts as typed until the field is left.
  await typeInto(page, "SpinEditAlfa", "120");
  await assertCanvas(page, ["--alpha", "120", "--beta", "30"], "typed 120");
  await page.keyboard.press("Tab");
  assert.equal((await fieldValues(page)).SpinEditAlfa, "90");
  await assertCanvas(page, ["--alpha", "90", "--beta", "30"], "left at 90");
  await page.close();
});

test("leaving x1 sets y2 for the 500 x 500 area; Enter redraws", async () => {
  const page = await openPage();
  await typeInto(page, "EditX1", "-8");
  await page.keyboard.press("Tab");
  assert.equal((await fieldValues(page)).EditY2, "6.00");
  await typeInto(page, "EditRovZ", "r*0.5+sin(s)");
  const before = await drawings(page);
  await page.keyboard.press("Enter");
  await drawnAfter(page, before);
  await assertCanvas(page, ["--x1", "-8", "--z", "r*0.5+sin(s)", "--sync-y2", "500x500"], "after Enter");
  await page.close();
});

test("a domain error marks its field with the message, its meaning and its corner", async () => {
  const page = await openPage();
  await typeInto(page, "EditRovY", "ln(r)");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("EditRovY").classList.contains("failed"));
  const title = await page.getAttribute("#EditRovY", "title");
  assert.match(title, /^Záporný argument logaritmu: negative argument of the logarithm \(at r = -7, s = 0\)$/);
  assert.equal(await page.evaluate(() => document.getElementById("EditRovX").classList.contains("failed")), false);
  await assertCanvas(page, ["--y", "ln(r)"], "domain error");
  await typeInto(page, "EditRovY", "cos(r)*(1+s)");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => !document.getElementById("EditRovY").classList.contains("failed"));
  await page.close();
});

test("a drag turns the view and the wheel moves the eye, as on the desktop", async () => {
  const page = await openPage();
  const box = await page.locator("#picture").boundingBox();
  await page.mouse.move(box.x + 200, box.y + 200);
  await page.mouse.down();
  await page.mouse.move(box.x + 215, box.y + 205, { steps: 3 });
  await page.mouse.move(box.x + 226, box.y + 211, { steps: 3 });
  await page.mouse.up();
  let values = await fieldValues(page);
  assert.equal(values.SpinEditAlfa, "40");
  assert.equal(values.SpinEditBeta, "30");
  await assertCanvas(page, ["--alpha", "40", "--beta", "30"], "after the drag");
  // A move across three steps draws once, at the angle it reaches, as the
  // desktop does.
  const count = await drawings(page);
  await page.mouse.move(box.x + 200, box.y + 200);
  await page.mouse.down();
  await page.mouse.move(box.x + 235, box.y + 198);
  await page.mouse.up();
  assert.equal((await fieldValues(page)).SpinEditAlfa, "55");
  assert.equal(await drawings(page), count + 1, "one drawing for the move");
  await assertCanvas(page, ["--alpha", "55", "--beta", "30"], "after three steps at once");
  await typeInto(page, "SpinEditAlfa", "40");
  await page.mouse.move(box.x + 250, box.y + 250);
  await page.mouse.wheel(0, -100);
  await page.waitForFunction(() => document.getElementById("EditD").value === "32");
  await assertCanvas(page, ["--alpha", "40", "--beta", "30", "--distance", "32"], "after a notch");
  await page.close();
});

test("a copied address opens the same surface in a fresh page", async () => {
  const page = await openPage();
  await page.selectOption("#examples", "3");
  await page.waitForFunction(() => document.body.dataset.state === "idle");
  await typeInto(page, "SpinEditAlfa", "55");
  await typeInto(page, "EditRovZ", "r & s + 1 = 2%");
  await page.keyboard.press("Enter");
  const values = await fieldValues(page);
  const address = page.url();
  const fragment = address.split("#")[1];
  assert.match(fragment, /alpha=55/);
  assert.match(fragment, /title=/);
  const picture = await canvasBytes(page);
  await page.close();

  const fresh = await openPage(fragment);
  assert.deepEqual(await fieldValues(fresh), values);
  assert.equal(firstDifference(await canvasBytes(fresh), picture, 500), null, "the linked picture");
  assert.equal(await message(fresh), null);
  await fresh.close();
});

test("a malformed address opens the defaults and says why", async () => {
  for (const fragment of ["x1=5&bogus=1", "x1=5&x1=6", "x=%E0%A4%A", "alpha"]) {
    const page = await openPage(fragment);
    assert.match(await message(page) ?? "", /^This link's surface cannot be read \(.+\); the defaults are shown instead\.$/, fragment);
    assert.equal((await fieldValues(page)).EditX1, "-10", fragment);
    await assertCanvas(page, [], fragment);
    assert.deepEqual(page.errors, [], fragment);
    await page.close();
  }
});

test("a malformed scene file is refused with its line and column; a good one opens", async () => {
  const page = await openPage();
  const before = await fieldValues(page);
  for (const [content, reason] of [
    ['{"quorvane-scene": 1,\n "x1": 5}', /^bad\.quorvane:2:\d+: .*x1/],
    ["not a scene", /^bad\.quorvane:1:\d+: /],
    [Buffer.from([0x7b, 0x89, 0x7d]), /^bad\.quorvane:1:\d+: .*0x89/],
  ]) {
    await page.setInputFiles("#open-file", {
      name: "bad.quorvane", mimeType: "application/json", buffer: Buffer.from(content),
    });
    await page.waitForFunction(() => !document.getElementById("message").hidden);
    assert.match(await message(page), reason);
    assert.deepEqual(await fieldValues(page), before);
  }
  const scene = scenes[1];
  const count = await drawings(page);
  await page.setInputFiles("#open-file", {
    name: scene.file, mimeType: "application/json", buffer: Buffer.from(scene.text),
  });
  await drawnAfter(page, count);
  await assertCanvas(page, ["--scene", join(sceneDir, scene.file)], scene.file);
  await page.close();
});

test("the look's controls redraw at once as quorvane-render draws; a link carries the look", async () => {
  const page = await openPage();
  // What a person does, and the look it leaves (each a change of the last).
  const steps = [
    [() => page.selectOption("#grid-preset", "160,40"), { grid: "160,40" }],
    [async () => {
      await page.fill("#grid", "120,30");
      await page.press("#grid", "Enter");
    }, { grid: "120,30" }],
    [() => page.selectOption("#depth", "pixel"), { depth: "pixel" }],
    [() => page.selectOption("#shading", "smooth"), { shading: "smooth" }],
    // A palette chosen under the two sides colours by z.
    [() => page.selectOption("#palette", "magma"), { colour: "z", palette: "magma" }],
    [() => page.selectOption("#colour", "r"), { colour: "r" }],
    [() => page.uncheck("#axis"), { axis: "hidden" }],
    [() => page.fill("#front", "#336699"), { front: "#336699" }],
    [() => page.selectOption("#colour", "sides"), { colour: "sides" }],
    [() => page.fill("#background", "#101820"), { background: "#101820" }],
    [() => page.click("#front-designed"), { front: undefined }],
    [() => page.selectOption("#aspect", "round"), { aspect: "round" }],
  ];
  let look = {};
  for (const [act, change] of steps) {
    look = JSON.parse(JSON.stringify({ ...look, ...change }));
    const before = await drawings(page);
    await act();
    await drawnAfter(page, before);
    const what = JSON.stringify(look);
    await assertControls(page, look, what);
    await assertCanvas(page, lookArgs(look), what);
  }
  // Under the round aspect, leaving x1 sets y2 for the whole picture.
  await typeInto(page, "EditX1", "-8");
  await page.keyboard.press("Tab");
  await page.keyboard.press("Enter");
  const args = ["--x1", "-8", ...lookArgs(look), "--sync-y2", "500x500"];
  await page.waitForFunction((y2) => document.getElementById("EditY2").value === y2, "9.60");
  const fragment = page.url().split("#")[1];
  assert.equal(fragment, "x1=-8&y2=9.60&aspect=round&grid=120,30&depth=pixel&no-axis&shading=smooth&palette=magma&background=%23101820");
  await assertCanvas(page, args, "after leaving x1");
  // A grid beyond the bound is refused in the core's words and put back.
  await page.fill("#grid", "0,0");
  await page.press("#grid", "Enter");
  assert.match(await message(page), /^"grid" wants NR,NS/);
  assert.equal(await page.inputValue("#grid"), "120,30", "a refused grid is put back");
  await page.close();

  const fresh = await openPage(fragment);
  await assertControls(fresh, look, "the linked look");
  await assertCanvas(fresh, args, "the linked look");
  await fresh.close();
  const bad = await openPage("grid=1,2,3");
  assert.match(await message(bad), /^This link's surface cannot be read \("grid" wants NR,NS.+\)/);
  await assertCanvas(bad, [], "a bad grid in a link");
  await bad.close();
});
