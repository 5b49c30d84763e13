// The core as a WebAssembly module for the web page: one drawing kept for the
// page's life, as the program keeps one, behind a narrow C interface. Texts
// cross it as UTF-8; a text the module returns stays valid until the next
// call that returns one.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <exception>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/checked.h"
#include "core/drawing.h"
#include "core/fine_options.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/panel_fields.h"
#include "core/portable.h"
#include "core/settings.h"
#include "core/text_encoding.h"
#include "core/view_window.h"
#include "io/scene_file.h"

namespace {

using quorvane::PanelFields;

constexpr int32_t FieldCount = static_cast<int32_t>(std::size(PanelFields));

// The view window's client area, whose aspect sets the upper y edge.
constexpr int32_t ClientWidth = 500, ClientHeight = 500;
// The wheel over the picture divides (away from you) or multiplies (toward
// you) the eye's distance by this a notch, as the program does.
constexpr double ZoomFactor = 1.25;

// The page's window: it keeps a copy of every picture a build-up brings to
// the screen, with the pause after it, for the page to show one by one.
class TPageWindow : public quorvane::IViewWindow {
 public:
  struct TFrame {
    std::vector<uint8_t> Bgr;
    int32_t PauseAfter = 0;
  };

  explicit TPageWindow(const quorvane::TPicture& picture) : picture_(picture) {}
  void Show() override {}
  void Repaint() override {
    if (!recording_) return;
    const auto bytes = picture_.Bytes();
    frames_.push_back({std::vector<uint8_t>(bytes.begin(), bytes.end()), 0});
  }
  void Pause(int32_t milliseconds) override {
    if (!frames_.empty()) frames_.back().PauseAfter += milliseconds;
  }
  bool LooksAtEveryFrame() const override { return recording_; }

  void Record(bool on) {
    recording_ = on;
    frames_.clear();
  }
  std::vector<TFrame>& Frames() { return frames_; }

 private:
  const quorvane::TPicture& picture_;
  bool recording_ = false;
  std::vector<TFrame> frames_;
};

struct TModule {
  quorvane::TDrawing Drawing;
  TPageWindow Window{Drawing.Picture()};
  quorvane::TPanelTexts Texts;  // Windows-1250, as the core takes them
  std::string Title, Description;
  std::string Returned;  // the text last returned
  std::string Error;     // what the last call that failed said
  std::vector<uint8_t> Rgba;
};

TModule& Module() {
  static TModule module;
  return module;
}

const char* Return(std::string text) {
  Module().Returned = std::move(text);
  return Module().Returned.c_str();
}

std::string& FieldText(int32_t field) { return Module().Texts.*PanelFields[field].Text; }

bool ValidField(int32_t field) { return field >= 0 && field < FieldCount; }

// Runs one handler as the program's do: a fault (or a lack of memory) ends it
// with its message in Error; false then.
template <class F>
bool Run(F&& handler) {
  Module().Error.clear();
  try {
    handler();
    return true;
  } catch (const quorvane::FloatFault& fault) {
    Module().Error = fault.what();
  } catch (const std::bad_alloc&) {
    Module().Error = "Out of memory";
  } catch (const std::exception& e) {
    Module().Error = e.what();
  }
  return false;
}

// BGR rows to the RGBA a canvas takes.
uint8_t* ToRgba(const uint8_t* bgr, std::size_t pixels) {
  std::vector<uint8_t>& rgba = Module().Rgba;
  rgba.resize(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    rgba[4 * i] = bgr[3 * i + 2];
    rgba[4 * i + 1] = bgr[3 * i + 1];
    rgba[4 * i + 2] = bgr[3 * i];
    rgba[4 * i + 3] = 255;
  }
  return rgba.data();
}

std::size_t PicturePixels() {
  const quorvane::TPicture& p = Module().Drawing.Picture();
  return static_cast<std::size_t>(p.Width()) * static_cast<std::size_t>(p.Height());
}

}  // namespace

