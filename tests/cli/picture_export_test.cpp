// quorvane-render's pictures beyond the exact raster, read back by real
// readers: SVG through librsvg's rsvg-convert, PDF through poppler's pdfinfo
// and pdftoppm, animated WebP through webpmux and libwebp's animation
// decoder, PNG through libpng. The vector and scaled pictures are checked
// against the exact picture, the animations frame for frame.
#include <gtest/gtest.h>
#include <png.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "io/picture_io.h"
#include "support/core_drawing.h"
#include "support/eye_plane_lines.h"
#include "support/picture_agreement.h"
#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace quorvane::testing {
namespace {

const std::string Render = QV_RENDER_TOOL;

// Any PNG as 8-bit BGR through libpng's simplified reader; transparency is
// composed over black (the pictures here are opaque).
TPicture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  TPicture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_BGR;
  picture.SetSize(int32_t(image.width), int32_t(image.height));
  const png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, picture.ScanLine(0), png_int_32(picture.Stride()),
                             nullptr))
    ADD_FAILURE() << path << ": " << image.message;
  return picture;
}

using agreement::BoxDown;

::testing::AssertionResult Agrees(const TPicture& exact, const TPicture& drawn) {
  const std::string wrong = agreement::Disagreement(exact, drawn);
  if (wrong.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong;
}

std::string Tool(const char* name) { return std::string("/usr/bin/") + name; }

// The SVG rasterised by librsvg at its own size.
TPicture RasteriseSvg(const std::string& svg, const std::string& png) {
  const ToolRun run = RunTool(Tool("rsvg-convert"), {svg, "-o", png});
  EXPECT_EQ(run.status, 0) << run.err;
  return ReadPng(png);
}

// The PDF's one page at 72 dpi, a point a pixel, after pdfinfo has read
// its page count and size; neither finds anything to say of the file (a
// damaged cross-reference table is mended with a word on standard error).
TPicture RasterisePdf(const std::string& pdf, const std::string& png_base) {
  const ToolRun info = RunTool(Tool("pdfinfo"), {pdf});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.err, "");
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages: +1\n"))) << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Page size: +500 x 600 pts"))) << info.out;
  const ToolRun run = RunTool(Tool("pdftoppm"), {"-r", "72", "-png", "-singlefile", pdf, png_base});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return ReadPng(png_base + ".png");
}

struct WebpFrames {
  std::vector<TPicture> pictures;
  std::vector<int> durations;
  int canvas_width = 0, canvas_height = 0;
};

// Every frame as shown (the whole canvas), decoded by libwebp's animation
// decoder, with the time each is shown; webpmux reads the container too.
WebpFrames ReadWebp(const std::string& path) {
  WebpFrames frames;
  const ToolRun info = RunTool(Tool("webpmux"), {"-info", path});
  EXPECT_EQ(info.status, 0) << info.err;
  std::smatch m;
  if (std::regex_search(info.out, m, std::regex("Canvas size: (\\d+) x (\\d+)"))) {
    frames.canvas_width = std::stoi(m[1]);
    frames.canvas_height = std::stoi(m[2]);
  }
  // The encoder merges equal neighbouring frames; a single picture is
  // written as a still image.
  int listed = 1;
  if (std::regex_search(info.out, m, std::regex("Number of frames: (\\d+)"))) {
    listed = std::stoi(m[1]);
    EXPECT_NE(info.out.find("Loop Count : 0"), std::string::npos) << "loops for ever";
  }

  const std::string bytes = FileBytes(path);
  WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_BGRA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (!decoder) {
    ADD_FAILURE() << path << ": not an animated WebP";
    return frames;
  }
  WebPAnimInfo anim;
  WebPAnimDecoderGetInfo(decoder, &anim);
  int previous = 0;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    uint8_t* bgra = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder, &bgra, &timestamp)) break;
    TPicture p;
    p.SetSize(int32_t(anim.canvas_width), int32_t(anim.canvas_height));
    for (int32_t y = 0; y < p.Height(); ++y)
      for (int32_t x = 0; x < p.Width(); ++x) {
        const uint8_t* s = bgra + 4 * (size_t(y) * anim.canvas_width + x);
        uint8_t* d = p.ScanLine(y) + 3 * x;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    frames.pictures.push_back(std::move(p));
    // The decoder gives each frame's end time.
    frames.durations.push_back(timestamp - previous);
    previous = timestamp;
  }
  WebPAnimDecoderDelete(decoder);
  EXPECT_EQ(listed, int(frames.pictures.size())) << "webpmux and the decoder count alike";
  return frames;
}

