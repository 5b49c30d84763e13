#include "core/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace quorvane {

namespace {

bool IsAscii(std::string_view in) {
  return std::all_of(in.begin(), in.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// What a text becomes where iconv has no converter: its ASCII, "?" for
// every other byte, into out (which may be the text); returns the length.
std::size_t AsciiOnly(std::string_view in, char* out) {
  std::size_t n = 0;
  for (unsigned char c : in) out[n++] = c < 0x80 ? static_cast<char>(c) : '?';
  return n;
}

// One conversion state, closed at the end.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Open()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Open() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // iconv(3): false, with errno, where it stopped before the end of the input.
  bool Convert(char*& src, std::size_t& src_left, char*& dst, std::size_t& dst_left) {
    return iconv(cd_, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1);
  }
  void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

// The bytes of the one source character that could not be converted at src:
// a lead byte's length, but never a byte that starts the next character.
std::size_t Utf8CharacterAt(const char* src, std::size_t src_left) {
  const auto lead = static_cast<unsigned char>(*src);
  std::size_t skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  for (std::size_t k = 1; k < skip; ++k) {
    if (k >= src_left || (static_cast<unsigned char>(src[k]) & 0xC0) != 0x80) return k;
  }
  return std::min(skip, src_left);
}

using Wide = uint32_t;  // glibc's wchar_t: one UCS-4 character in the host's order
static_assert(sizeof(wchar_t) == sizeof(Wide));

// UTF-8 to Windows-1250 in two steps, each with one conversion state for the
// whole text: the UTF-8 decoded into wide characters, then those encoded.
// iconv's direct conversion takes the same two steps inside, but when the
// second fails (a character Windows-1250 lacks) it decodes its whole batch of
// some thousand characters again to find the place: tens of microseconds for
// every such character. Apart, each step stops right where it fails.
//
// The result, never longer than the text, goes to out, which may be the
// text itself: what is written for a piece of the text lies where the text
// has been read already. Returns the result's length.
std::size_t FromUtf8(std::string_view in, char* out) {
  Converter decode("WCHAR_T", "UTF-8"), encode("WINDOWS-1250", "WCHAR_T");
  if (!decode.Open() || !encode.Open()) return AsciiOnly(in, out);
  char* dst = out;
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  std::array<Wide, 4096> wide;
  auto put = [&](char*& at, std::size_t& left, Wide c) {
    std::memcpy(at, &c, sizeof c);
    at += sizeof c;
    left -= sizeof c;
  };
  while (src_left > 0) {
    char* w = reinterpret_cast<char*>(wide.data());
    std::size_t w_left = sizeof wide;
    while (src_left > 0 && w_left >= sizeof(Wide)) {
      if (decode.Convert(src, src_left, w, w_left) || errno == E2BIG) break;
      // Bytes that are not a character of UTF-8, or one cut short at the end:
      // one "?" for one source character.
      put(w, w_left, U'?');
      const std::size_t skip = Utf8CharacterAt(src, src_left);
      src += skip;
      src_left -= skip;
      decode.Reset();
    }
    char* from = reinterpret_cast<char*>(wide.data());
    std::size_t from_left = static_cast<std::size_t>(w - from);
    // At most one byte for each wide character.
    std::size_t dst_left = from_left / sizeof(Wide);
    while (from_left > 0) {
      if (encode.Convert(from, from_left, dst, dst_left)) break;
      // A character that Windows-1250 lacks.
      *dst++ = '?';
      --dst_left;
      from += sizeof(Wide);
      from_left -= sizeof(Wide);
      encode.Reset();
    }
  }
  return static_cast<std::size_t>(dst - out);
}

// Windows-1250 to UTF-8 in one conversion state; a byte that Windows-1250
// leaves undefined becomes "?". The decoding is iconv's first step, so it
// stops right at such a byte.
std::string ToUtf8(std::string_view in) {
  Converter convert("UTF-8", "WINDOWS-1250");
  if (!convert.Open()) {
    std::string out(in.size(), '\0');
    AsciiOnly(in, out.data());
    return out;
  }
  std::string out;
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  while (src_left > 0) {
    // A Windows-1250 character is at most 3 bytes of UTF-8.
    const std::size_t start = out.size();
    const std::size_t piece = std::min<std::size_t>(src_left, 1 << 16);
    out.resize(start + 3 * piece);
    char* dst = out.data() + start;
    std::size_t dst_left = out.size() - start;
    std::size_t piece_left = piece;
    while (piece_left > 0) {
      if (convert.Convert(src, piece_left, dst, dst_left)) break;
      *dst++ = '?';
      --dst_left;
      ++src;
      --piece_left;
      convert.Reset();
    }
    src_left -= piece;
    out.resize(static_cast<std::size_t>(dst - out.data()));
  }
  return out;
}

}  // namespace

// Bytes below 0x80 are the same characters in UTF-8 and in Windows-1250, so a
// plain ASCII text is its own conversion and iconv (which loads a converter
// module on first use) is not needed for it.
std::string Utf8ToWindows1250(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out(utf8.size(), '\0');
  out.resize(FromUtf8(utf8, out.data()));
  return out;
}

std::size_t Utf8ToWindows1250InPlace(char* text, std::size_t size) {
  const std::string_view utf8(text, size);
  return IsAscii(utf8) ? size : FromUtf8(utf8, text);
}

std::string Windows1250ToUtf8(std::string_view cp1250) {
  return IsAscii(cp1250) ? std::string(cp1250) : ToUtf8(cp1250);
}

}  // namespace quorvane
