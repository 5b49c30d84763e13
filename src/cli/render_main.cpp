// quorvane-render: draws the surface as the view window would after the same
// inputs, with no window and no pause, and writes the whole picture.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_args.h"
#include "cli/render_exports.h"
#include "cli/tool_output.h"
#include "core/checked.h"
#include "core/drawing.h"
#include "core/fine_options.h"
#include "core/out_of_memory.h"
#include "core/panel_fields.h"
#include "core/settings.h"
#include "core/text_encoding.h"
#include "io/icon.h"
#include "io/mesh_io.h"
#include "io/picture_io.h"
#include "io/scene_file.h"

namespace {

using quorvane::cli::OptionSpec;
using quorvane::cli::UsageError;

constexpr std::string_view Tool = "quorvane-render";

constexpr std::string_view HelpTop = R"(Usage: quorvane-render [OPTIONS]

Draws the surface x(r,s), y(r,s), z(r,s) exactly as the view window does after
the same inputs, with no window and no pause, and writes the 500 x 600 picture.

Output (at least one of these):
  -o, --output FILE     the picture; .png, .bmp (24-bit) or .ppm (binary P6);
                        .svg or .pdf: the painted triangles as vector shapes;
                        .webp: an animation of --turntable or --build-up
  --scale F             with -o FILE.png: the triangles drawn anti-aliased at
                        F times the size (F from 1 to 16) instead of the
                        exact picture; with --depth pixel, the picture drawn
                        at F times the size (F up to 8) and scaled down
  --turntable N         N pictures turning the horizontal viewing angle once
                        round from --alpha (N divides 360), each a full
                        redraw; to -o FILE.webp and/or --frames DIR
  --stats               one line of JSON on standard output: facets,
                        triangles, filled, frames, repaints, error
  --mesh FILE           the drawing's facets as a mesh: .obj (quads) or .stl
                        (binary, the two triangles of each facet as painted);
                        facets with a corner at the failure value 1e20 are
                        left out and counted on standard error
  --mesh-ribbon         keep the ribbon beside the z axis in the mesh
  --frames DIR          the picture after every repaint, as DIR/frame-001.png,
                        DIR/frame-002.png and so on (DIR is made if missing)
  --icon SIZE           write -o FILE as a SIZE x SIZE icon instead: the
                        visible 500 x 500 part of the picture, scaled down
  --save-scene FILE     the fields and the look (the aspect, the grid, the
                        ribbon, the depth, the shading and the colours), after
                        all the options, as a scene file (.quorvane)

Scenes:
  --scene FILE          take every field and the look from a scene file: a
                        field or a look the file does not name takes its
                        default; field and look options after --scene
                        override the file
  --title TEXT          the title --save-scene writes [the scene's]
  --description TEXT    the description --save-scene writes [the scene's]

Drawing:
  --build-up            draw as Start does, frame by frame (without the pause),
                        instead of the full redraw of an angle change
  --sync-y2 WxH         first set y2 as leaving the x1 field does for a view
                        client area W pixels wide and H high, then draw with
                        its two-decimal text
  --aspect designed|round
                        the aspect --sync-y2 gives y2 [the scene's, else
                        designed]: designed, that of the client area WxH;
                        round, that of the whole 500 x 600 picture, so that a
                        circle stays round; --save-scene writes it
  --grid NR,NS          r and s in NR and NS equal steps between their limits
                        [80,20]; the grid makes (NR + 1) x (NS + 1) facets, at
                        most 4194304
  --no-axis             leave out the ribbon beside the z axis
  --depth sort|pixel    sort: whole facets painted far to near [sort]; pixel:
                        every pixel keeps the surface nearest the eye, so
                        surfaces that cut each other meet along their curve
                        (.svg and .pdf keep the far-to-near order of the
                        sorted triangles: vector shapes cannot cut each other)
  --threads N           threads for a drawing other than the designed one
                        (--grid, --depth pixel or a look of its own) [the
                        processors this process may use]; the picture is the
                        same for any N

Look (the designed look unless given):
  --shading flat|smooth flat: one colour a facet [flat]; smooth: a normal at
                        each grid corner from the cells around it, the colour
                        worked out there and blended across each triangle
                        (.pdf keeps the blend as a vector shading, a
                        triangle mesh; .svg falls back to one colour a
                        triangle, the mean of its corners'; --scale keeps
                        the blend, anti-aliased)
  --colour sides|z|r|s  sides: the front and back colours [sides]; z, r or s:
                        the palette's colour at the value's place between its
                        least and greatest on the surface, lit by the same
                        light, the back darker as the back colour is to the
                        front
  --palette NAME        the palette of --colour z, r or s: viridis, cividis,
                        plasma, inferno, magma or grey [viridis]
  --front #RRGGBB       the front side's colour [#8febff]
  --back #RRGGBB        the back side's colour [#ffbc70]
  --background #RRGGBB  the picture's background [#ffffe6]

Control panel fields, texts exactly as typed (defaults in brackets):
)";

constexpr std::string_view HelpBottom = R"(
  -h, --help            this help
  --version             the version

An option's value is always the next argument, even when it is empty or begins
with a minus sign (--z -r, --alpha "").

Exit status: 0 when the drawing ended normally; 1 when a floating-point fault
ended it (the message on standard error; the picture as painted until then is
still written); 2 for a usage error or a scene file that cannot be read; 3 when
a file or standard output could not be written; 4 when the drawing or a file
needs more memory than is available (the message says which; nothing more is
written).
)";

// The help's lines for the panel's fields: the formulas first, then the
// others in the table's order; neighbours that become the same thing share a
// line, their options and defaults joined by commas.
std::string FieldHelp() {
  std::string text;
  for (const bool formulas : {true, false})
    for (std::size_t i = 0; i < std::size(quorvane::PanelFields); ++i) {
      const quorvane::TPanelField& f = quorvane::PanelFields[i];
      if ((f.Kind == quorvane::TFieldKind::Formula) != formulas) continue;
      std::string options = f.Option, defaults = f.Default;
      while (i + 1 < std::size(quorvane::PanelFields) &&
             std::string_view(quorvane::PanelFields[i + 1].Becomes) == f.Becomes) {
        ++i;
        (options += ", ") += quorvane::PanelFields[i].Option;
        (defaults += ", ") += quorvane::PanelFields[i].Default;
      }
      std::string line = "  " + options + " TEXT";
      line.resize(std::max<std::size_t>(line.size() + 1, 24), ' ');
      text += line + f.Becomes + " [" + defaults + "]\n";
    }
  return text;
}

const std::string& Help() {
  static const std::string help = std::string(HelpTop) + FieldHelp() + std::string(HelpBottom);
  return help;
}

// The tool's own options, then one for each panel field.
std::vector<OptionSpec> Specs() {
  std::vector<OptionSpec> specs = {
      {"--output", "-o", true},  {"--stats", "", false},       {"--build-up", "", false},
      {"--sync-y2", "", true},   {"--help", "-h", false},      {"--version", "", false},
      {"--mesh", "", true},      {"--mesh-ribbon", "", false}, {"--frames", "", true},
      {"--icon", "", true},      {"--scene", "", true},        {"--save-scene", "", true},
      {"--title", "", true},     {"--description", "", true},  {"--scale", "", true},
      {"--turntable", "", true}, {"--grid", "", true},         {"--no-axis", "", false},
      {"--depth", "", true},     {"--threads", "", true},      {"--aspect", "", true},
      {"--shading", "", true},   {"--colour", "", true},       {"--palette", "", true},
      {"--front", "", true},     {"--back", "", true},         {"--background", "", true},
  };
  for (const quorvane::TPanelField& f : quorvane::PanelFields)
    specs.push_back({f.Option, "", true});
  return specs;
}

struct ClientArea {
  int32_t width = 0, height = 0;
};

struct Options {
  bool help = false, version = false, build_up = false, stats = false, mesh_ribbon = false;
  int32_t icon = 0, turntable = 0;
  double scale = 0.0;
  std::string output, mesh, frames;
  std::optional<ClientArea> sync_y2;
  std::string save_scene;
  // The grid, the ribbon, the depth and the threads.
  quorvane::TFineOptions fine;
  // The fields as given (UTF-8), converted to the core's texts to draw.
  quorvane::TScene scene;
};

// A scene file given with --scene that cannot be read.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The exit status when memory ran out.
constexpr int OutOfMemoryStatus = 4;

// Memory ran out; what() says what could not be done ("reading FILE").
class NoMemory : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "WxH": two whole numbers, W and H, each at least 1: a client area of no
// width or height has no aspect to follow.
ClientArea ParseClientArea(const std::string& text) {
  ClientArea area;
  const char* const end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, area.width);
  if (ec == std::errc() && p != end && *p == 'x') {
    auto [q, ec2] = std::from_chars(p + 1, end, area.height);
    if (ec2 == std::errc() && q == end && p + 1 != q && area.width >= 1 && area.height >= 1)
      return area;
  }
  throw UsageError(
      "--sync-y2 wants WxH, a width and a height of 1 to 2147483647 pixels such as 500x500, "
      "not \"" +
      text + "\"");
}