// Runs the tool with at most two 512-byte blocks of file size allowed, the
// signal ignored, so a write beyond fails with EFBIG as on a full disk.
ToolRun RunWithTinyFileLimit(const std::vector<std::string>& args) {
  std::vector<std::string> sh = {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"", Render};
  sh.insert(sh.end(), args.begin(), args.end());
  return RunTool("/bin/sh", sh);
}

using fault_lines::EyePlaneLine;
using fault_lines::FarEyePlaneLine;

std::vector<std::string> FormulaArgs(const TPanelTexts& p) {
  return {"--x", p.EditRovX, "--y", p.EditRovY, "--z", p.EditRovZ};
}
std::vector<std::string> FarEyePlaneArgs() { return FormulaArgs(FarEyePlaneLine()); }

// The pictures as a viewer shows them: equal neighbours are one picture.
std::vector<TPicture> Shown(const std::vector<TPicture>& frames) {
  std::vector<TPicture> shown;
  for (const TPicture& p : frames)
    if (shown.empty() || !(shown.back() == p)) shown.push_back(p);
  return shown;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A picture that -o writes: the file, the other arguments, the drawing the
// core must have drawn for them, and why the row matters.
struct PictureCase {
  std::string file;
  std::vector<std::string> args;
  TPanelTexts panel;
  bool build_up;
  const char* why;
};

class PictureExportTest : public ScratchDirTest {
 protected:
  // The picture that -o wrote, rasterised at the exact picture's size.
  TPicture Drawn(const std::string& out) {
    const std::string ext = out.substr(out.rfind('.'));
    if (ext == ".svg") return RasteriseSvg(out, out + ".png");
    if (ext == ".pdf") return RasterisePdf(out, out + "-page");
    const TPicture scaled = ReadBack(out);
    return BoxDown(scaled, scaled.Width() / 500);
  }
};

TEST_F(PictureExportTest, VectorAndScaledPicturesShowTheExactPicture) {
  TPanelTexts narrow;  // the surface is wider than the window: rejected triangles
  narrow.EditX1 = "-3";
  narrow.EditX2 = "3";
  const PictureCase cases[] = {
      {"a.svg", {}, {}, false, "SVG of the default redraw"},
      {"narrow.svg", {"--x1", "-3", "--x2", "3"}, narrow, false, "rejected triangles left out"},
      {"build.svg", {"--build-up"}, {}, true, "the build-up's last frame"},
      {"a.pdf", {}, {}, false, "PDF of the default redraw"},
      {"narrow.pdf", {"--x1", "-3", "--x2", "3"}, narrow, false, "PDF, rejections"},
      {"a4.png", {"--scale", "4"}, {}, false, "anti-aliased at 4 times the size"},
      {"b2.png", {"--scale", "2", "--build-up"}, {}, true, "the build-up at twice the size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto core = DrawWithCore(c.panel, c.build_up);
    ASSERT_FALSE(core->error);
    const std::string out = Path(c.file);
    const ToolRun run = RunTool(Render, Join({"-o", out}, c.args));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Agrees(core->drawing.Picture(), Drawn(out)));
    if (c.file.ends_with(".svg")) {
      // One path a triangle the raster filled, after the background.
      const std::string svg = FileBytes(out);
      int64_t paths = 0;
      for (std::size_t at = svg.find("<path"); at != std::string::npos;
           at = svg.find("<path", at + 1))
        ++paths;
      EXPECT_EQ(paths,
                c.build_up ? 2 * core->drawing.Facets().Size() : core->drawing.Stats().Filled);
    }
  }
}

// A smooth look: the PDF keeps the blend as one triangle-mesh shading, of
// a few bytes a triangle (cairo's own patch mesh took 153), the SVG falls
// back to a colour a triangle, the scaled picture blends as cairo does; each
// shows the exact picture the tool draws with the same look. Without the
// smooth shading the PDF has no shading.
TEST_F(PictureExportTest, TheSmoothLookInVectorAndScaledPictures) {
  const std::vector<std::string> look = {"--grid",   "160,40", "--shading", "smooth",
                                         "--colour", "z",      "--palette", "plasma"};
  const ToolRun exact = RunTool(Render, Join({"-o", Path("exact.png"), "--stats"}, look));
  ASSERT_EQ(exact.status, 0) << exact.err;
  std::smatch filled;
  ASSERT_TRUE(std::regex_search(exact.out, filled, std::regex("\"filled\": (\\d+)")));
  const TPicture picture = ReadBack(Path("exact.png"));
  for (const auto& [file, args] : {std::pair<std::string, std::vector<std::string>>{"s.pdf", {}},
                                   {"s.svg", {}},
                                   {"s2.png", {"--scale", "2"}}}) {
    SCOPED_TRACE(file);
    const ToolRun run = RunTool(Render, Join(Join({"-o", Path(file)}, look), args));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Agrees(picture, Drawn(Path(file))));
  }
  const std::string pdf = FileBytes(Path("s.pdf"));
  EXPECT_NE(pdf.find("/ShadingType 4"), std::string::npos);
  EXPECT_LT(double(pdf.size()) / std::stod(filled[1]), 20.0);
  ASSERT_EQ(RunTool(Render, {"-o", Path("flat.pdf"), "--grid", "160,40", "--colour", "z"}).status,
            0);
  EXPECT_EQ(FileBytes(Path("flat.pdf")).find("/ShadingType"), std::string::npos);
}

