// The page: the control panel's fields and buttons, the picture, and what
// the program does with them, all drawn by the core in WebAssembly (core.js).
import createQuorvane from "./quorvane.mjs";
import { Core } from "./core.js";
import { linkOfTexts, sceneOfLink } from "./link.js";

const $ = (id) => document.getElementById(id);
const canvas = $("picture");
const context = canvas.getContext("2d", { alpha: false });

// The spin edits' range and step, as the core's.
const SpinMin = 0, SpinMax = 90, SpinStep = 5;
// Whole pixels of a drag for one step of 5 degrees; a wheel notch's units.
const DragStep = 10, Notch = 120;
// The largest scene file that is read.
const SceneFileLimit = 64 << 20;

let core = null;
let playback = null;  // the build-up being shown, if one is
let sceneTitle = "", sceneDescription = "";
// The look in force, as the core gives it: [{key, text, designed}].
let look = [];

const control = (name) => $(name);
const formulas = ["EditRovX", "EditRovY", "EditRovZ"];

// ---- the fields and the core --------------------------------------------

function pushTexts() {
  for (const f of core.fields) core.setText(f.name, control(f.name).value);
}

function pullTexts() {
  for (const f of core.fields) control(f.name).value = core.text(f.name);
}

function showMessage(text) {
  const box = $("message");
  box.textContent = text ?? "";
  box.hidden = !text;
}

function showPicture(rgba) {
  context.putImageData(new ImageData(rgba, core.width, core.height), 0, 0);
}

// The formula fields that gave a domain error get a red frame and, as their
// tooltip and in the list under the panel, the evaluator's Czech message,
// its meaning in English and where it came first.
function showReports(reports) {
  const list = $("reports");
  list.replaceChildren();
  formulas.forEach((name, i) => {
    const field = control(name);
    const report = reports[i];
    field.classList.toggle("failed", report !== null);
    field.title = report ?? "";
    if (report !== null) {
      const item = document.createElement("li");
      item.textContent = `${"xyz"[i]}(r,s): ${report}`;
      item.dataset.field = name;
      list.append(item);
    }
  });
}

function setState(state) {
  document.body.dataset.state = state;
}

function stopPlayback() {
  if (!playback) return;
  clearTimeout(playback.timer);
  cancelAnimationFrame(playback.frame);
  playback = null;
  core.releaseFrames();
}

// What every drawing ends with: the reports, the fault's message, and the
// address that opens the same surface.
function finish(results) {
  showReports(results.reports);
  if (results.error) showMessage(results.error);
  document.body.dataset.drawings = String(Number(document.body.dataset.drawings ?? 0) + 1);
  updateLink();
  setState("idle");
}

// Plocha: the full redraw of an angle change, Enter and the wheel.
function plocha() {
  stopPlayback();
  showMessage(null);
  pushTexts();
  const results = core.draw(false);
  showPicture(core.picture());
  if (document.body.dataset.firstPicture === undefined)
    document.body.dataset.firstPicture = performance.now().toFixed(1);
  finish(results);
}

// Sroubuj: Start's build-up. The core draws it whole and keeps each frame;
// the page then shows them one an animation frame, holding the first for
// three seconds, and stays responsive meanwhile. A new drawing ends the show.
function sroubuj() {
  stopPlayback();
  showMessage(null);
  pushTexts();
  const results = core.draw(true);
  const count = core.frameCount();
  const show = { index: 0, timer: 0, frame: 0 };
  playback = show;
  setState("build-up");
  const step = () => {
    if (playback !== show) return;
    if (show.index >= count) {
      // The picture as the drawing left it: the last frame, or as far as a
      // fault let it get.
      showPicture(core.picture());
      playback = null;
      core.releaseFrames();
      finish(results);
      return;
    }
    showPicture(core.frame(show.index));
    document.body.dataset.frame = String(show.index + 1);
    const pause = core.framePause(show.index);
    ++show.index;
    if (pause > 0) show.timer = setTimeout(() => (show.frame = requestAnimationFrame(step)), pause);
    else show.frame = requestAnimationFrame(step);
  };
  step();
}

// Leaving x1, x2 or y1 for another control sets the upper y edge.
function setY2() {
  pushTexts();
  const fault = core.setY2();
  if (fault) showMessage(fault);
  pullTexts();
}

