// The page's view of the WebAssembly module (src/web/quorvane_web.cpp): the
// sixteen field texts and the look in, a drawing by either road, and the
// picture, the frames of a build-up, the counts, the formula reports and the
// fault out. offers holds what the look's controls offer: {grids (the
// designed one first), maxFacets, palettes, colours: {front, back,
// background}} (the designed colours).
// The page and the module's own tests use it alike.

export class Core {
  constructor(module) {
    this.m = module;
    const f = (name, ret, args) => module.cwrap(name, ret, args);
    this.fieldCount = f("qv_field_count", "number", [])();
    this._fieldName = f("qv_field_name", "string", ["number"]);
    this._fieldDefault = f("qv_field_default", "string", ["number"]);
    this._setField = f("qv_set_field", null, ["number", "string"]);
    this._field = f("qv_field", "string", ["number"]);
    this._draw = f("qv_draw", "number", ["number"]);
    this._setY2 = f("qv_set_y2", "number", []);
    this._look = f("qv_look", "string", []);
    this._setLook = f("qv_set_look", "string", ["string"]);
    this.offers = JSON.parse(f("qv_look_offers", "string", [])());
    this._zoom = f("qv_zoom", null, ["number"]);
    this._width = f("qv_picture_width", "number", []);
    this._height = f("qv_picture_height", "number", []);
    this._picture = f("qv_picture", "number", []);
    this._frameCount = f("qv_frame_count", "number", []);
    this._frame = f("qv_frame", "number", ["number"]);
    this._framePause = f("qv_frame_pause", "number", ["number"]);
    this._releaseFrames = f("qv_release_frames", null, []);
    this._results = f("qv_results", "string", []);
    this._error = f("qv_error", "string", []);
    this._readScene = f("qv_read_scene", "number", ["number", "number", "string"]);
    this._spinValue = f("qv_spin_value", "number", ["string"]);
    this._fieldKey = f("qv_field_key", "string", ["number"]);
    this._sceneTitle = f("qv_scene_title", "string", []);
    this._sceneDescription = f("qv_scene_description", "string", []);
    this._writeScene = f("qv_write_scene", "string", ["string", "string"]);
    // The fields by their controls' names, with their default texts.
    this.fields = [];
    for (let i = 0; i < this.fieldCount; ++i)
      this.fields.push({
        name: this._fieldName(i), default: this._fieldDefault(i), key: this._fieldKey(i),
      });
  }

  index(name) {
    const i = this.fields.findIndex((f) => f.name === name);
    if (i < 0) throw new Error(`no field ${name}`);
    return i;
  }
  setText(name, text) {
    this._setField(this.index(name), text);
  }
  text(name) {
    return this._field(this.index(name));
  }
  // Every field's text, by name.
  texts() {
    const out = {};
    for (const f of this.fields) out[f.name] = this.text(f.name);
    return out;
  }
  setTexts(texts) {
    for (const [name, text] of Object.entries(texts)) this.setText(name, text);
  }

  // Draws from the fields: the full redraw (buildUp false) or Start's
  // build-up. Returns the results (see results()).
  draw(buildUp = false) {
    this._draw(buildUp ? 1 : 0);
    return this.results();
  }
  // {facets, triangles, filled, frames, repaints, strips, error, reports}:
  // error is the fault's message or null, reports the feedback of x, y and z
  // (null for a formula without a domain error).
  results() {
    return JSON.parse(this._results());
  }
  // The look of the drawings to come and the aspect: [{key, text,
  // designed}] in a scene file's order, each key and text as a scene file
  // and quorvane-render have them ("" for a colour not chosen). A scene read
  // sets them.
  look() {
    return JSON.parse(this._look());
  }
  // The look's texts in force by key, the colours not chosen left out.
  lookTexts() {
    return Object.fromEntries(this.look().filter((t) => t.text !== "").map((t) => [t.key, t.text]));
  }
  // Sets the whole look from texts by key (a key left out: the designed
  // choice), read by the scene file's reader. Returns null, or why it is
  // refused (the look then stays as it was).
  setLook(texts) {
    return this._setLook(JSON.stringify(texts)) || null;
  }
  // Leaving x1, x2 or y1: sets y2 for the 500 x 500 client area. Returns
  // null, or the fault's message (y2 then stays as it was).
  setY2() {
    return this._setY2() === 0 ? null : this._error();
  }
  // The wheel over the picture (notches away from the user positive).
  zoom(notches) {
    this._zoom(notches);
  }

  get width() {
    return this._width();
  }
  get height() {
    return this._height();
  }
  // RGBA bytes, a copy.
  picture() {
    return this._copy(this._picture());
  }
  frameCount() {
    return this._frameCount();
  }
  frame(i) {
    return this._copy(this._frame(i));
  }
  framePause(i) {
    return this._framePause(i);
  }
  releaseFrames() {
    this._releaseFrames();
  }
  _copy(ptr) {
    const n = this.width * this.height * 4;
    return new Uint8ClampedArray(this.m.HEAPU8.buffer, ptr, n).slice();
  }

  // A spin edit's text as its whole number.
  spinValue(text) {
    return this._spinValue(text);
  }

  // A scene file (its bytes, or a text): null when its texts are now the
  // fields', otherwise "name:line:column: reason" with the fields as they were.
  readScene(content, name) {
    const bytes = typeof content === "string" ? new TextEncoder().encode(content) : content;
    const ptr = this.m._malloc(Math.max(1, bytes.length));
    try {
      this.m.HEAPU8.set(bytes, ptr);
      return this._readScene(ptr, bytes.length, name) === 0 ? null : this._error();
    } finally {
      this.m._free(ptr);
    }
  }
  sceneTitle() {
    return this._sceneTitle();
  }
  sceneDescription() {
    return this._sceneDescription();
  }
  // The fields as a scene file's text; throws when one cannot be written.
  writeScene(title = "", description = "") {
    const json = this._writeScene(title, description);
    if (json === "") throw new Error(this._error());
    return json;
  }
}