// The part of a picture's outline pixels (a pixel of the surface beside
// the background, with two more of the surface behind it) whose lightness
// lies partway between the background's and the surface's behind: what
// anti-aliasing gives an edge, and a hard edge does not.
double BlendedOutlineShare(const TPicture& p) {
  const auto luma = [](TRgb c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; };
  const TRgb background = p.Pixel(0, 0);
  int64_t outline = 0, blended = 0;
  for (int32_t y = 2; y + 2 < p.Height(); ++y)
    for (int32_t x = 2; x + 2 < p.Width(); ++x) {
      if (p.Pixel(x, y) == background) continue;
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        if (p.Pixel(x + dx, y + dy) != background || p.Pixel(x - dx, y - dy) == background ||
            p.Pixel(x - 2 * dx, y - 2 * dy) == background)
          continue;
        const double outside = luma(background), inside = luma(p.Pixel(x - 2 * dx, y - 2 * dy)),
                     here = luma(p.Pixel(x, y)), step = std::fabs(outside - inside);
        if (step < 40) continue;
        ++outline;
        blended += std::fabs(here - inside) >= step / 10 && std::fabs(here - outside) >= step / 10;
        break;
      }
    }
  return outline > 0 ? double(blended) / double(outline) : 0.0;
}

// Scaled, a smooth picture's outline is as anti-aliased as a flat one's
// (a mesh's patches alone are drawn with hard edges: 8 % of the outline
// blended, against 71 % for the flat picture), and the blend shows no line
// along the facets' edges (the agreement's seam count).
TEST_F(PictureExportTest, TheSmoothOutlineIsAntiAliasedAtAScale) {
  const ToolRun exact = RunTool(Render, {"-o", Path("exact.png"), "--shading", "smooth"});
  ASSERT_EQ(exact.status, 0) << exact.err;
  double flat = 0.0;
  for (const char* shading : {"flat", "smooth"}) {
    SCOPED_TRACE(shading);
    const std::string out = Path(std::string(shading) + ".png");
    const ToolRun run = RunTool(Render, {"-o", out, "--scale", "3", "--shading", shading});
    ASSERT_EQ(run.status, 0) << run.err;
    const double share = BlendedOutlineShare(ReadBack(out));
    if (std::string(shading) == "flat") {
      flat = share;
      EXPECT_GT(flat, 0.5);
    } else {
      EXPECT_GT(share, 0.9 * flat);
      EXPECT_TRUE(Agrees(ReadBack(Path("exact.png")), Drawn(out)));
    }
  }
}