// ---- the spin edits -----------------------------------------------------

function clamp(v) {
  return Math.min(SpinMax, Math.max(SpinMin, v));
}

// Every change of a spin edit's text redraws, once.
function setSpinText(input, text) {
  if (input.value === text) return;
  input.value = text;
  plocha();
}

// A spin edit's text one step on, within its range.
function steppedText(input, delta) {
  return String(clamp(core.spinValue(input.value) + delta));
}

function spinStep(input, delta) {
  setSpinText(input, steppedText(input, delta));
}

// Whole notches of a wheel event, the rest kept in holder.rest: positive
// when the wheel turns away from the user.
function takeNotches(event, holder) {
  let units;
  if (typeof event.wheelDeltaY === "number" && event.wheelDeltaY !== 0) units = event.wheelDeltaY;
  else if (event.deltaMode === 1) units = -event.deltaY * 40;
  else if (event.deltaMode === 2) units = -event.deltaY * Notch * 3;
  else units = -event.deltaY * 1.2;
  holder.rest = (holder.rest ?? 0) + Math.round(units);
  const notches = Math.trunc(holder.rest / Notch);
  holder.rest -= notches * Notch;
  return notches;
}

// Whether the focus goes to another control of the panel (and not away
// from the page, or nowhere).
function isControlExit(event) {
  const to = event.relatedTarget;
  return to instanceof HTMLElement && to !== event.target && $("panel").contains(to);
}

function wireSpin(input) {
  const box = input.parentElement;
  box.querySelector(".up").addEventListener("click", () => {
    input.focus();
    spinStep(input, SpinStep);
  });
  box.querySelector(".down").addEventListener("click", () => {
    input.focus();
    spinStep(input, -SpinStep);
  });
  input.addEventListener("input", () => plocha());
  input.addEventListener("keydown", (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    if (e.key === "ArrowUp" || e.key === "ArrowDown") {
      e.preventDefault();
      spinStep(input, e.key === "ArrowUp" ? SpinStep : -SpinStep);
    }
  });
  const holder = {};
  box.addEventListener("wheel", (e) => {
    e.preventDefault();
    for (let n = takeNotches(e, holder); n !== 0; n -= Math.sign(n))
      spinStep(input, n > 0 ? SpinStep : -SpinStep);
  }, { passive: false });
  // Leaving the field brings a typed value into the range.
  input.addEventListener("focusout", (e) => {
    if (!isControlExit(e)) return;
    const value = core.spinValue(input.value);
    if (clamp(value) !== value) setSpinText(input, String(clamp(value)));
  });
}

// ---- the picture: drag to turn, the wheel to move the eye ----------------

function wirePicture() {
  let drag = null;
  // Through the spin edits' own steps, all of them before one redraw at the
  // angles they reach; downward raises the vertical angle. Moves that come
  // faster than the redraws only move the target: it is drawn once an
  // animation frame, and at the release.
  const sendDrag = () => {
    cancelAnimationFrame(drag.frame);
    drag.frame = 0;
    let changed = false;
    for (const [name, axis] of [["SpinEditAlfa", "x"], ["SpinEditBeta", "y"]]) {
      const input = control(name);
      const before = input.value;
      for (let d = drag.target[axis] - drag.sent[axis]; d !== 0; d -= Math.sign(d))
        input.value = steppedText(input, Math.sign(d) * SpinStep);
      drag.sent[axis] = drag.target[axis];
      changed = changed || input.value !== before;
    }
    if (changed) plocha();
  };
  canvas.addEventListener("pointerdown", (e) => {
    if (e.button !== 0) return;
    drag = { x: e.clientX, y: e.clientY, target: { x: 0, y: 0 }, sent: { x: 0, y: 0 }, frame: 0 };
    canvas.setPointerCapture(e.pointerId);
    canvas.classList.add("dragging");
  });
  canvas.addEventListener("pointermove", (e) => {
    if (!drag || !(e.buttons & 1)) return;
    // Whole steps from the press, toward zero.
    drag.target = { x: Math.trunc((e.clientX - drag.x) / DragStep), y: Math.trunc((e.clientY - drag.y) / DragStep) };
    if (!drag.frame) drag.frame = requestAnimationFrame(sendDrag);
  });
  const end = () => {
    if (!drag) return;
    sendDrag();
    drag = null;
    canvas.classList.remove("dragging");
  };
  canvas.addEventListener("pointerup", end);
  canvas.addEventListener("pointercancel", end);
  const holder = {};
  canvas.addEventListener("wheel", (e) => {
    e.preventDefault();
    const notches = takeNotches(e, holder);
    if (notches === 0) return;
    pushTexts();
    core.zoom(notches);
    pullTexts();
    plocha();
  }, { passive: false });
}

