// The picture files: every format reads back to the same pixels, BMP and PPM
// have their documented layouts, and a failed write leaves the old file.
#include "io/picture_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "io/icon.h"
#include "support/core_drawing.h"
#include "support/picture_read.h"
#include "support/scratch_dir.h"
#include "support/tool_run.h"

namespace quorvane::testing {
namespace {

class PictureIoTest : public ScratchDirTest {};

// 7 x 5: rows of 21 bytes, so BMP rows carry 3 bytes of padding; every byte
// different from its neighbours so that a swapped channel or row shows.
TPicture Pattern() {
  TPicture p;
  p.SetSize(7, 5);
  for (int32_t y = 0; y < p.Height(); ++y)
    for (int32_t x = 0; x < p.Width() * 3; ++x)
      p.ScanLine(y)[x] = static_cast<uint8_t>(37 * y + 11 * x + 1);
  return p;
}

TEST(PictureFormat, FollowsTheExtension) {
  const std::pair<std::string, PictureFormat> cases[] = {
      {"a.png", PictureFormat::Png},        {"dir.x/a.BMP", PictureFormat::Bmp},
      {"a.Ppm", PictureFormat::Ppm},        {"a.jpg", PictureFormat::Unknown},
      {"png", PictureFormat::Unknown},      {"dir.png/a", PictureFormat::Unknown},
      {"a.png.gz", PictureFormat::Unknown},
  };
  for (const auto& [path, format] : cases) EXPECT_EQ(FormatFromPath(path), format) << path;
}

TEST_F(PictureIoTest, EveryFormatReadsBackPixelForPixel) {
  const TPicture picture = Pattern();
  for (const auto format : {PictureFormat::Png, PictureFormat::Bmp, PictureFormat::Ppm}) {
    const std::string path = Path("pattern." + std::to_string(int(format)));
    std::string error;
    ASSERT_TRUE(WritePicture(picture, path, format, error)) << error;
    EXPECT_TRUE(SamePicture(picture, ReadBack(path))) << path;
  }
}

TEST_F(PictureIoTest, BmpIsBottomUpWithPaddedRowsAndPpmIsRgb) {
  const TPicture picture = Pattern();
  std::string error;
  ASSERT_TRUE(WritePicture(picture, Path("p.bmp"), PictureFormat::Bmp, error)) << error;
  ASSERT_TRUE(WritePicture(picture, Path("p.ppm"), PictureFormat::Ppm, error)) << error;

  const std::string bmp = FileBytes(Path("p.bmp"));
  const std::size_t row = 24;  // 21 bytes padded to a multiple of 4
  ASSERT_EQ(bmp.size(), 54 + row * 5);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(uint8_t(bmp[28]), 24);  // bits per pixel
  for (int32_t k = 0; k < 5; ++k) {
    const uint8_t* line = picture.ScanLine(4 - k);  // the bottom row first
    EXPECT_EQ(bmp.substr(54 + row * k, 21), std::string(line, line + 21)) << "file row " << k;
    EXPECT_EQ(bmp.substr(54 + row * k + 21, 3), std::string(3, '\0'));
  }

  const std::string ppm = FileBytes(Path("p.ppm"));
  const std::string header = "P6\n7 5\n255\n";
  ASSERT_EQ(ppm.size(), header.size() + 7 * 5 * 3);
  EXPECT_EQ(ppm.substr(0, header.size()), header);
  const TRgb last = picture.Pixel(6, 4);
  EXPECT_EQ(ppm.substr(ppm.size() - 3),
            std::string({char(last.red), char(last.green), char(last.blue)}));
}

// The executable's path from PATH, or empty.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// A picture that deflate cannot shrink: every byte from a fixed-seed LCG.
TPicture Noise(int32_t w, int32_t h) {
  TPicture p;
  p.SetSize(w, h);
  uint32_t x = 12345;
  for (int32_t y = 0; y < h; ++y)
    for (std::size_t k = 0; k < p.Stride(); ++k) {
      x = x * 1664525u + 1013904223u;
      p.ScanLine(y)[k] = static_cast<uint8_t>(x >> 24);
    }
  return p;
}

// Every kind of picture the project writes as PNG (the drawing, the build-up's
// frames, the icon) and the extremes of size and content: libpng and
// ImageMagick, two decoders apart from the writer, read back the same pixels.
TEST_F(PictureIoTest, EveryPngReadsBackWithLibpngAndImageMagick) {
  const std::string convert = FindProgram("convert");
  ASSERT_FALSE(convert.empty()) << "ImageMagick's convert is not on PATH";
  const auto redraw = DrawWithCore(TPanelTexts{});
  const auto build_up = DrawWithCore(TPanelTexts{}, true);
  ASSERT_EQ(build_up->repainted.size(), 81u);
  TPicture one;
  one.SetSize(1, 1);
  one.ScanLine(0)[0] = 1;  // blue 1, green 0, red 0: a swapped channel shows
  TPicture wide;
  wide.SetSize(3000, 2);
  for (std::size_t k = 0; k < wide.Bytes().size() / 2; ++k) wide.ScanLine(0)[k] = uint8_t(k % 251);
  const std::vector<std::pair<std::string, TPicture>> cases = {
      {"one pixel", one},
      {"the 7 x 5 pattern", Pattern()},
      {"noise", Noise(300, 200)},
      {"wide", wide},
      {"the default redraw", redraw->drawing.Picture()},
      {"the build-up's first frame", build_up->repainted[0]},
      {"the build-up's 40th frame", build_up->repainted[39]},
      {"the icon", IconFromPicture(redraw->drawing.Picture(), 256)},
  };
  for (const auto& [what, picture] : cases) {
    SCOPED_TRACE(what);
    const std::string path = Path("p.png"), rgb = Path("p.rgb");
    std::string error;
    ASSERT_TRUE(WritePicture(picture, path, PictureFormat::Png, error)) << error;
    EXPECT_TRUE(SamePicture(picture, ReadBack(path)));
    const ToolRun magick = RunTool(convert, {path, "-depth", "8", "rgb:" + rgb});
    ASSERT_EQ(magick.status, 0) << magick.err;
    std::string expected;
    for (int32_t y = 0; y < picture.Height(); ++y)
      for (int32_t x = 0; x < picture.Width(); ++x) {
        const TRgb c = picture.Pixel(x, y);
        expected += {char(c.red), char(c.green), char(c.blue)};
      }
    EXPECT_TRUE(FileBytes(rgb) == expected) << "ImageMagick reads other pixels";
  }
}

// The sizes that libpng with zlib at level 1, unfiltered, gave these pictures;
// the PNG writer may make them at most a tenth larger.
TEST_F(PictureIoTest, PngFilesAreNoMoreThanATenthLargerThanZlibsLevel1) {
  const auto build_up = DrawWithCore(TPanelTexts{}, true);
  ASSERT_EQ(build_up->repainted.size(), 81u);
  const std::pair<const TPicture*, std::size_t> cases[] = {
      {&build_up->repainted[0], 8197},
      {&build_up->repainted[39], 27962},
      {&build_up->repainted[80], 37792},  // also the default redraw's picture
  };
  for (const auto& [picture, old_size] : cases) {
    const std::size_t size = EncodePng(*picture).size();
    EXPECT_LE(size * 10, old_size * 11) << size << " bytes against " << old_size;
  }
}

TEST_F(PictureIoTest, AFailedWriteLeavesTheOldFile) {
  const std::string path = Path("keep.png");
  std::string error;
  ASSERT_TRUE(WritePicture(Pattern(), path, PictureFormat::Png, error)) << error;
  const std::string before = FileBytes(path);

  TPicture empty;  // nothing to write
  EXPECT_FALSE(WritePicture(empty, path, PictureFormat::Png, error));
  EXPECT_FALSE(WritePicture(Pattern(), path, PictureFormat::Unknown, error));
  // The rename fails after the whole picture was written (the target is a
  // directory), so the temporary file must go again.
  const std::string taken = Path("taken.bmp");
  std::filesystem::create_directory(taken);
  std::ofstream(taken + "/inside") << "x";
  EXPECT_FALSE(WritePicture(Pattern(), taken, PictureFormat::Bmp, error));
  EXPECT_NE(error.find(taken), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::exists(taken + "/inside"));
  // A directory that does not exist.
  EXPECT_FALSE(WritePicture(Pattern(), Path("absent/x.ppm"), PictureFormat::Ppm, error));
  EXPECT_EQ(FileBytes(path), before);
  // Only the target is left behind, no temporary file.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Path("")))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(PictureIoTest, DamagedFilesAreRefusedNotTrusted) {
  const TPicture picture = Pattern();
  std::string error;
  for (const auto& [name, format] :
       {std::pair{"d.png", PictureFormat::Png}, std::pair{"d.bmp", PictureFormat::Bmp},
        std::pair{"d.ppm", PictureFormat::Ppm}}) {
    ASSERT_TRUE(WritePicture(picture, Path(name), format, error)) << error;
    const std::string whole = FileBytes(Path(name));
    // Cut short inside the header and inside the pixels.
    for (const std::size_t keep : {std::size_t{1}, std::size_t{10}, whole.size() / 2}) {
      std::ofstream(Path("cut"), std::ios::binary) << whole.substr(0, keep);
      TPicture read;
      EXPECT_FALSE(ReadPicture(Path("cut"), read, error)) << name << " cut to " << keep;
    }
  }
  // A BMP header that claims a huge picture.
  std::string bmp = FileBytes(Path("d.bmp"));
  bmp[21] = '\x7f';  // width's top byte
  std::ofstream(Path("huge.bmp"), std::ios::binary) << bmp;
  TPicture read;
  EXPECT_FALSE(ReadPicture(Path("huge.bmp"), read, error));
  EXPECT_FALSE(ReadPicture(Path("absent.png"), read, error));
}

}  // namespace
}  // namespace quorvane::testing
