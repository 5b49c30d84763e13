// Windows-1250 conversion against the character-by-character conversion it
// replaced (iconv's direct conversion, its state reset after every character
// it could not convert), on random texts of valid and invalid UTF-8 and of
// every byte: the same bytes for every text.
#include "core/text_encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace quorvane {
namespace {

std::string ReferenceRecode(std::string_view in, const char* to, const char* from, bool from_utf8) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "iconv_open failed";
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
    out.push_back('?');
    std::size_t skip = 1;
    if (from_utf8) {
      const auto lead = static_cast<unsigned char>(*src);
      skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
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

// The UTF-8 of a code point, also of those UTF-8 forbids (surrogates, beyond
// U+10FFFF), in as many bytes as asked (more than needed: an overlong form).
std::string Encode(uint32_t c, int bytes) {
  if (bytes == 1) return std::string(1, static_cast<char>(c & 0x7F));
  std::string s(static_cast<std::size_t>(bytes), '\0');
  for (int k = bytes - 1; k > 0; --k, c >>= 6) s[k] = static_cast<char>(0x80 | (c & 0x3F));
  const unsigned lead = bytes == 2 ? 0xC0 : bytes == 3 ? 0xE0 : 0xF0;
  s[0] = static_cast<char>(lead | (c & (0x7F >> bytes)));
  return s;
}

// Pieces of text of every kind the conversion meets, at random.
std::string RandomUtf8(std::mt19937& rng, std::size_t pieces) {
  auto pick = [&](uint32_t lo, uint32_t hi) {
    return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
  };
  std::string text;
  for (std::size_t k = 0; k < pieces; ++k) {
    switch (pick(0, 11)) {
      case 0:
      case 1:
        text += static_cast<char>(pick(0x20, 0x7E));
        break;
      case 2:  // Czech and the other letters of Windows-1250, and their neighbours
        text += Encode(pick(0xA0, 0x17F), 2);
        break;
      case 3:
        text += Encode(pick(0x80, 0x7FF), 2);
        break;
      case 4:  // the euro sign, dashes, quotes... and CJK
        text += Encode(pick(0, 1) ? pick(0x2000, 0x20FF) : pick(0x800, 0xFFFF), 3);
        break;
      case 5:  // emoji and the rest of the planes, and beyond U+10FFFF
        text += Encode(pick(0x10000, 0x13FFFF), 4);
        break;
      case 6:  // surrogates
        text += Encode(pick(0xD800, 0xDFFF), 3);
        break;
      case 7:  // overlong forms
        text += Encode(pick(0, 0x7FF), static_cast<int>(pick(2, 4)));
        break;
      case 8: {  // a character cut short
        const std::string c = Encode(pick(0x80, 0x10FFFF), static_cast<int>(pick(2, 4)));
        text += c.substr(0, pick(1, static_cast<uint32_t>(c.size()) - 1));
        break;
      }
      default:  // any byte
        text += static_cast<char>(pick(0x80, 0xFF));
        break;
    }
  }
  return text;
}

TEST(Windows1250Diff, FromUtf8AsCharacterByCharacter) {
  std::mt19937 rng(20261221);
  for (int k = 0; k < 20000; ++k) {
    const std::string text = RandomUtf8(rng, std::uniform_int_distribution<>(1, 24)(rng));
    const std::string expected = ReferenceRecode(text, "WINDOWS-1250", "UTF-8", true);
    ASSERT_EQ(Utf8ToWindows1250(text), expected) << ::testing::PrintToString(text);
    std::string in_place = text;
    in_place.resize(Utf8ToWindows1250InPlace(in_place.data(), in_place.size()));
    ASSERT_EQ(in_place, expected) << ::testing::PrintToString(text);
  }
  // Texts longer than the conversion's buffers, so that their edges fall
  // inside characters and between a character's bytes.
  for (int k = 0; k < 4; ++k) {
    const std::string text = RandomUtf8(rng, 9000);
    const std::string expected = ReferenceRecode(text, "WINDOWS-1250", "UTF-8", true);
    ASSERT_EQ(Utf8ToWindows1250(text), expected);
    std::string in_place = text;
    in_place.resize(Utf8ToWindows1250InPlace(in_place.data(), in_place.size()));
    ASSERT_EQ(in_place, expected);
  }
}

TEST(Windows1250Diff, ToUtf8AsCharacterByCharacter) {
  std::mt19937 rng(1250);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const std::size_t length : {1, 2, 3, 7, 64, 200000}) {
    for (int k = 0; k < (length < 100 ? 2000 : 2); ++k) {
      std::string text(length, '\0');
      for (char& c : text) c = static_cast<char>(byte(rng));
      ASSERT_EQ(Windows1250ToUtf8(text), ReferenceRecode(text, "UTF-8", "WINDOWS-1250", false))
          << ::testing::PrintToString(text.substr(0, 64));
    }
  }
}

}  // namespace
}  // namespace quorvane
