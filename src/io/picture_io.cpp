// The picture files. The picture's rows are blue, green, red bytes, top row
// first; each format is written from and read into exactly that layout.
#include "io/picture_io.h"

#include <libdeflate.h>
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "io/atomic_file.h"

namespace quorvane {

namespace {

std::string LowerExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

// BMP rows are bottom-up and padded to a multiple of 4 bytes; the pixel bytes
// are blue, green, red like the picture's.
std::vector<uint8_t> EncodeBmp(const TPicture& picture) {
  const uint32_t w = static_cast<uint32_t>(picture.Width());
  const uint32_t h = static_cast<uint32_t>(picture.Height());
  const uint32_t row = (w * 3 + 3) / 4 * 4;
  const uint32_t data = row * h;
  std::vector<uint8_t> out;
  out.reserve(54 + data);
  out.push_back('B');
  out.push_back('M');
  PutLe32(out, 54 + data);  // file size
  PutLe32(out, 0);          // reserved
  PutLe32(out, 54);         // offset of the pixels
  PutLe32(out, 40);         // BITMAPINFOHEADER
  PutLe32(out, w);
  PutLe32(out, h);   // positive: bottom-up
  PutLe16(out, 1);   // planes
  PutLe16(out, 24);  // bits per pixel
  PutLe32(out, 0);   // BI_RGB
  PutLe32(out, data);
  PutLe32(out, 3780);  // 96 dpi in pixels per metre
  PutLe32(out, 3780);
  PutLe32(out, 0);
  PutLe32(out, 0);
  for (uint32_t k = h; k-- > 0;) {
    const uint8_t* line = picture.ScanLine(static_cast<int32_t>(k));
    out.insert(out.end(), line, line + w * 3);
    out.resize(out.size() + (row - w * 3), 0);
  }
  return out;
}

// A row of w pixels from blue, green, red to red, green, blue.
void RowToRgbBytewise(const uint8_t* p, uint8_t* q, std::size_t w) {
  for (std::size_t x = 0; x < w; ++x, p += 3, q += 3) {
    q[0] = p[2];
    q[1] = p[1];
    q[2] = p[0];
  }
}

// The same five pixels at a time with one byte shuffle (SSSE3, which every
// x86-64 processor since 2006 has; checked at run time). A load and a store
// cover 16 bytes, five pixels and the first byte of the sixth, which the next
// step writes again; the loop stops while a sixth pixel is still to come.
#if defined(__x86_64__)
__attribute__((target("ssse3"))) void RowToRgbSsse3(const uint8_t* p, uint8_t* q, std::size_t w) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  std::size_t x = 0;
  for (; x + 6 <= w; x += 5) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 3 * x), _mm_shuffle_epi8(v, order));
  }
  RowToRgbBytewise(p + 3 * x, q + 3 * x, w - x);
}

// One CPUID, asked the first time a picture is written. (__builtin_cpu_supports
// would bring in the compiler's start-up probe of every feature, a run of CPUIDs
// before main; under a hypervisor each one traps, and together they took about
// 0.09 ms of every run of the tools, even of --version.)
bool HasSsse3() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}

void RowToRgb(const uint8_t* p, uint8_t* q, std::size_t w) {
  static const bool ssse3 = HasSsse3();
  if (ssse3)
    RowToRgbSsse3(p, q, w);
  else
    RowToRgbBytewise(p, q, w);
}
#else
void RowToRgb(const uint8_t* p, uint8_t* q, std::size_t w) { RowToRgbBytewise(p, q, w); }
#endif

// P6: the header, then red, green, blue for every pixel, written in one go.
// The rows have no padding, so the picture converts as one long row.
TPageBlock EncodePpm(const TPicture& picture) {
  const std::string header =
      "P6\n" + std::to_string(picture.Width()) + " " + std::to_string(picture.Height()) + "\n255\n";
  TPageBlock out(header.size() + picture.Bytes().size());
  std::memcpy(out.Data(), header.data(), header.size());
  RowToRgb(picture.Bytes().data(), out.Data() + header.size(), picture.Bytes().size() / 3);
  return out;
}

