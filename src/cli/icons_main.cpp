// quorvane-icons DIR NAME: the program's icon, drawn once from the default
// surface, as the hicolor theme holds it: DIR/SIZExSIZE/apps/NAME.png for
// each usual size, the background transparent, and DIR/scalable/apps/NAME.svg
// from the same painted triangles. Run at build time; not installed.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing.h"
#include "core/triangle_sink.h"
#include "core/view_window.h"
#include "export/svg_document.h"
#include "io/atomic_file.h"
#include "io/icon.h"
#include "io/picture_io.h"

namespace {

// A window that nobody looks at: the icon wants the last picture only.
class NoWindow : public quorvane::IViewWindow {
 public:
  void Show() override {}
  void Repaint() override {}
  void Pause(int32_t) override {}
  bool LooksAtEveryFrame() const override { return false; }
};

constexpr int32_t Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

bool Write(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::string error;
  if (quorvane::WriteBytesAtomically(path.string(), bytes, error)) return true;
  std::fprintf(stderr, "quorvane-icons: %s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: quorvane-icons DIR NAME\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::string name = argv[2];
  quorvane::TDrawing drawing;
  quorvane::TTriangleRecorder recorder(quorvane::TRgb{0, 0, 0});
  drawing.AttachSink(&recorder);
  NoWindow window;
  drawing.Plocha(quorvane::TPanelTexts(), window);
  const quorvane::TPicture& picture = drawing.Picture();
  for (const int32_t size : Sizes) {
    const quorvane::TRgbaIcon icon = quorvane::TransparentIcon(picture, size, quorvane::Background);
    const std::vector<uint8_t> png =
        quorvane::EncodePngRgba(icon.Size, icon.Size, icon.Rgba.data());
    const std::string side = std::to_string(size);
    if (!Write(dir / (side + "x" + side) / "apps" / (name + ".png"),
               std::string_view(reinterpret_cast<const char*>(png.data()), png.size())))
      return 3;
  }
  // The visible square of the picture, as the raster icons show it.
  const int32_t side = std::min(picture.Width(), picture.Height());
  if (!Write(dir / "scalable" / "apps" / (name + ".svg"),
             quorvane::SvgDocument(recorder.Picture(side, side), false)))
    return 3;
  return 0;
}