// An icon's side: a whole number from 1 to 4096.
int32_t ParseIconSize(const std::string& text) {
  int32_t size = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (ec != std::errc() || p != text.data() + text.size() || size < 1 || size > 4096)
    throw UsageError("--icon wants a size from 1 to 4096, not \"" + text + "\"");
  return size;
}

// --aspect designed|round.
quorvane::TAspect ParseAspect(const std::string& text) {
  if (const std::optional<quorvane::TAspect> aspect = quorvane::AspectOfName(text)) return *aspect;
  throw UsageError("--aspect wants designed or round, not \"" + text + "\"");
}

// --scene FILE: every field and the look from the file, as if given here
// (a field or a look the file does not name takes its default); the
// threads are no part of a scene.
void TakeScene(const std::string& file, quorvane::TScene& scene, quorvane::TFineOptions& fine) {
  std::string error;
  bool read = false;
  try {
    read = quorvane::ReadScene(file, scene, error);
  } catch (const std::bad_alloc&) {
    throw NoMemory("reading " + file);
  }
  if (!read) throw SceneError(error);
  const quorvane::TFineOptions given = fine;
  fine = scene.Look;
  fine.Threads = given.Threads;
  fine.Road = given.Road;
}

// One option of the command line into the options.
void TakeOption(const quorvane::cli::ParsedOption& opt, Options& o) {
  if ((opt.name == "--output" || opt.name == "--mesh" || opt.name == "--frames" ||
       opt.name == "--save-scene" || opt.name == "--scene") &&
      opt.value.empty())
    throw UsageError(std::string(opt.name) + " needs a file name, not an empty text");
  if (opt.name == "--output")
    o.output = opt.value;
  else if (opt.name == "--stats")
    o.stats = true;
  else if (opt.name == "--build-up")
    o.build_up = true;
  else if (opt.name == "--sync-y2")
    o.sync_y2 = ParseClientArea(opt.value);
  else if (opt.name == "--aspect")
    o.scene.Aspect = ParseAspect(opt.value);
  else if (opt.name == "--help")
    o.help = true;
  else if (opt.name == "--version")
    o.version = true;
  else if (opt.name == "--mesh")
    o.mesh = opt.value;
  else if (opt.name == "--mesh-ribbon")
    o.mesh_ribbon = true;
  else if (opt.name == "--frames")
    o.frames = opt.value;
  else if (opt.name == "--icon")
    o.icon = ParseIconSize(opt.value);
  else if (opt.name == "--save-scene")
    o.save_scene = opt.value;
  else if (opt.name == "--title")
    o.scene.Title = opt.value;
  else if (opt.name == "--description")
    o.scene.Description = opt.value;
  else if (opt.name == "--scene")
    TakeScene(opt.value, o.scene, o.fine);
  else if (opt.name == "--scale")
    o.scale = quorvane::cli::ParseScale(opt.value);
  else if (opt.name == "--turntable")
    o.turntable = quorvane::cli::ParseTurntable(opt.value);
  else if (opt.name == "--no-axis")
    o.fine.Axis = false;
  std::optional<std::string> fine_error;
  if (opt.name == "--grid") fine_error = quorvane::ParseGrid(opt.value, o.fine);
  if (opt.name == "--depth") fine_error = quorvane::ParseDepthMode(opt.value, o.fine);
  if (opt.name == "--threads") fine_error = quorvane::ParseThreads(opt.value, o.fine);
  if (opt.name == "--shading") fine_error = quorvane::ParseShading(opt.value, o.fine);
  if (opt.name == "--colour") fine_error = quorvane::ParseColourBy(opt.value, o.fine);
  if (opt.name == "--palette") fine_error = quorvane::ParsePalette(opt.value, o.fine);
  if (opt.name == "--front") fine_error = quorvane::ParseFront(opt.value, o.fine);
  if (opt.name == "--back") fine_error = quorvane::ParseBack(opt.value, o.fine);
  if (opt.name == "--background") fine_error = quorvane::ParseBackground(opt.value, o.fine);
  if (fine_error) throw UsageError(*fine_error);
  for (const quorvane::TPanelField& f : quorvane::PanelFields)
    if (opt.name == f.Option) o.scene.Texts.*f.Text = opt.value;
}

