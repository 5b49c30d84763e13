// Reading the picture files back, for the tests. PNG is read through libpng,
// so that the files are checked by a decoder other than the code that writes
// them.
#include "support/picture_read.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace quorvane {

namespace {

// Pictures larger than this (in pixels) are refused by the readers, so that a
// damaged header cannot ask for gigabytes.
constexpr uint64_t MaxPixels = uint64_t{1} << 26;

// Each byte is widened before its shift, as a byte of 128 or more shifted by 24 would not fit an
// int. The result does not depend on the host's byte order.
uint32_t GetLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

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

// The picture is resized only after the header and the data length have passed, so a refused file
// leaves it as it was. The 54 bytes asked for first cover every fixed header offset read below.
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
  // A negative height marks rows stored from the top down. INT32_MIN has no positive counterpart,
  // so it is refused before the negation.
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
  // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a row
  // of 16.
  const uint64_t row = (uint64_t(w) * 3 + 3) / 4 * 4;
  // The offset is compared first, so that the subtraction cannot wrap. Dividing by the row avoids
  // multiplying sizes taken from the file.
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
  // Reads the next header number into v and leaves pos just after its last digit; false if no
  // digit is found. std::strchr also matches its string's closing zero, hence the extra test that
  // keeps a zero byte from counting as a blank.
  auto number = [&](uint64_t& v) {
    for (;;) {
      while (pos < b.size() && std::strchr(" \t\r\n\v\f", b[pos]) && b[pos]) ++pos;
      if (pos < b.size() && b[pos] == '#') {
        while (pos < b.size() && b[pos] != '\n') ++pos;
        // More blanks or another comment may follow, so the skipping starts again.
        continue;
      }
      break;
    }
    if (pos >= b.size() || b[pos] < '0' || b[pos] > '9') return false;
    v = 0;
    while (pos < b.size() && b[pos] >= '0' && b[pos] <= '9') {
      v = v * 10 + uint64_t(b[pos++] - '0');
      // Checked after each digit, so a long run of digits stops before v can overflow.
      if (v > (uint64_t{1} << 32)) return false;
    }
    return true;
  };
  uint64_t w = 0, h = 0, maxval = 0;
  // The size test must come first, since the calls to number start at position 2. The last test
  // makes sure that a byte is left for the blank after maxval.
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
  // pos is at most b.size() here, so the subtraction cannot wrap. Bytes beyond the pixels are
  // ignored.
  if (b.size() - pos < w * h * 3) {
    error = "PPM pixel data truncated";
    return false;
  }
  picture.SetSize(static_cast<int32_t>(w), static_cast<int32_t>(h));
  const uint8_t* src = b.data() + pos;
  for (int32_t y = 0; y < picture.Height(); ++y) {
    uint8_t* dst = picture.ScanLine(y);
    for (uint64_t x = 0; x < w; ++x, src += 3, dst += 3) {
      // PPM stores red, green, blue; the picture keeps blue first, so the outer two are swapped.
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
  // The width and height are known once the read has begun, so the limit is applied before any
  // pixel memory is taken. Returning without the finishing call means freeing the decoder's state
  // here.
  if (uint64_t(image.width) * image.height > MaxPixels || image.width > INT32_MAX ||
      image.height > INT32_MAX) {
    png_image_free(&image);
    error = "PNG too large";
    return false;
  }
  // Asks libpng for the picture's own byte order. It must be set before PNG_IMAGE_SIZE, which
  // depends on the format.
  image.format = PNG_FORMAT_BGR;
  picture.SetSize(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  // The row stride of 0 passed above packs the rows without padding, so row y starts at y strides.
  for (int32_t y = 0; y < picture.Height(); ++y)
    std::memcpy(picture.ScanLine(y), pixels.data() + picture.Stride() * std::size_t(y),
                picture.Stride());
  return true;
}

}  // namespace

// Whatever starts with neither BM nor P6, an empty file included, goes to the PNG decoder, whose
// refusal gives the message. The decoders' messages lack the path, which is put in front here;
// ReadWholeFile adds it itself.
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