// The SVG is written compactly (one style, a colour group per run of
// triangles, no transform on each path) and still shows what cairo draws:
// librsvg, which draws with cairo, gives the pixels of the anti-aliased PNG
// at scale 1, the same drawing made by cairo itself. ImageMagick's own
// renderer reads the default picture to within a level of the reference
// tests/data/default-svg-imagemagick.png, its reading (ImageMagick 6.9.11,
// 8 bits a channel) of the SVG that cairo wrote before, with a transform and
// six decimals on every path.
TEST_F(PictureExportTest, TheSvgIsCompactAndShowsWhatCairoDraws) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"--x1", "-3", "--x2", "3"},
                                               {"--alpha", "75", "--beta", "5"}}) {
    SCOPED_TRACE(args.empty() ? std::string("defaults") : args[0] + " " + args[1]);
    const std::string svg = Path("c.svg"), cairo_png = Path("c.png");
    ASSERT_EQ(RunTool(Render, Join({"-o", svg}, args)).status, 0);
    ASSERT_EQ(RunTool(Render, Join({"--scale", "1", "-o", cairo_png}, args)).status, 0);
    const std::string bytes = FileBytes(svg);
    EXPECT_EQ(bytes.find("transform"), std::string::npos);
    EXPECT_EQ(bytes.find("style="), std::string::npos);
    EXPECT_TRUE(SamePicture(ReadPng(cairo_png), RasteriseSvg(svg, svg + ".png")));
    if (!args.empty()) continue;
    ASSERT_EQ(DrawWithCore(TPanelTexts{})->drawing.Stats().Filled, 3444);
    EXPECT_LE(bytes.size(), 80u * 3444u);
    const ToolRun magick = RunTool(Tool("convert"), {svg, "-depth", "8", svg + ".im.png"});
    ASSERT_EQ(magick.status, 0) << magick.err;
    const TPicture im = ReadPng(svg + ".im.png");
    const TPicture before = ReadPng(std::string(QV_TEST_DATA_DIR) + "/default-svg-imagemagick.png");
    ASSERT_EQ(im.Width(), before.Width());
    ASSERT_EQ(im.Height(), before.Height());
    int worst = 0;
    for (int32_t y = 0; y < im.Height(); ++y)
      for (int32_t x = 0; x < 3 * im.Width(); ++x)
        worst = std::max(worst, std::abs(int(im.ScanLine(y)[x]) - int(before.ScanLine(y)[x])));
    EXPECT_LE(worst, 1);
  }
}

// With SOURCE_DATE_EPOCH set, the PDF carries that time, not the clock's:
// two runs a second apart write the same bytes.
TEST_F(PictureExportTest, APdfIsReproducibleUnderSourceDateEpoch) {
  ToolSetup setup;
  setup.env = {"SOURCE_DATE_EPOCH=1700000000"};
  ASSERT_EQ(RunTool(Render, {"-o", Path("1.pdf")}, setup).status, 0);
  sleep(1);
  ASSERT_EQ(RunTool(Render, {"-o", Path("2.pdf")}, setup).status, 0);
  EXPECT_EQ(FileBytes(Path("1.pdf")), FileBytes(Path("2.pdf")));
  const ToolRun info = RunTool(Tool("pdfinfo"), {"-isodates", Path("1.pdf")});
  EXPECT_NE(info.out.find("2023-11-14T22:13:20"), std::string::npos) << info.out;
}

