// Writing the picture: the PNG encoder (libdeflate) side by side with libpng
// at zlib's level 1 without filters, the writer the project used before,
// kept here only as the yardstick; and each format's whole write to a file.
#include "io/picture_io.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "support/picture_read.h"

namespace {

using quorvane::TPicture;

// The default full redraw, as the reference picture holds it.
const TPicture& DefaultPicture() {
  static const TPicture picture = [] {
    TPicture p;
    std::string error;
    if (!quorvane::ReadPicture(std::string(QV_TEST_DATA_DIR) + "/default-redraw.png", p, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    return p;
  }();
  return picture;
}

void AppendToVector(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// libpng, unfiltered rows, zlib level 1, into memory. Errors abort: the
// picture is known good.
std::vector<uint8_t> EncodeWithLibpng(const TPicture& picture) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()),
               static_cast<png_uint_32>(picture.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int32_t y = 0; y < picture.Height(); ++y)
    png_write_row(png, const_cast<png_bytep>(picture.ScanLine(y)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

void BM_PngAgainstLibpngLevel1(benchmark::State& state) {
  const TPicture& picture = DefaultPicture();
  quorvane::bench::TwoTimes times;
  std::size_t ours = 0, theirs = 0;
  for (auto _ : state) {
    auto t0 = quorvane::bench::TwoTimes::Clock::now();
    ours = quorvane::EncodePng(picture).size();
    auto t1 = quorvane::bench::TwoTimes::Clock::now();
    theirs = EncodeWithLibpng(picture).size();
    auto t2 = quorvane::bench::TwoTimes::Clock::now();
    times.AddFirst(t1 - t0);
    times.AddSecond(t2 - t1);
  }
  times.Report(state, "libdeflate_ms", "libpng_ms");
  state.counters["libdeflate_bytes"] = static_cast<double>(ours);
  state.counters["libpng_bytes"] = static_cast<double>(theirs);
}
BENCHMARK(BM_PngAgainstLibpngLevel1)->Unit(benchmark::kMillisecond);

// The whole write: encoding, the temporary file, the rename.
void BM_WritePicture(benchmark::State& state) {
  const quorvane::PictureFormat format = static_cast<quorvane::PictureFormat>(state.range(0));
  const char* ext[] = {"png", "bmp", "ppm"};
  const std::string path =
      "/tmp/qv-bench-" + std::to_string(getpid()) + "." + ext[static_cast<int>(format)];
  std::string error;
  for (auto _ : state)
    if (!quorvane::WritePicture(DefaultPicture(), path, format, error))
      state.SkipWithError(error.c_str());
  unlink(path.c_str());
}
BENCHMARK(BM_WritePicture)
    ->Arg(static_cast<int>(quorvane::PictureFormat::Png))
    ->Arg(static_cast<int>(quorvane::PictureFormat::Bmp))
    ->Arg(static_cast<int>(quorvane::PictureFormat::Ppm))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
