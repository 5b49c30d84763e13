// The core as a WebAssembly module for the web page: one drawing kept for the
// page's life, as the program keeps one, behind a narrow C interface. Texts
// cross it as UTF-8; a text the module returns stays valid until the next
// call that returns one.
#include <emscripten/emscripten.h>

#include <algorithm>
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
#include "core/painting.h"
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

// The drawing's look and aspect, as a scene holds them.
quorvane::TScene PageLook() {
  quorvane::TScene scene;
  scene.Aspect = Module().Drawing.Aspect();
  scene.Look = Module().Drawing.FineOptions();
  return scene;
}

// A look for the drawings to come, drawn on the page's one thread.
void SetLook(quorvane::TFineOptions look) {
  look.Threads = 1;
  Module().Drawing.SetFineOptions(look);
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

// The look of the drawings to come and the aspect, as JSON: an array of
// {"key", "text", "designed"} in the order a scene file holds them, each key
// a scene file's (quorvane-render's option of the same name takes the same
// text; "axis" is "shown" or "hidden", for --no-axis), its text in force
// ("" for a colour not chosen: the designed one) and whether that is the
// designed choice. A scene read sets them.
EMSCRIPTEN_KEEPALIVE const char* qv_look() {
  nlohmann::json texts = nlohmann::json::array();
  for (const quorvane::TLookText& t : quorvane::LookTexts(PageLook()))
    texts.push_back({{"key", t.Key}, {"text", t.Text}, {"designed", t.Designed}});
  return Return(texts.dump());
}

// Sets the whole look and aspect from a JSON object of key and text, each
// read by the scene file's reader; a key left out takes the designed choice.
// The page draws on one thread. Returns "" or why the look is refused, which
// leaves it as it was.
EMSCRIPTEN_KEEPALIVE const char* qv_set_look(const char* json) {
  // The object's members in their order, a repeated key kept twice (the
  // parsed object keeps only its last value), so that they are read as the
  // scene file's reader reads a file's.
  std::vector<std::pair<std::string, nlohmann::json>> pairs;
  const auto member = [&pairs](int depth, nlohmann::json::parse_event_t event,
                               nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (depth != 1) return true;
    if (event == Event::key)
      pairs.emplace_back(parsed.get<std::string>(), nlohmann::json());
    else if ((event == Event::value || event == Event::object_end || event == Event::array_end) &&
             !pairs.empty())
      pairs.back().second = parsed;
    return true;
  };
  if (!nlohmann::json::parse(json, member, false).is_object())
    return Return("the look is not an object of texts");
  quorvane::TScene scene;
  std::vector<std::string> seen;
  for (const auto& [key, text] : pairs) {
    if (std::find(seen.begin(), seen.end(), key) != seen.end())
      return Return(quorvane::RepeatedKeyReason(key));
    seen.push_back(key);
    if (!text.is_string()) return Return("\"" + key + "\" is not a text");
    if (const auto error = quorvane::ReadLookText(key, text.get<std::string>(), scene))
      return Return(*error);
  }
  TModule& m = Module();
  m.Drawing.SetAspect(scene.Aspect);
  SetLook(scene.Look);
  return Return("");
}

// What the page offers besides what a person types, as JSON: the grids of
// the desktop's menu ("NR,NS", the designed one first), the most facets a
// grid may make, the palettes' names and the designed colours ("#rrggbb")
// that a colour not chosen stands for.
EMSCRIPTEN_KEEPALIVE const char* qv_look_offers() {
  nlohmann::json grids = nlohmann::json::array(), palettes = nlohmann::json::array();
  for (const quorvane::TGridPreset& g : quorvane::GridPresets)
    grids.push_back(std::to_string(g.R) + "," + std::to_string(g.S));
  for (const quorvane::TPalette p : quorvane::Palettes)
    palettes.push_back(quorvane::PaletteName(p));
  const nlohmann::json offers = {{"grids", grids},
                                 {"maxFacets", quorvane::MaxGridFacets},
                                 {"palettes", palettes},
                                 {"colours",
                                  {{"front", quorvane::ColourText(quorvane::FrontFaceColor)},
                                   {"back", quorvane::ColourText(quorvane::BackFaceColor)},
                                   {"background", quorvane::ColourText(quorvane::Background)}}}};
  return Return(offers.dump());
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
  SetLook(scene.Look);
  return 0;
}
EMSCRIPTEN_KEEPALIVE const char* qv_scene_title() { return Return(Module().Title); }
EMSCRIPTEN_KEEPALIVE const char* qv_scene_description() { return Return(Module().Description); }
// The fields as a scene file with the given title and description; "" with
// the reason in qv_error when a text cannot be written.
EMSCRIPTEN_KEEPALIVE const char* qv_write_scene(const char* title, const char* description) {
  TModule& m = Module();
  quorvane::TScene scene = PageLook();
  scene.Title = title;
  scene.Description = description;
  for (const quorvane::TPanelField& f : PanelFields)
    scene.Texts.*f.Text = quorvane::Windows1250ToUtf8(m.Texts.*f.Text);
  std::string json;
  m.Error.clear();
  if (!quorvane::SceneToJson(scene, json, m.Error)) return Return("");
  return Return(json);
}

}  // extern "C"