// A copy of the tool where no export module lies beside it: a picture that
// needs the module is a failed write (status 3), named with its file, told
// before anything is drawn; the exact picture and the SVG need no module.
TEST_F(PictureExportTest, AMissingExportModuleIsAFailedWriteOfTheFile) {
  std::filesystem::create_directories(Path("alone/bin"));
  const std::string tool = Path("alone/bin/quorvane-render");
  std::filesystem::copy_file(Render, tool);
  const struct {
    std::vector<std::string> args;
    std::string file;
  } cases[] = {{{}, "a.pdf"}, {{"--scale", "2"}, "a.png"}, {{"--build-up"}, "a.webp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ToolRun run = RunTool(tool, Join({"-o", Path(c.file)}, c.args));
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err.rfind("quorvane-render: " + Path(c.file) +
                                ": the export module quorvane-export.so is not installed",
                            0),
              0u)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(Path(c.file)));
  }
  for (const std::string file : {"exact.png", "plain.svg"}) {
    EXPECT_EQ(RunTool(tool, {"-o", Path(file)}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(Path(file)));
  }
}

TEST_F(PictureExportTest, ScaledPicturesHaveTheirSize) {
  const struct {
    std::string scale;
    int32_t width, height;
  } cases[] = {{"1", 500, 600}, {"2.5", 1250, 1500}, {"1.002", 501, 601}, {"3", 1500, 1800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const std::string out = Path("s.png");
    const ToolRun run = RunTool(Render, {"-o", out, "--scale", c.scale});
    ASSERT_EQ(run.status, 0) << run.err;
    const TPicture p = ReadPng(out);
    EXPECT_EQ(p.Width(), c.width);
    EXPECT_EQ(p.Height(), c.height);
  }
}

TEST_F(PictureExportTest, TheBuildUpAnimationShowsEveryRepaint) {
  const auto core = DrawWithCore(TPanelTexts{}, true);
  const std::string out = Path("build.webp");
  const ToolRun run = RunTool(Render, {"--build-up", "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const WebpFrames frames = ReadWebp(out);
  EXPECT_EQ(frames.canvas_width, 500);
  EXPECT_EQ(frames.canvas_height, 600);
  ASSERT_EQ(frames.pictures.size(), core->repainted.size());
  ASSERT_EQ(frames.pictures.size(), 81u);
  for (std::size_t k = 0; k < frames.pictures.size(); ++k)
    ASSERT_TRUE(SamePicture(core->repainted[k], frames.pictures[k])) << "frame " << k + 1;
  // The first frame is held as the pause holds it; the finished surface
  // before the animation starts over.
  EXPECT_EQ(frames.durations.front(), 3000);
  EXPECT_EQ(frames.durations[1], 40);
  EXPECT_EQ(frames.durations.back(), 2000);
}

// A look beyond the designed one, as the core's options and as the tool's.
struct FineLook {
  TFineOptions core;
  std::vector<std::string> options;
};

FineLook FineDepthLook() {
  FineLook look;
  look.core.GridR = 240;
  look.core.GridS = 30;
  look.core.Depth = TDepthMode::Pixel;
  look.core.Axis = false;
  look.core.Threads = 2;
  look.options = {"--grid", "240,30", "--depth", "pixel", "--no-axis", "--threads", "2"};
  return look;
}

// The turntable's pictures are the redraws at its angles, each drawn after
// the one before (the mesh kept), in the animation and in the frames'
// files, each shown for its share of four seconds.
TEST_F(PictureExportTest, TheTurntableTurnsTheViewingAngleOnce) {
  struct TurntableCase {
    const char* what;
    int pictures;
    int duration;  // of each picture, in milliseconds
    FineLook look;
  };
  const TurntableCase cases[] = {
      {"the designed drawing", 12, 333, {}},
      {"a fine look", 6, 666, FineDepthLook()},
  };
  for (const TurntableCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = Path("turn.webp"), dir = Path("turn");
    std::filesystem::remove_all(dir);
    const ToolRun run = RunTool(Render, Join({"--turntable", std::to_string(c.pictures), "--alpha",
                                              "45", "-o", out, "--frames", dir},
                                             c.look.options));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const WebpFrames frames = ReadWebp(out);
    ASSERT_EQ(frames.pictures.size(), std::size_t(c.pictures));
    for (int k = 0; k < c.pictures; ++k) {
      TPanelTexts panel;
      panel.SpinEditAlfa = std::to_string((45 + 360 / c.pictures * k) % 360);
      SCOPED_TRACE(panel.SpinEditAlfa);
      const auto core = DrawWithCore(panel, false, {}, c.look.core);
      ASSERT_FALSE(core->error);
      EXPECT_TRUE(SamePicture(core->drawing.Picture(), frames.pictures[k]));
      char name[32];
      std::snprintf(name, sizeof name, "/frame-%03d.png", k + 1);
      EXPECT_TRUE(SamePicture(core->drawing.Picture(), ReadBack(dir + name)));
      EXPECT_EQ(frames.durations[k], c.duration);
    }
    char past[32];
    std::snprintf(past, sizeof past, "/frame-%03d.png", c.pictures + 1);
    EXPECT_FALSE(std::filesystem::exists(dir + past));
  }
}

// The fine picture's options reach every output: each file read back and
// held against the core's drawing with the same options. The lossless
// pictures (PNG, BMP, PPM, the frames' PNG files, every frame of a WebP
// animation) are its pixels, byte for byte; --stats gives its counts; SVG
// and PDF keep the sorted triangles' far-to-near order, so they show the
// sorted drawing at the grid, one path a filled triangle; the build-up shows
// its grouped frames, the first held; the turntable's pictures are checked
// with the designed turntable's.
TEST_F(PictureExportTest, TheFineOptionsReachEveryOutput) {
  const FineLook look = FineDepthLook();
  const TFineOptions& fine = look.core;
  const std::vector<std::string>& options = look.options;
  const auto core = DrawWithCore(TPanelTexts{}, false, {}, fine);
  ASSERT_FALSE(core->error);
  for (const std::string file : {"f.png", "f.bmp", "f.ppm"}) {
    SCOPED_TRACE(file);
    const ToolRun run = RunTool(Render, Join({"-o", Path(file), "--stats"}, options));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(SamePicture(core->drawing.Picture(), ReadBack(Path(file))));
    const TDrawStats& stats = core->drawing.Stats();
    EXPECT_EQ(run.out, "{\"facets\": " + std::to_string(core->drawing.Facets().Size()) +
                           ", \"triangles\": " + std::to_string(stats.Triangles) +
                           ", \"filled\": " + std::to_string(stats.Filled) +
                           ", \"frames\": 1, \"repaints\": 1, \"error\": null}\n");
    EXPECT_EQ(core->drawing.Facets().Size(), 240 * 31);  // no ribbon
  }

  TFineOptions sorted = fine;
  sorted.Depth = TDepthMode::Sort;
  const auto painted = DrawWithCore(TPanelTexts{}, false, {}, sorted);
  ASSERT_FALSE(painted->error);
  EXPECT_FALSE(SamePicture(painted->drawing.Picture(), core->drawing.Picture()))
      << "the surface cuts itself, so the two depths differ";
  for (const std::string file : {"f.svg", "f.pdf"}) {
    SCOPED_TRACE(file);
    const std::string out = Path(file);
    const ToolRun run = RunTool(Render, Join({"-o", out}, options));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Agrees(painted->drawing.Picture(), Drawn(out)));
    if (file != "f.svg") continue;
    const std::string svg = FileBytes(out);
    int64_t paths = 0;
    for (std::size_t at = svg.find("<path"); at != std::string::npos;
         at = svg.find("<path", at + 1))
      ++paths;
    EXPECT_EQ(paths, painted->drawing.Stats().Filled);
  }

  // The build-up's 240 strips in frames of three: 81 frames.
  const auto built = DrawWithCore(TPanelTexts{}, true, {}, fine);
  ASSERT_FALSE(built->error);
  const std::string webp = Path("b.webp"), dir = Path("b");
  ASSERT_EQ(RunTool(Render, Join({"--build-up", "-o", webp, "--frames", dir}, options)).status, 0);
  const WebpFrames frames = ReadWebp(webp);
  ASSERT_EQ(built->repainted.size(), 81u);
  EXPECT_TRUE(SamePicture(built->drawing.Picture(), built->repainted.back()));
  // The encoder merges equal neighbouring frames, so compare what is shown.
  const std::vector<TPicture> shown = Shown(frames.pictures), expected = Shown(built->repainted);
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t k = 0; k < shown.size(); ++k)
    ASSERT_TRUE(SamePicture(expected[k], shown[k])) << "picture " << k + 1;
  EXPECT_EQ(frames.durations.front(), 3000);
  for (std::size_t k = 0; k < built->repainted.size(); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%03zu.png", k + 1);
    ASSERT_TRUE(SamePicture(built->repainted[k], ReadBack(dir + name))) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/frame-082.png"));
}

// A fault ends the drawing; every format still gets what was painted, and
// the status is 1.
TEST_F(PictureExportTest, AFaultStillWritesWhatWasPainted) {
  TPanelTexts overflow;
  overflow.EditRovX = "EXP(1000)";
  const PictureCase cases[] = {
      {"o.svg", {"--x", "EXP(1000)"}, overflow, false, "the background alone"},
      {"f.svg", Join({"--build-up"}, FarEyePlaneArgs()), FarEyePlaneLine(), true,
       "a fault part of the way through a painting"},
      {"f.pdf", Join({"--build-up"}, FarEyePlaneArgs()), FarEyePlaneLine(), true, "PDF"},
      {"f.png", Join({"--build-up", "--scale", "2"}, FarEyePlaneArgs()), FarEyePlaneLine(), true,
       "scaled"},
      {"f.webp", Join({"--build-up"}, FarEyePlaneArgs()), FarEyePlaneLine(), true,
       "the frames repainted and then the picture as painted"},
      {"e.webp", Join({"--build-up"}, FormulaArgs(EyePlaneLine())), EyePlaneLine(), true,
       "changing frames, then the picture as painted"},
      {"e.svg", Join({"--build-up"}, FormulaArgs(EyePlaneLine())), EyePlaneLine(), true,
       "a fault late in a painting"},
      {"o.webp", {"--build-up", "--x", "EXP(1000)"}, overflow, true, "one frame, the background"},
      {"t.webp", Join({"--turntable", "4"}, FarEyePlaneArgs()), FarEyePlaneLine(), false,
       "the turntable's first picture faults at its first triangle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto core = DrawWithCore(c.panel, c.build_up);
    ASSERT_TRUE(core->error);
    const std::string out = Path(c.file);
    const ToolRun run = RunTool(Render, Join({"-o", out}, c.args));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quorvane-render: " + *core->error + "\n");
    if (c.file.ends_with(".webp")) {
      std::vector<TPicture> expected = core->repainted;
      expected.push_back(core->drawing.Picture());
      expected = Shown(expected);
      const std::vector<TPicture> shown = Shown(ReadWebp(out).pictures);
      ASSERT_EQ(shown.size(), expected.size());
      // 39 repaints showing 19 pictures; the part painted when the fault came
      // has changed nothing the last repaint showed.
      if (c.panel.EditRovX == EyePlaneLine().EditRovX) {
        EXPECT_EQ(shown.size(), 19u);
      }
      for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_TRUE(SamePicture(expected[k], shown[k])) << "picture " << k + 1;
    } else {
      EXPECT_TRUE(Agrees(core->drawing.Picture(), Drawn(out)));
    }
  }
}

// A file that cannot be written: status 3, and an old file stays as it was.
TEST_F(PictureExportTest, AFailedWriteKeepsTheOldFile) {
  const std::vector<std::vector<std::string>> cases = {{"x.svg"},
                                                       {"x.pdf"},
                                                       {"x.png", "--scale", "2"},
                                                       {"x.webp", "--build-up"},
                                                       {"x.webp", "--turntable", "4"}};
  for (const auto& c : cases) {
    const std::string name = c[0];
    const std::vector<std::string> rest(c.begin() + 1, c.end());
    SCOPED_TRACE(name + (rest.empty() ? "" : " " + rest[0]));
    const std::string missing = Path("missing-dir/" + name);
    ToolRun run = RunTool(Render, Join({"-o", missing}, rest));
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(Path("missing-dir")));

    const std::string old = Path(name);
    { std::ofstream(old) << "old"; }
    run = RunWithTinyFileLimit(Join({"-o", old}, rest));
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find(old), std::string::npos) << run.err;
    EXPECT_EQ(FileBytes(old), "old");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Path(""))) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file left behind";
    std::filesystem::remove(old);
  }
}

