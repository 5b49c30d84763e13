#include "core/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace quorvane {

namespace {

std::string Recode(std::string_view in, const char* to, const char* from, bool from_utf8) {
  // Bytes below 0x80 are the same characters in UTF-8 and in Windows-1250,
  // so a plain ASCII text is its own conversion and iconv (which loads a
  // converter module on first use) is not needed for it.
  if (std::all_of(in.begin(), in.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(in);
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (unsigned char c : in) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  std::array<char, 256> chunk{};
  while (src_left > 0) {
    char* dst = chunk.data();
    std::size_t dst_left = chunk.size();
    const std::size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(chunk.data(), static_cast<std::size_t>(dst - chunk.data()));
    if (rc != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // A character the target lacks, or bytes that are not a character of the
    // source: one "?" for one source character.
    out.push_back('?');
    std::size_t skip = 1;
    if (from_utf8) {
      const auto lead = static_cast<unsigned char>(*src);
      skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      // Never skip a byte that starts the next character.
      for (std::size_t k = 1; k < skip; ++k) {
        if (k >= src_left || (static_cast<unsigned char>(src[k]) & 0xC0) != 0x80) {
          skip = k;
          break;
        }
      }
    }
    if (skip > src_left) skip = src_left;
    src += skip;
    src_left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Utf8ToWindows1250(std::string_view utf8) {
  return Recode(utf8, "WINDOWS-1250", "UTF-8", true);
}

std::string Windows1250ToUtf8(std::string_view cp1250) {
  return Recode(cp1250, "UTF-8", "WINDOWS-1250", false);
}

}  // namespace quorvane