// The outputs asked for: at least one, each of a kind the tool writes, and
// none that excludes another; a usage error says what is wrong.
void CheckOutputs(const Options& o) {
  if (o.output.empty() && !o.stats && o.mesh.empty() && o.frames.empty() && o.save_scene.empty())
    throw UsageError(
        "nothing to write: give -o FILE, --stats, --mesh FILE, --frames DIR or --save-scene FILE");
  using quorvane::OutputKind;
  const OutputKind kind = quorvane::OutputKindFromPath(o.output);
  if (!o.output.empty() && kind == OutputKind::Unknown)
    throw UsageError("the output's extension must be .png, .bmp or .ppm: " + o.output +
                     " (or .svg and .pdf for vector shapes, .webp for an animation)");
  if (kind == OutputKind::Webp && !o.build_up && o.turntable == 0)
    throw UsageError("an animation needs --turntable N or --build-up: " + o.output);
  if (o.scale > 0.0 && (kind != OutputKind::Raster ||
                        quorvane::FormatFromPath(o.output) != quorvane::PictureFormat::Png))
    throw UsageError("--scale needs -o FILE.png");
  if (o.turntable > 0) {
    if (o.build_up) throw UsageError("--turntable and --build-up exclude each other");
    if (!o.output.empty() && kind != OutputKind::Webp)
      throw UsageError("--turntable writes -o FILE.webp (or pictures with --frames DIR)");
    if (o.stats || !o.mesh.empty() || o.icon > 0)
      throw UsageError("--turntable writes only -o FILE.webp and --frames DIR");
  }
  if (o.scale > 8.0 && o.fine.Depth == quorvane::TDepthMode::Pixel)
    throw UsageError("--scale with --depth pixel goes up to 8 (the picture and its depths at " +
                     std::string("the scale are held whole)"));
  if (o.scale > 0.0 && o.fine.Depth == quorvane::TDepthMode::Pixel && !o.frames.empty())
    throw UsageError("--scale with --depth pixel writes -o FILE.png alone, without --frames");
  if (o.icon > 0 && (kind != OutputKind::Raster || o.scale > 0.0))
    throw UsageError("--icon needs -o FILE.png, .bmp or .ppm, without --scale");
  if (!o.mesh.empty() && quorvane::MeshFormatFromPath(o.mesh) == quorvane::MeshFormat::Unknown)
    throw UsageError("the mesh's extension must be .obj or .stl: " + o.mesh);
  if (o.mesh_ribbon && o.mesh.empty()) throw UsageError("--mesh-ribbon needs --mesh FILE");
  if (o.icon > 0 && o.output.empty()) throw UsageError("--icon needs -o FILE");
}