// Runs the tool with standard output and standard error on a terminal;
// returns what the terminal received and sets the exit status.
std::string RunOnTerminal(const std::vector<std::string>& args, int& status) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(Render.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    execv(Render.c_str(), argv.data());
    _exit(127);
  }
  std::string seen;
  status = -1;
  if (pid < 0) return seen;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the tool has ended
    seen.append(buffer, std::size_t(n));
  }
  close(master);
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) status = WEXITSTATUS(wstatus);
  return seen;
}

// Long runs tell how far they are on a terminal, on one line rewritten in
// place and cleared at the end; short runs and runs whose standard error
// is not a terminal (every other test here) say nothing.
TEST_F(PictureExportTest, ProgressOnATerminal) {
  int status = -1;
  // 360 pictures take a few seconds even on a fast machine (about 2 s for
  // 180 here), well past the second after which progress shows.
  const std::string long_run =
      RunOnTerminal({"--turntable", "360", "-o", Path("long.webp")}, status);
  EXPECT_EQ(status, 0) << long_run;
  EXPECT_TRUE(std::regex_search(long_run, std::regex("\rquorvane-render: picture \\d+ of 360")))
      << long_run;
  EXPECT_TRUE(long_run.ends_with("\r\033[K")) << long_run;
  // One picture, but drawn and written at 16 times the size: seconds too.
  const std::string large = RunOnTerminal({"--scale", "16", "-o", Path("large.png")}, status);
  EXPECT_EQ(status, 0) << large;
  EXPECT_TRUE(
      std::regex_search(large, std::regex("\rquorvane-render: drawing and writing .*large.png")))
      << large;
  EXPECT_TRUE(large.ends_with("\r\033[K")) << large;
  const std::string short_run =
      RunOnTerminal({"-o", Path("short.webp"), "--turntable", "2"}, status);
  EXPECT_EQ(status, 0) << short_run;
  EXPECT_EQ(short_run, "");
}