void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// A PNG chunk at p: the data's length, the type, the data (already at p + 8,
// length bytes of it) and the CRC-32 of type and data. Returns the end.
uint8_t* FrameChunk(uint8_t* p, const char (&type)[5], std::size_t length) {
  PutBe32(p, static_cast<uint32_t>(length));
  std::memcpy(p + 4, type, 4);
  PutBe32(p + 8 + length, static_cast<uint32_t>(libdeflate_crc32(0, p + 4, 4 + length)));
  return p + 12 + length;
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// A PNG of w x h pixels, 8 bits a sample, of the colour type, whose raw rows
// (each its filter type, 0, then the row's channels bytes a pixel) fill_row
// writes: one IDAT chunk compressed by libdeflate at a fast level.
template <class FillRow>
std::vector<uint8_t> EncodePngRows(std::size_t w, std::size_t h, uint8_t colour_type,
                                   std::size_t channels, FillRow fill_row) {
  const std::size_t row = 1 + channels * w;
  const std::size_t raw_size = row * h;
  const TPageBlock raw(raw_size);
  for (std::size_t y = 0; y < h; ++y) {
    uint8_t* q = raw.Data() + row * y;
    *q++ = 0;
    fill_row(y, q);
  }
  // Level 1, the fastest: on the default picture it is both faster and about
  // a sixth smaller than zlib's level 1 was.
  const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
      libdeflate_alloc_compressor(1));
  if (!compressor) throw std::bad_alloc();
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), raw_size);

  constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  constexpr std::size_t HeaderSize = 8 + 12 + 13 + 8;  // signature, IHDR, IDAT's start
  constexpr std::size_t TrailerSize = 4 + 12;          // IDAT's CRC, IEND
  // Framed in a buffer of the bound's size, which is never filled with zeros
  // first (it is about as large as the raw rows), then kept at its real size.
  const std::unique_ptr<uint8_t[]> framed(new uint8_t[HeaderSize + bound + TrailerSize]);
  uint8_t* p = framed.get();
  std::memcpy(p, Signature, 8);
  p += 8;
  PutBe32(p + 8, static_cast<uint32_t>(w));
  PutBe32(p + 12, static_cast<uint32_t>(h));
  p[16] = 8;            // bits per sample
  p[17] = colour_type;  // 2: RGB; 6: RGB and alpha
  p[18] = 0;            // compression: deflate
  p[19] = 0;            // filter method: the adaptive five
  p[20] = 0;            // no interlace
  p = FrameChunk(p, "IHDR", 13);
  const std::size_t compressed =
      libdeflate_zlib_compress(compressor.get(), raw.Data(), raw_size, p + 8, bound);
  if (compressed == 0) throw std::length_error("PNG: the compressed data exceeds its bound");
  p = FrameChunk(p, "IDAT", compressed);
  p = FrameChunk(p, "IEND", 0);
  std::vector<uint8_t> out(framed.get(), p);
  return out;
}

}  // namespace

std::vector<uint8_t> EncodePng(const TPicture& picture) {
  const std::size_t w = static_cast<std::size_t>(picture.Width());
  const std::size_t h = static_cast<std::size_t>(picture.Height());
  // The picture is large flat areas, which deflate finds as long runs on the
  // raw rows, so filters gain little here and cost a pass over every byte.
  return EncodePngRows(w, h, 2, 3, [&](std::size_t y, uint8_t* q) {
    RowToRgb(picture.ScanLine(static_cast<int32_t>(y)), q, w);
  });
}

std::vector<uint8_t> EncodePngRgba(int32_t width, int32_t height, const uint8_t* rgba) {
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  return EncodePngRows(w, h, 6, 4,
                       [&](std::size_t y, uint8_t* q) { std::memcpy(q, rgba + 4 * w * y, 4 * w); });
}

PictureFormat FormatFromPath(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == "png") return PictureFormat::Png;
  if (ext == "bmp") return PictureFormat::Bmp;
  if (ext == "ppm") return PictureFormat::Ppm;
  return PictureFormat::Unknown;
}

bool WritePicture(const TPicture& picture, const std::string& path, PictureFormat format,
                  std::string& error, std::string* notice) {
  if (notice) notice->clear();
  if (format == PictureFormat::Unknown) {
    error = path + ": the extension names no picture format (.png, .bmp or .ppm)";
    return false;
  }
  if (picture.Width() <= 0 || picture.Height() <= 0) {
    error = path + ": the picture is empty";
    return false;
  }
  auto write = [&](const uint8_t* data, std::size_t size) {
    return WriteBytesAtomically(path, std::string_view(reinterpret_cast<const char*>(data), size),
                                error, notice);
  };
  if (format == PictureFormat::Ppm) {
    const TPageBlock ppm = EncodePpm(picture);
    return write(ppm.Data(), ppm.Size());
  }
  const std::vector<uint8_t> bytes =
      format == PictureFormat::Png ? EncodePng(picture) : EncodeBmp(picture);
  return write(bytes.data(), bytes.size());
}

}  // namespace quorvane