Options ParseOptions(int argc, const char* const* argv) {
  const quorvane::cli::ParsedArgs args = quorvane::cli::ParseArgs(argc, argv, Specs(), false);
  Options o;
  for (const quorvane::cli::ParsedOption& opt : args.options) TakeOption(opt, o);
  // --save-scene writes the look the drawing has.
  o.scene.Look = o.fine;
  if (!o.help && !o.version) CheckOutputs(o);
  return o;
}

// A frame that could not be written ends the drawing.
class FrameWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The view window without a window: nothing to show, nothing to wait for;
// with a frames directory, every repaint writes the picture there, and with
// an animation every repaint is its next frame, held as long as the pause
// after it.
class OffscreenWindow : public quorvane::IViewWindow {
 public:
  OffscreenWindow(const quorvane::TPicture& picture, std::string frames_dir,
                  quorvane::cli::TAnimationFrames* animation, int32_t expected_repaints)
      : picture_(picture),
        frames_dir_(std::move(frames_dir)),
        animation_(animation),
        expected_(expected_repaints) {}
  void Show() override {}
  void Repaint() override {
    ++repaints_;
    std::string error, notice;
    if (animation_ && !animation_->Add(picture_, error)) throw FrameWriteError(error);
    if (!frames_dir_.empty()) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame-%03d.png", repaints_);
      if (!quorvane::WritePicture(picture_, frames_dir_ + name, quorvane::PictureFormat::Png, error,
                                  &notice))
        throw FrameWriteError(error);
      if (!notice.empty()) quorvane::cli::PrintError(Tool, notice);
    }
    progress_.Show(expected_ > 0
                       ? "picture " + std::to_string(repaints_) + " of " + std::to_string(expected_)
                       : "frame " + std::to_string(repaints_));
  }
  void Pause(int32_t milliseconds) override {
    if (animation_) animation_->Hold(milliseconds);
  }
  // Without frames to write or an animation, only the final picture matters.
  bool LooksAtEveryFrame() const override { return !frames_dir_.empty() || animation_; }
  quorvane::cli::TProgress& Progress() { return progress_; }

 private:
  const quorvane::TPicture& picture_;
  std::string frames_dir_;
  quorvane::cli::TAnimationFrames* animation_;
  int32_t expected_;
  int32_t repaints_ = 0;
  quorvane::cli::TProgress progress_;
};

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string StatsJson(const quorvane::TDrawing& d, const std::optional<std::string>& error) {
  return "{\"facets\": " + std::to_string(d.Facets().Size()) +
         ", \"triangles\": " + std::to_string(d.Stats().Triangles) +
         ", \"filled\": " + std::to_string(d.Stats().Filled) +
         ", \"frames\": " + std::to_string(d.Stats().Frames) +
         ", \"repaints\": " + std::to_string(d.Stats().Repaints) +
         ", \"error\": " + (error ? JsonString(*error) : std::string("null")) + "}";
}