// ---- scenes, pictures and links ------------------------------------------

// Puts a scene's texts into the fields and draws, as the program opens one;
// returns the reason when the scene is refused (the fields stay).
function openScene(content, name) {
  pushTexts();
  const error = core.readScene(content, name);
  if (error) return error;
  sceneTitle = core.sceneTitle();
  sceneDescription = core.sceneDescription();
  pullTexts();
  // The scene's look is drawn, and shown in the look's controls.
  showLook();
  plocha();
  return null;
}

function download(blob, name) {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

function fileName(title, extension) {
  const base = (title || "surface").toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-|-$/g, "");
  return `${base || "surface"}.${extension}`;
}

function currentLink() {
  pushTexts();
  const fragment = linkOfTexts(core.fields, core.texts(), sceneTitle, look);
  return `${location.href.split("#")[0]}${fragment ? `#${fragment}` : ""}`;
}

function updateLink() {
  history.replaceState(null, "", currentLink());
}

async function copyLink() {
  const link = currentLink();
  try {
    await navigator.clipboard.writeText(link);
    showMessage(`Link copied: ${link}`);
  } catch {
    showMessage(`Copy this link: ${link}`);
  }
}

async function wireScenes() {
  const select = $("examples");
  let gallery = [];
  try {
    const response = await fetch("gallery.json");
    gallery = await response.json();
  } catch {
    select.disabled = true;
  }
  for (const [i, scene] of gallery.entries()) {
    const option = document.createElement("option");
    option.value = String(i);
    option.textContent = scene.title;
    option.title = scene.description;
    select.append(option);
  }
  select.addEventListener("change", () => {
    const scene = gallery[Number(select.value)];
    if (!scene) return;
    const error = openScene(scene.text, scene.file);
    if (error) showMessage(error);
    select.value = "";
  });

  const input = $("open-file");
  $("open").addEventListener("click", () => input.click());
  input.addEventListener("change", async () => {
    const file = input.files[0];
    input.value = "";
    if (!file) return;
    if (file.size > SceneFileLimit) {
      showMessage(`${file.name}: the file is larger than a scene can be`);
      return;
    }
    const error = openScene(new Uint8Array(await file.arrayBuffer()), file.name);
    if (error) showMessage(error);
  });
  $("save-scene").addEventListener("click", () => {
    pushTexts();
    try {
      const json = core.writeScene(sceneTitle, sceneDescription);
      download(new Blob([json], { type: "application/json" }), fileName(sceneTitle, "quorvane"));
    } catch (e) {
      showMessage(e.message);
    }
  });
  $("save-png").addEventListener("click", () => {
    canvas.toBlob((blob) => blob && download(blob, fileName(sceneTitle, "png")), "image/png");
  });
  $("copy-link").addEventListener("click", copyLink);
}

// ---- the look: grid, depth, shading, colour, palette, colours, ribbon, aspect

// The colours a person may choose, and the designed colour each stands for
// until chosen.
const colourKeys = ["front", "back", "background"];

// Fills the lists the core offers: the desktop's grids and the palettes.
function offerLook() {
  const grids = $("grid-preset");
  for (const grid of core.offers.grids) grids.append(new Option(grid.replace(",", " x "), grid));
  grids.append(new Option("Other…", ""));
  $("grid").title = `Steps of r and of s, as NR,NS (at most ${core.offers.maxFacets} facets, (NR + 1) x (NS + 1)); Enter takes it`;
  for (const name of core.offers.palettes) $("palette").append(new Option(name, name));
}

