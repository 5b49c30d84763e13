// Texts at the edges of the system: inside the core every text is an 8-bit
// Windows-1250 string; what comes from or goes to the outside is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// Windows-1250 at the edges of the system: texts inside the core are 8-bit
// Windows-1250 strings. A character that Windows-1250 lacks, or a byte
// sequence that is not UTF-8, becomes "?".
std::string Utf8ToWindows1250(std::string_view utf8);
// The same conversion over the text itself, for a text too large to hold
// twice; returns the converted text's length, never more than size.
std::size_t Utf8ToWindows1250InPlace(char* text, std::size_t size);
std::string Windows1250ToUtf8(std::string_view cp1250);

}  // namespace quorvane