// The number fields whose text alone stops the reading of the settings (a
// number beyond what the field holds, such as --x1 1e39), one line each as
// "--x1 \"1e39\": ...": the fault's designed message does not say which.
// A y2 that --sync-y2 set is named by the text it was given there.
std::vector<std::string> FieldsThatFault(const quorvane::TPanelTexts& panel,
                                         const quorvane::TPanelTexts& given, bool y2_synced) {
  std::vector<std::string> lines;
  quorvane::TDraw3D view;
  quorvane::TSurfaceFormulas formulas;
  quorvane::TViewAngles angles;
  for (const quorvane::TPanelField& f : quorvane::PanelFields) {
    if (f.Kind != quorvane::TFieldKind::Number) continue;
    quorvane::TPanelTexts alone;
    alone.*f.Text = panel.*f.Text;
    try {
      quorvane::ReadSettings(alone, view, formulas, angles);
    } catch (const quorvane::FloatFault&) {
      const bool synced = y2_synced && f.Text == &quorvane::TPanelTexts::EditY2;
      std::string text = synced ? panel.*f.Text : given.*f.Text;
      if (text.size() > 40) text = text.substr(0, 40) + "...";
      lines.push_back(std::string(f.Option) + " \"" + text + "\"" +
                      (synced ? " (set by --sync-y2)" : "") +
                      ": the number is beyond the range of the field");
    }
  }
  return lines;
}