// The controls show the look in force.
function showLook() {
  look = core.look();
  const text = Object.fromEntries(look.map((t) => [t.key, t.text]));
  const designed = Object.fromEntries(look.map((t) => [t.key, t.designed]));
  $("grid").value = text.grid;
  $("grid-preset").value = core.offers.grids.includes(text.grid) ? text.grid : "";
  $("axis").checked = text.axis === "shown";
  for (const key of ["depth", "shading", "colour", "aspect"]) $(key).value = text[key];
  // A palette is in force only where a value picks the colour.
  $("palette").value = text.colour === "sides" ? "" : text.palette;
  for (const key of colourKeys) {
    $(key).value = text[key] || core.offers.colours[key];
    $(`${key}-designed`).disabled = designed[key];
  }
}

// Takes the look in force with the given texts changed ("" takes a colour
// back to the designed one) and redraws; a text the core refuses is said and
// the controls go back to the look in force.
function changeLook(changes) {
  const texts = { ...core.lookTexts(), ...changes };
  for (const key of Object.keys(texts)) if (texts[key] === "") delete texts[key];
  const error = core.setLook(texts);
  showLook();
  if (error) {
    showMessage(error);
    return;
  }
  plocha();
}

function wireLook() {
  // Enter and the change that follows it take a grid once.
  const grid = () => {
    const text = $("grid").value.trim();
    if (text !== core.lookTexts().grid) changeLook({ grid: text });
  };
  $("grid").addEventListener("change", grid);
  $("grid").addEventListener("keydown", (e) => e.key === "Enter" && grid());
  $("grid-preset").addEventListener("change", () => {
    if ($("grid-preset").value) changeLook({ grid: $("grid-preset").value });
    else $("grid").focus();
  });
  for (const key of ["depth", "shading", "colour", "aspect"])
    $(key).addEventListener("change", () => changeLook({ [key]: $(key).value }));
  $("axis").addEventListener("change", () => changeLook({ axis: $("axis").checked ? "shown" : "hidden" }));
  // A palette chosen under the two sides colours by z, as on the desktop.
  $("palette").addEventListener("change", () => {
    const colour = $("colour").value === "sides" ? "z" : $("colour").value;
    changeLook({ palette: $("palette").value, colour });
  });
  // A colour picker reports every colour it passes: one drawing an
  // animation frame, of the colour last reported.
  let colourFrame = 0;
  for (const key of colourKeys) {
    $(key).addEventListener("input", () => {
      cancelAnimationFrame(colourFrame);
      colourFrame = requestAnimationFrame(() => changeLook({ [key]: $(key).value }));
    });
    $(`${key}-designed`).addEventListener("click", () => changeLook({ [key]: "" }));
  }
}

// The surface of the address, when it names one: its texts go into the
// fields; an address that cannot be read leaves the defaults and says why.
function openLink() {
  const fragment = location.hash.replace(/^#/, "");
  if (!fragment) return;
  const scene = sceneOfLink(core.fields, core.look().map((t) => t.key), fragment);
  const error = scene.error ?? core.readScene(scene.json, "link");
  if (error) {
    const reason = error.replace(/^link:\d+:\d+: /, "");
    showMessage(`This link's surface cannot be read (${reason}); the defaults are shown instead.`);
    return;
  }
  sceneTitle = core.sceneTitle();
  sceneDescription = core.sceneDescription();
  pullTexts();
}

// ---- start ---------------------------------------------------------------

async function start() {
  core = new Core(await createQuorvane());
  for (const f of core.fields) control(f.name).value = f.default;
  openLink();
  const linkMessage = $("message").hidden ? null : $("message").textContent;
  for (const spin of ["SpinEditAlfa", "SpinEditBeta"]) wireSpin(control(spin));
  for (const name of ["EditX1", "EditX2", "EditY1"])
    control(name).addEventListener("focusout", (e) => isControlExit(e) && setY2());
  // Enter in any field redraws at once.
  $("panel").addEventListener("keydown", (e) => {
    if (e.key === "Enter" && e.target instanceof HTMLInputElement) {
      e.preventDefault();
      plocha();
    }
  });
  $("panel").addEventListener("submit", (e) => e.preventDefault());
  $("Start_Button").addEventListener("click", () => sroubuj());
  wirePicture();
  offerLook();
  wireLook();
  showLook();
  // The program starts with a picture: the opening drawing of the angles.
  plocha();
  if (linkMessage) showMessage(linkMessage);
  await wireScenes();
  setState("idle");
  document.body.dataset.ready = "true";
}

start().catch((e) => {
  showMessage(`Quorvane could not start: ${e.message ?? e}`);
  setState("failed");
});
