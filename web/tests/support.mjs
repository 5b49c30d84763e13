// What the web tests share: the paths of the builds, quorvane-render's
// pictures as RGBA, the gallery's scenes and a PNG reader for its frames.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { inflateSync } from "node:zlib";

export const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const render = process.env.QUORVANE_RENDER ?? join(root, "build/src/cli/quorvane-render");
export const webBuild = process.env.QUORVANE_WEB_BUILD ?? join(root, "build-web");

// The panel's option of each field, as quorvane-render takes it.
export const options = {
  EditX1: "--x1", EditX2: "--x2", EditY1: "--y1", EditY2: "--y2",
  EditR1: "--r1", EditR2: "--r2", EditS1: "--s1", EditS2: "--s2",
  EditRovX: "--x", EditRovY: "--y", EditRovZ: "--z",
  EditD: "--distance", EditAlfaLight: "--light-alpha", EditBetaLight: "--light-beta",
  SpinEditAlfa: "--alpha", SpinEditBeta: "--beta",
};

export const sceneDir = join(root, "data/scenes");
export const scenes = readdirSync(sceneDir)
  .filter((f) => f.endsWith(".quorvane"))
  .sort()
  .map((f) => ({ file: f, text: readFileSync(join(sceneDir, f), "utf8") }));

// A binary PPM (P6) as {width, height, rgba}.
export function readPpm(bytes) {
  let pos = 0;
  const token = () => {
    while (/\s/.test(String.fromCharCode(bytes[pos]))) ++pos;
    const start = pos;
    while (!/\s/.test(String.fromCharCode(bytes[pos]))) ++pos;
    return Buffer.from(bytes.subarray(start, pos)).toString("latin1");
  };
  if (token() !== "P6") throw new Error("not a binary PPM");
  const width = Number(token()), height = Number(token());
  token();
  ++pos;
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba.set(bytes.subarray(pos + 3 * i, pos + 3 * i + 3), 4 * i);
    rgba[4 * i + 3] = 255;
  }
  return { width, height, rgba };
}

// An 8-bit RGB or RGBA PNG, not interlaced, as {width, height, rgba}.
export function readPng(bytes) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const type = bytes.toString("latin1", pos + 4, pos + 8);
    const data = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error("unsupported PNG");
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error("unsupported PNG colour type");
    } else if (type === "IDAT") idat.push(data);
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = new Uint8Array(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let p;
      if (filter === 0) p = 0;
      else if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = (v + p) & 255;
    }
  }
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba[4 * i] = rows[i * channels];
    rgba[4 * i + 1] = rows[i * channels + 1];
    rgba[4 * i + 2] = rows[i * channels + 2];
    rgba[4 * i + 3] = 255;
  }
  return { width, height, rgba };
}

// quorvane-render's arguments for the given field texts (by control name).
export function renderArgs(texts) {
  const args = [];
  for (const [name, text] of Object.entries(texts)) args.push(options[name], text);
  return args;
}

// quorvane-render's arguments for a look's texts by key, as a scene file
// holds them ("axis": "hidden" is --no-axis).
export function lookArgs(look) {
  return Object.entries(look).flatMap(([key, text]) =>
    key === "axis" ? (text === "hidden" ? ["--no-axis"] : []) : [`--${key}`, text]);
}

// Looks that together take every choice of every key at least once, with the
// grids kept small enough to draw quickly.
export const looks = [
  {},
  { grid: "160,40" },
  { grid: "33,7", axis: "hidden", depth: "pixel" },
  { grid: "120,30", shading: "smooth" },
  { grid: "200,50", depth: "pixel", shading: "smooth", colour: "z", palette: "magma" },
  { colour: "r", palette: "grey", aspect: "round" },
  { grid: "90,24", colour: "s", palette: "cividis", shading: "smooth", axis: "hidden" },
  { colour: "z", palette: "plasma", depth: "pixel" },
  { colour: "r", palette: "inferno", back: "#ffffff" },
  { colour: "s", palette: "viridis", shading: "smooth", background: "#101820" },
  { front: "#336699", back: "#aa2200", background: "#f0f0f0", grid: "100,25" },
];