extern "C" {

// The panel's fields, in the order of PanelFields.
EMSCRIPTEN_KEEPALIVE int32_t qv_field_count() { return FieldCount; }
EMSCRIPTEN_KEEPALIVE const char* qv_field_name(int32_t field) {
  return ValidField(field) ? PanelFields[field].Name : "";
}
EMSCRIPTEN_KEEPALIVE const char* qv_field_default(int32_t field) {
  return ValidField(field) ? PanelFields[field].Default : "";
}
// quorvane-render's option without its dashes: the field's key in a scene.
EMSCRIPTEN_KEEPALIVE const char* qv_field_key(int32_t field) {
  return ValidField(field) ? PanelFields[field].Option + 2 : "";
}
// A spin edit's text as its whole number (not limited to the range).
EMSCRIPTEN_KEEPALIVE int32_t qv_spin_value(const char* utf8) {
  return quorvane::SpinEditValue(quorvane::Utf8ToWindows1250(utf8));
}
EMSCRIPTEN_KEEPALIVE void qv_set_field(int32_t field, const char* utf8) {
  if (ValidField(field)) FieldText(field) = quorvane::Utf8ToWindows1250(utf8);
}
EMSCRIPTEN_KEEPALIVE const char* qv_field(int32_t field) {
  return Return(ValidField(field) ? quorvane::Windows1250ToUtf8(FieldText(field)) : "");
}

// Draws from the fields: the full redraw of an angle change (build_up 0) or
// Start's build-up (1), whose every frame is kept for qv_frame. Returns 1
// when a fault ended the drawing (qv_error tells it), 0 otherwise.
EMSCRIPTEN_KEEPALIVE int32_t qv_draw(int32_t build_up) {
  TModule& m = Module();
  m.Window.Record(build_up != 0);
  const bool ok = Run([&] {
    if (build_up)
      m.Drawing.Sroubuj(m.Texts, m.Window);
    else
      m.Drawing.Plocha(m.Texts, m.Window);
  });
  return ok ? 0 : 1;
}

// The picture's options beyond the panel, as quorvane-render takes them:
// the grid ("NR,NS"), the ribbon beside the z axis (axis 0 leaves it out) and
// the depth ("sort" or "pixel"). The designed drawing is "80,20", 1, "sort".
// The page draws on one thread. Returns "" or why an option is refused,
// which leaves every option as it was.
EMSCRIPTEN_KEEPALIVE const char* qv_set_picture_options(const char* grid, int32_t axis,
                                                        const char* depth) {
  quorvane::TFineOptions options = Module().Drawing.FineOptions();
  if (const auto error = quorvane::ParseGrid(grid, options)) return Return("grid: " + *error);
  if (const auto error = quorvane::ParseDepthMode(depth, options))
    return Return("depth: " + *error);
  options.Axis = axis != 0;
  options.Threads = 1;
  Module().Drawing.SetFineOptions(options);
  return Return("");
}

// The picture's options in force (a scene read sets them) as JSON:
// {"grid": "NR,NS", "axis": true or false, "depth": "sort" or "pixel"}.
EMSCRIPTEN_KEEPALIVE const char* qv_picture_options() {
  const quorvane::TFineOptions& options = Module().Drawing.FineOptions();
  const nlohmann::json json = {
      {"grid", std::to_string(options.GridR) + "," + std::to_string(options.GridS)},
      {"axis", options.Axis},
      {"depth", options.Depth == quorvane::TDepthMode::Pixel ? "pixel" : "sort"}};
  return Return(json.dump());
}

// On leaving EditX1, EditX2 or EditY1: the upper y edge for the view
// window's 500 x 500 client area (or the whole picture, under the round
// aspect of the scene read last) goes into EditY2. 1 on a fault, which
// leaves EditY2 as it was.
EMSCRIPTEN_KEEPALIVE int32_t qv_set_y2() {
  TModule& m = Module();
  const bool ok = Run([&] {
    m.Texts.EditY2 =
        m.Drawing.SetY2(m.Texts.EditX1, m.Texts.EditX2, m.Texts.EditY1, ClientWidth, ClientHeight);
  });
  return ok ? 0 : 1;
}

// The wheel over the picture, notches away from the user positive: the
// distance divided or multiplied by 1.25 a notch, written as the shortest
// text that reads back to it. A text that cannot be read, or a product beyond
// the Double range, leaves the field as it is.
EMSCRIPTEN_KEEPALIVE void qv_zoom(int32_t notches) {
  TModule& m = Module();
  try {
    double distance = quorvane::TextToReal(m.Texts.EditD);
    for (; notches > 0; --notches) distance /= ZoomFactor;
    for (; notches < 0; ++notches) distance *= ZoomFactor;
    if (std::isfinite(distance)) m.Texts.EditD = quorvane::ShortestDigits(distance);
  } catch (const quorvane::FloatFault&) {
  }
}

// The picture as it is now, RGBA rows, width x height.
EMSCRIPTEN_KEEPALIVE int32_t qv_picture_width() { return Module().Drawing.Picture().Width(); }
EMSCRIPTEN_KEEPALIVE int32_t qv_picture_height() { return Module().Drawing.Picture().Height(); }
EMSCRIPTEN_KEEPALIVE uint8_t* qv_picture() {
  return ToRgba(Module().Drawing.Picture().Bytes().data(), PicturePixels());
}

// The frames the last build-up brought to the screen, as RGBA rows, and the
// milliseconds it held each one; qv_release_frames gives their memory back.
EMSCRIPTEN_KEEPALIVE int32_t qv_frame_count() {
  return static_cast<int32_t>(Module().Window.Frames().size());
}
EMSCRIPTEN_KEEPALIVE uint8_t* qv_frame(int32_t frame) {
  auto& frames = Module().Window.Frames();
  if (frame < 0 || frame >= static_cast<int32_t>(frames.size())) return nullptr;
  return ToRgba(frames[static_cast<std::size_t>(frame)].Bgr.data(), PicturePixels());
}
EMSCRIPTEN_KEEPALIVE int32_t qv_frame_pause(int32_t frame) {
  auto& frames = Module().Window.Frames();
  if (frame < 0 || frame >= static_cast<int32_t>(frames.size())) return 0;
  return frames[static_cast<std::size_t>(frame)].PauseAfter;
}
EMSCRIPTEN_KEEPALIVE void qv_release_frames() {
  std::vector<TPageWindow::TFrame>().swap(Module().Window.Frames());
}

// What the last drawing left, as JSON: the counts, the fault's message (or
// null) and, for x, y and z, the first domain error's feedback (or null).
EMSCRIPTEN_KEEPALIVE const char* qv_results() {
  const quorvane::TDrawing& d = Module().Drawing;
  nlohmann::json reports = nlohmann::json::array();
  for (const quorvane::TFormulaReport& r : d.Reports())
    reports.push_back(
        r.Failed() ? nlohmann::json(quorvane::Windows1250ToUtf8(quorvane::FormulaReportWords(r)))
                   : nlohmann::json());
  const nlohmann::json results = {
      {"facets", d.Facets().Size()},
      {"triangles", d.Stats().Triangles},
      {"filled", d.Stats().Filled},
      {"frames", d.Stats().Frames},
      {"repaints", d.Stats().Repaints},
      {"strips", d.Stats().Strips},
      {"error", d.Fault() ? nlohmann::json(*d.Fault()) : nlohmann::json()},
      {"reports", reports},
  };
  return Return(results.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The message of the last call that failed (a fault, a scene that is not
// one), or "".
EMSCRIPTEN_KEEPALIVE const char* qv_error() { return Return(Module().Error); }

// Scenes, read and written by the program's own rules. qv_read_scene puts
// every text of a scene into the fields and its look into the drawing, as
// the program opens a scene, and returns 0, or returns 1 with
// "name:line:column: reason" in qv_error and the fields as they were.
// The file's bytes are taken as they are, so that bytes that are not UTF-8
// are refused as the program refuses them.
EMSCRIPTEN_KEEPALIVE int32_t qv_read_scene(const char* bytes, int32_t size, const char* name) {
  TModule& m = Module();
  quorvane::TScene scene;
  m.Error.clear();
  if (size < 0 || static_cast<std::size_t>(size) > quorvane::SceneFileLimit) {
    m.Error = std::string(name) + ": the file is larger than a scene can be";
    return 1;
  }
  if (!quorvane::ParseScene(std::string_view(bytes, static_cast<std::size_t>(size)), name, scene,
                            m.Error))
    return 1;
  for (const quorvane::TPanelField& f : PanelFields)
    m.Texts.*f.Text = quorvane::Utf8ToWindows1250(scene.Texts.*f.Text);
  m.Title = scene.Title;
  m.Description = scene.Description;
  m.Drawing.SetAspect(scene.Aspect);
  // The scene's look, drawn on the page's one thread.
  quorvane::TFineOptions look = scene.Look;
  look.Threads = 1;
  m.Drawing.SetFineOptions(look);
  return 0;
}
EMSCRIPTEN_KEEPALIVE const char* qv_scene_title() { return Return(Module().Title); }
EMSCRIPTEN_KEEPALIVE const char* qv_scene_description() { return Return(Module().Description); }
// The fields as a scene file with the given title and description; "" with
// the reason in qv_error when a text cannot be written.
EMSCRIPTEN_KEEPALIVE const char* qv_write_scene(const char* title, const char* description) {
  TModule& m = Module();
  quorvane::TScene scene;
  scene.Title = title;
  scene.Description = description;
  for (const quorvane::TPanelField& f : PanelFields)
    scene.Texts.*f.Text = quorvane::Windows1250ToUtf8(m.Texts.*f.Text);
  scene.Aspect = m.Drawing.Aspect();
  scene.Look = m.Drawing.FineOptions();
  std::string json;
  m.Error.clear();
  if (!quorvane::SceneToJson(scene, json, m.Error)) return Return("");
  return Return(json);
}

}  // extern "C"