// Nothing to draw when the scene is the only output.
bool Draws(const Options& o) {
  return !o.output.empty() || o.stats || !o.mesh.empty() || !o.frames.empty();
}

// What the drawing came to: the first fault's message, and whether a frame
// could not be written, which ended the drawing.
struct DrawOutcome {
  std::optional<std::string> fault;
  bool frame_write_failed = false;
};

// The drawing the options ask for: the turntable's pictures, each the redraw
// that a change of the angle runs; the build-up; or one full redraw.
void RunRoad(const Options& o, quorvane::TPanelTexts& panel, quorvane::TDrawing& drawing,
             OffscreenWindow& window) {
  if (o.turntable > 0) {
    for (const int32_t angle :
         quorvane::cli::TurntableAngles(quorvane::SpinEditValue(panel.SpinEditAlfa), o.turntable)) {
      panel.SpinEditAlfa = std::to_string(angle);
      drawing.Plocha(panel, window);
    }
  } else if (o.build_up) {
    drawing.Sroubuj(panel, window);
  } else {
    drawing.Plocha(panel, window);
  }
}

// Leaving EditX1 first when asked, as the user would before drawing, then
// the drawing; every fault is reported as it comes.
DrawOutcome DrawAsAsked(const Options& o, quorvane::TPanelTexts& panel, quorvane::TDrawing& drawing,
                        OffscreenWindow& window) {
  DrawOutcome outcome;
  auto report = [&](const quorvane::FloatFault& f) {
    quorvane::cli::PrintError(Tool, f.what());
    if (!outcome.fault) outcome.fault = f.what();
  };
  // A fault in leaving EditX1 leaves EditY2 as it was, and the drawing goes
  // on with it.
  bool y2_synced = false;
  if (o.sync_y2) {
    drawing.SetAspect(o.scene.Aspect);
    try {
      panel.EditY2 = drawing.SetY2(panel.EditX1, panel.EditX2, panel.EditY1, o.sync_y2->width,
                                   o.sync_y2->height);
      y2_synced = true;
    } catch (const quorvane::FloatFault& f) {
      report(f);
    }
  }
  try {
    RunRoad(o, panel, drawing, window);
  } catch (const quorvane::FloatFault& f) {
    report(f);
    // Beyond the designed picture, where the fault arose, as the program's
    // error box says it; a field is named by the lines below.
    if (!quorvane::IsDesignedPicture(o.fine) &&
        f.Place().Where != quorvane::TFaultPlace::TWhere::Field)
      if (const std::string place = quorvane::FaultPlaceWords(f.Place(), panel); !place.empty())
        quorvane::cli::PrintError(Tool, quorvane::Windows1250ToUtf8(place));
    for (const std::string& line : FieldsThatFault(panel, o.scene.Texts, y2_synced))
      quorvane::cli::PrintError(Tool, line);
  } catch (const FrameWriteError& e) {
    quorvane::cli::PrintError(Tool, e.what());
    outcome.frame_write_failed = true;
  }
  return outcome;
}

// What a write said: its notice when it wrote, its error when it did not.
bool Reported(bool written, const std::string& error, const std::string& notice) {
  if (!written)
    quorvane::cli::PrintError(Tool, error);
  else if (!notice.empty())
    quorvane::cli::PrintError(Tool, notice);
  return written;
}

// The animation's last frame and the file; a fault ends the animation with
// the picture as it was painted.
bool FinishAnimation(const Options& o, quorvane::cli::TAnimationFrames& animation,
                     const quorvane::TPicture& picture, bool faulted) {
  std::string error, notice;
  const bool ok = (!faulted || animation.Add(picture, error)) &&
                  animation.Finish(o.output,
                                   o.turntable > 0 ? quorvane::cli::TurntableFrameTime(o.turntable)
                                                   : quorvane::cli::BuildUpLastFrameTime,
                                   error, &notice);
  return Reported(ok, error, notice);
}