// Runs quorvane-render with args in a fresh folder; returns {picture, frames,
// status}: the final picture (from -o out.ppm), the --frames pictures when
// asked for, and the exit status (1 when a fault ended the drawing).
export function renderReference(args, { frames = false } = {}) {
  const dir = mkdtempSync(join(tmpdir(), "quorvane-web-"));
  try {
    const extra = frames ? ["--frames", join(dir, "frames")] : [];
    let status = 0;
    try {
      execFileSync(render, ["-o", join(dir, "out.ppm"), ...extra, ...args], { stdio: "pipe" });
    } catch (e) {
      if (typeof e.status !== "number") throw e;
      status = e.status;
    }
    const picture = readPpm(readFileSync(join(dir, "out.ppm")));
    const framePictures = frames
      ? readdirSync(join(dir, "frames"))
          .sort()
          .map((f) => readPng(readFileSync(join(dir, "frames", f))))
      : [];
    return { picture, frames: framePictures, status };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The first pixel where two RGBA pictures differ, as text, or null.
export function firstDifference(a, b, width) {
  if (a.length !== b.length) return `sizes differ: ${a.length} and ${b.length} bytes`;
  const bytes = (p) => Buffer.from(p.buffer, p.byteOffset, p.length);
  if (bytes(a).equals(bytes(b))) return null;
  for (let i = 0; i < a.length; ++i)
    if (a[i] !== b[i]) {
      const p = i >> 2;
      return `pixel (${p % width}, ${Math.floor(p / width)}) differs`;
    }
  return null;
}

// A small seeded generator, so a failing case can be run again.
export function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Random settings within what a person types: a few formulas combined, the
// limits, the angles, the distance, the light, the window.
export function randomSettings(next) {
  const pick = (list) => list[Math.floor(next() * list.length)];
  const num = (lo, hi, digits = 2) => (lo + next() * (hi - lo)).toFixed(digits);
  const terms = ["sin(r)", "cos(s)", "r*s", "sqr(r)", "sqrt(abs(s))", "exp(r/4)", "ln(s+2)",
    "arctan(r)", "cos(r)*(1+s)", "sin(s)*r", "0.5", "abs(r-s)", "tan(s/3)"];
  const formula = () => `${pick(terms)}${pick(["+", "-", "*"])}${pick(terms)}`;
  return {
    EditX1: num(-15, -5), EditX2: num(5, 15), EditY1: num(-15, -5), EditY2: num(5, 15),
    EditR1: num(-7, 0), EditR2: num(0.5, 7), EditS1: num(-3, 0), EditS2: num(0.5, 6.28),
    EditRovX: formula(), EditRovY: formula(), EditRovZ: formula(),
    EditD: num(10, 80, 1), EditAlfaLight: num(0, 90, 0), EditBetaLight: num(0, 90, 0),
    SpinEditAlfa: String(5 * Math.floor(next() * 19)), SpinEditBeta: String(5 * Math.floor(next() * 19)),
  };
}

// Serves a folder of static files on 127.0.0.1 at a free port, as any static
// host would; returns {url, close}.
export async function serve(dir) {
  const { createServer } = await import("node:http");
  const types = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
    ".css": "text/css", ".json": "application/json", ".wasm": "application/wasm",
  };
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = join(dir, path.endsWith("/") ? `${path}index.html` : path);
    if (!file.startsWith(dir)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = readFileSync(file);
      const ext = file.slice(file.lastIndexOf("."));
      res.writeHead(200, { "Content-Type": types[ext] ?? "application/octet-stream" }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// Debian's chromium (or the one a setting names), headless, through
// playwright-core, which never downloads a browser of its own.
export async function launchChromium() {
  const { chromium } = await import("playwright-core");
  const which = (name) => {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      return "";
    }
  };
  const executablePath = process.env.QUORVANE_CHROMIUM || which("chromium") || which("chromium-browser");
  if (!executablePath) throw new Error("no chromium on PATH (scripts/install-deps installs it)");
  return chromium.launch({
    executablePath,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
}