TEST_F(PictureExportTest, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-o", "x.png", "--scale", "0.5"}, "--scale wants a number from 1 to 16, not \"0.5\""},
      {{"-o", "x.png", "--scale", "16.5"}, "--scale wants a number from 1 to 16"},
      {{"-o", "x.png", "--scale", "2x"}, "--scale wants a number from 1 to 16"},
      {{"-o", "x.png", "--scale", ""}, "--scale wants a number from 1 to 16"},
      {{"-o", "x.svg", "--scale", "2"}, "--scale needs -o FILE.png"},
      {{"-o", "x.bmp", "--scale", "2"}, "--scale needs -o FILE.png"},
      {{"--stats", "--scale", "2"}, "--scale needs -o FILE.png"},
      {{"-o", "x.webp"}, "an animation needs --turntable N or --build-up: x.webp"},
      {{"-o", "x.webp", "--turntable", "7"}, "--turntable wants a number of pictures that divides"},
      {{"-o", "x.webp", "--turntable", "0"}, "--turntable wants a number of pictures that divides"},
      {{"-o", "x.webp", "--turntable", "720"}, "--turntable wants a number"},
      {{"-o", "x.webp", "--turntable", "4", "--build-up"},
       "--turntable and --build-up exclude each other"},
      {{"-o", "x.png", "--turntable", "4"}, "--turntable writes -o FILE.webp"},
      {{"--frames", "d", "--turntable", "4", "--stats"},
       "--turntable writes only -o FILE.webp and --frames DIR"},
      {{"-o", "x.svg", "--icon", "64"}, "--icon needs -o FILE.png, .bmp or .ppm, without --scale"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const ToolRun run = RunTool(Render, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("quorvane-render: " + c.message, 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace quorvane::testing