// The size a picture drawn at the scale is brought down to.
struct PictureSize {
  int32_t width = 0, height = 0;
};

// The drawing's own picture is written as it is; only an icon, or a picture
// drawn at the scale (scale_down_to), is a new one. A scaled picture, drawn
// while it is written, shows its progress meanwhile.
bool WritePictureFile(const Options& o, const quorvane::TPicture& picture,
                      const quorvane::TTrianglePicture& triangles,
                      const std::optional<PictureSize>& scale_down_to,
                      quorvane::cli::TProgress& progress) {
  std::optional<quorvane::TPicture> icon;
  if (o.icon > 0) icon = quorvane::IconFromPicture(picture, o.icon);
  if (scale_down_to)
    icon = quorvane::ScaledDown(picture, picture.Width(), picture.Height(), scale_down_to->width,
                                scale_down_to->height);
  const quorvane::TPicture& written = icon ? *icon : picture;
  std::string error, notice;
  bool ok = false;
  {
    std::optional<quorvane::cli::TProgressWhile> busy;
    if (o.scale > 0.0) busy.emplace(progress, "drawing and writing " + o.output);
    ok = quorvane::WriteDrawnPicture(o.output, written, triangles, scale_down_to ? 0.0 : o.scale,
                                     error, &notice);
  }
  return Reported(ok, error, notice);
}

// The mesh, then what it left out.
bool WriteMeshFile(const Options& o, const quorvane::TDrawing& drawing) {
  const quorvane::TMeshFacets mesh = quorvane::SelectMeshFacets(drawing.Facets(), o.mesh_ribbon);
  std::string error, notice;
  int32_t out_of_range = 0;
  if (!Reported(quorvane::WriteMesh(mesh.Facets, o.mesh, quorvane::MeshFormatFromPath(o.mesh),
                                    out_of_range, error, &notice),
                error, notice))
    return false;
  if (mesh.Failed > 0)
    quorvane::cli::PrintError(Tool, o.mesh + ": " + std::to_string(mesh.Failed) +
                                        " facets left out for a corner at the failure value 1e20");
  if (out_of_range > 0)
    quorvane::cli::PrintError(Tool, o.mesh + ": " + std::to_string(out_of_range) +
                                        " facets left out for a coordinate beyond the range of "
                                        "STL's floats");
  return true;
}

// A picture that the export module writes cannot be written without it:
// said before drawing, with the file's name, as any other failed write.
// scaled_triangles: the painted triangles are drawn anew at the scale.
bool ExportModuleReady(const Options& o, quorvane::OutputKind kind, bool scaled_triangles) {
  using quorvane::OutputKind;
  const bool needs_module = kind == OutputKind::Pdf || kind == OutputKind::Webp || scaled_triangles;
  if (!needs_module) return true;
  std::string error;
  if (quorvane::ExportModule(error)) return true;
  quorvane::cli::PrintError(Tool, o.output + ": " + error);
  return false;
}

// The frames' directory, made if missing; false, with the reason printed,
// when it cannot be.
bool MadeDirectory(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!ec) return true;
  quorvane::cli::PrintError(Tool, dir + ": " + ec.message());
  return false;
}

