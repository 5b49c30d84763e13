// The picture files. The picture's rows are blue, green, red bytes, top row
// first; each format is written from and read into exactly that layout.
#include "picture_io.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "atomic_file.h"

namespace quorvane {

namespace {

// Pictures larger than this (in pixels) are refused by the readers, so that a
// damaged header cannot ask for gigabytes.
constexpr uint64_t MaxPixels = uint64_t{1} << 26;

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
uint32_t GetLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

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

std::vector<uint8_t> EncodePpm(const TPicture& picture) {
  const std::string header =
      "P6\n" + std::to_string(picture.Width()) + " " + std::to_string(picture.Height()) + "\n255\n";
  std::vector<uint8_t> out(header.begin(), header.end());
  out.reserve(header.size() + picture.Bytes().size());
  for (int32_t y = 0; y < picture.Height(); ++y) {
    const uint8_t* p = picture.ScanLine(y);
    for (int32_t x = 0; x < picture.Width(); ++x, p += 3) {
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
    }
  }
  return out;
}

void PngError(png_structp png, png_const_charp message) {
  auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
  if (reason) *reason = message;
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so nothing with a destructor may live in
// this frame between setjmp and the end.
bool EncodePngTo(FILE* file, const TPicture& picture, std::string* reason) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, reason, PngError, PngWarning);
  if (!png) {
    *reason = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // The picture is large flat areas, which deflate finds as long runs on the
  // raw rows: unfiltered at level 1 the file is about a third larger than
  // libpng's default (all filters, level 6) and written four times as fast.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()),
               static_cast<png_uint_32>(picture.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int32_t y = 0; y < picture.Height(); ++y) png_write_row(png, picture.ScanLine(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = path + ": read error";
    return false;
  }
  return true;
}

bool DecodeBmp(const std::vector<uint8_t>& b, TPicture& picture, std::string& error) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
    error = "not a BMP file";
    return false;
  }
  const uint32_t offset = GetLe32(&b[10]);
  const uint32_t header = GetLe32(&b[14]);
  const int32_t w = static_cast<int32_t>(GetLe32(&b[18]));
  const int32_t hs = static_cast<int32_t>(GetLe32(&b[22]));
  if (header < 40 || GetLe16(&b[26]) != 1 || GetLe16(&b[28]) != 24 || GetLe32(&b[30]) != 0) {
    error = "only uncompressed 24-bit BMP files are read";
    return false;
  }
  if (w <= 0 || hs == 0 || hs == INT32_MIN) {
    error = "bad BMP size";
    return false;
  }
  const bool top_down = hs < 0;
  const int32_t h = top_down ? -hs : hs;
  if (uint64_t(w) * uint64_t(h) > MaxPixels) {
    error = "BMP too large";
    return false;
  }
  const uint64_t row = (uint64_t(w) * 3 + 3) / 4 * 4;
  if (offset > b.size() || (b.size() - offset) / row < uint64_t(h)) {
    error = "BMP pixel data truncated";
    return false;
  }
  picture.SetSize(w, h);
  for (int32_t k = 0; k < h; ++k) {
    const uint8_t* src = b.data() + offset + row * uint64_t(k);
    const int32_t y = top_down ? k : h - 1 - k;
    std::memcpy(picture.ScanLine(y), src, picture.Stride());
  }
  return true;
}

// The PPM header: "P6", width, height, maxval, separated by blanks and
// comments, then a single blank before the pixels.
bool DecodePpm(const std::vector<uint8_t>& b, TPicture& picture, std::string& error) {
  std::size_t pos = 2;
  auto number = [&](uint64_t& v) {
    for (;;) {
      while (pos < b.size() && std::strchr(" \t\r\n\v\f", b[pos]) && b[pos]) ++pos;
      if (pos < b.size() && b[pos] == '#') {
        while (pos < b.size() && b[pos] != '\n') ++pos;
        continue;
      }
      break;
    }
    if (pos >= b.size() || b[pos] < '0' || b[pos] > '9') return false;
    v = 0;
    while (pos < b.size() && b[pos] >= '0' && b[pos] <= '9') {
      v = v * 10 + uint64_t(b[pos++] - '0');
      if (v > (uint64_t{1} << 32)) return false;
    }
    return true;
  };
  uint64_t w = 0, h = 0, maxval = 0;
  if (b.size() < 2 || b[0] != 'P' || b[1] != '6' || !number(w) || !number(h) || !number(maxval) ||
      pos >= b.size()) {
    error = "not a binary PPM (P6) file";
    return false;
  }
  ++pos;  // the single blank after maxval
  if (maxval != 255) {
    error = "only PPM files with maxval 255 are read";
    return false;
  }
  if (w == 0 || h == 0 || w * h > MaxPixels) {
    error = "bad PPM size";
    return false;
  }
  if (b.size() - pos < w * h * 3) {
    error = "PPM pixel data truncated";
    return false;
  }
  picture.SetSize(static_cast<int32_t>(w), static_cast<int32_t>(h));
  const uint8_t* src = b.data() + pos;
  for (int32_t y = 0; y < picture.Height(); ++y) {
    uint8_t* dst = picture.ScanLine(y);
    for (uint64_t x = 0; x < w; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  return true;
}

bool DecodePng(const std::vector<uint8_t>& b, TPicture& picture, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, b.data(), b.size())) {
    error = std::string("PNG: ") + image.message;
    return false;
  }
  if (uint64_t(image.width) * image.height > MaxPixels || image.width > INT32_MAX ||
      image.height > INT32_MAX) {
    png_image_free(&image);
    error = "PNG too large";
    return false;
  }
  image.format = PNG_FORMAT_BGR;
  picture.SetSize(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  for (int32_t y = 0; y < picture.Height(); ++y)
    std::memcpy(picture.ScanLine(y), pixels.data() + picture.Stride() * std::size_t(y),
                picture.Stride());
  return true;
}

}  // namespace

PictureFormat FormatFromPath(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == "png") return PictureFormat::Png;
  if (ext == "bmp") return PictureFormat::Bmp;
  if (ext == "ppm") return PictureFormat::Ppm;
  return PictureFormat::Unknown;
}

bool WritePicture(const TPicture& picture, const std::string& path, PictureFormat format,
                  std::string& error) {
  if (format == PictureFormat::Unknown) {
    error = path + ": the extension names no picture format (.png, .bmp or .ppm)";
    return false;
  }
  if (picture.Width() <= 0 || picture.Height() <= 0) {
    error = path + ": the picture is empty";
    return false;
  }
  if (format == PictureFormat::Png) {
    return WriteFileAtomically(
        path, [&](FILE* file, std::string& reason) { return EncodePngTo(file, picture, &reason); },
        error);
  }
  const std::vector<uint8_t> bytes =
      format == PictureFormat::Bmp ? EncodeBmp(picture) : EncodePpm(picture);
  return WriteBytesAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

bool ReadPicture(const std::string& path, TPicture& picture, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, error)) return false;
  bool ok = false;
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
    ok = DecodeBmp(bytes, picture, error);
  else if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '6')
    ok = DecodePpm(bytes, picture, error);
  else
    ok = DecodePng(bytes, picture, error);
  if (!ok) error = path + ": " + error;
  return ok;
}

}  // namespace quorvane