// doing: what is under way, for the message when memory runs out.
int Render(const Options& o, quorvane::cli::StandardOutput& out, std::string& doing) {
  doing = "the drawing";
  quorvane::TPanelTexts panel = quorvane::Windows1250Texts(o.scene.Texts);
  // The drawing the program keeps for its whole run, sized as at its start.
  quorvane::TDrawing drawing;
  drawing.SetFineOptions(o.fine);
  const quorvane::TPicture& picture = drawing.Picture();
  const PictureSize designed{picture.Width(), picture.Height()};
  // A depth per pixel drawn anti-aliased is drawn at the scale and scaled
  // down, so that it cuts as the exact picture does; without it the painted
  // triangles are drawn anew at the scale.
  const bool scaled_depth = o.scale > 0.0 && o.fine.Depth == quorvane::TDepthMode::Pixel;
  if (scaled_depth)
    drawing.SetPictureSize(static_cast<int32_t>(std::lround(designed.width * o.scale)),
                           static_cast<int32_t>(std::lround(designed.height * o.scale)));
  const bool scaled_triangles = o.scale > 0.0 && !scaled_depth;
  using quorvane::OutputKind;
  const OutputKind kind = quorvane::OutputKindFromPath(o.output);
  // A new picture's bytes are zero until the drawing clears it.
  quorvane::TTriangleRecorder recorder(quorvane::TRgb{0, 0, 0});
  const bool sunk = kind == OutputKind::Svg || kind == OutputKind::Pdf || scaled_triangles;
  if (sunk) drawing.AttachSink(&recorder);
  std::optional<quorvane::cli::TAnimationFrames> animation;
  if (kind == OutputKind::Webp)
    animation.emplace(o.turntable > 0 ? quorvane::cli::TurntableFrameTime(o.turntable)
                                      : quorvane::cli::BuildUpFrameTime);
  OffscreenWindow window(picture, o.frames, animation ? &*animation : nullptr, o.turntable);
  if (!ExportModuleReady(o, kind, scaled_triangles)) return 3;
  if (!o.frames.empty() && !MadeDirectory(o.frames)) return 3;

  const DrawOutcome outcome = DrawAsAsked(o, panel, drawing, window);
  bool written = true;
  if (animation && !outcome.frame_write_failed) {
    doing = "writing " + o.output;
    written = FinishAnimation(o, *animation, picture, outcome.fault.has_value());
  } else if (!o.output.empty() && kind != OutputKind::Webp) {
    doing = "writing " + o.output;
    written = WritePictureFile(
        o, picture,
        sunk ? recorder.Picture(drawing.Draw3D().ImageWidth, drawing.Draw3D().ImageHeight)
             : quorvane::TTrianglePicture{},
        scaled_depth ? std::optional<PictureSize>(designed) : std::nullopt, window.Progress());
  }
  window.Progress().Done();
  if (!o.mesh.empty()) {
    doing = "writing " + o.mesh;
    written = WriteMeshFile(o, drawing) && written;
  }
  if (o.stats) out.Write(StatsJson(drawing, outcome.fault) + "\n");
  if (outcome.frame_write_failed || !written) return 3;
  return outcome.fault ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  quorvane::cli::StandardOutput out;
  Options options;
  try {
    options = ParseOptions(argc, argv);
  } catch (const UsageError& e) {
    quorvane::cli::PrintToStandardError(quorvane::cli::UsageMessage(Tool, e.what(), Help()));
    return 2;
  } catch (const SceneError& e) {
    quorvane::cli::PrintError(Tool, e.what());
    return 2;
  } catch (const NoMemory& e) {
    quorvane::cli::PrintError(Tool, quorvane::NeedsMoreMemory(e.what()));
    return OutOfMemoryStatus;
  } catch (const std::bad_alloc&) {
    quorvane::cli::PrintError(Tool, quorvane::NeedsMoreMemory("reading the options"));
    return OutOfMemoryStatus;
  }
  int status = 0;
  if (options.help) {
    out.Write(Help());
  } else if (options.version) {
    out.Write(std::string(Tool) + " " + QUORVANE_VERSION + "\n");
  } else {
    std::string doing = "writing " + options.save_scene;
    try {
      if (!options.save_scene.empty()) {
        std::string error, notice;
        if (!quorvane::WriteScene(options.save_scene, options.scene, error, &notice)) {
          quorvane::cli::PrintError(Tool, error);
          status = 3;
        }
        if (!notice.empty()) quorvane::cli::PrintError(Tool, notice);
      }
      if (Draws(options)) status = std::max(status, Render(options, out, doing));
    } catch (const std::bad_alloc&) {
      quorvane::cli::PrintError(Tool, quorvane::NeedsMoreMemory(doing));
      status = OutOfMemoryStatus;
    } catch (const std::exception& e) {
      quorvane::cli::PrintError(Tool, e.what());
      status = 3;
    }
  }
  return quorvane::cli::FinishOutput(out, Tool, status);
}
