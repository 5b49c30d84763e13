// Scene files that are not scenes, with the place and reason each must give;
// the tool's tests and the program's tests read the same table.
#pragma once

#include <string>
#include <vector>

namespace quorvane::testing {

// One row of the table, an aggregate filled by position as why, text, message. The last two are
// both std::string, so a row with them swapped still compiles; keep the input ahead of the
// complaint. A new field belongs at the end, because the rows name no fields and one inserted
// earlier would shift the values after it.
struct MalformedScene {
  // Each row gives a string literal here, so the pointer stays valid after the vector is gone and
  // in any copy of the row. A label taken from a temporary std::string would dangle once the table
  // is returned.
  const char* why;
  // The exact bytes of the file, which need be neither UTF-8 nor free of NULs. A literal holding a
  // NUL needs the s suffix, which keeps the full length; without it the conversion stops at the
  // first NUL, and the row "a NUL first" would turn into the empty file, which expects another
  // message. A \x escape takes in every hex digit that follows it, so a byte such as \xff must be
  // followed by a character that is not one, or the literal split there.
  std::string text;
  // Starts with LINE:COLUMN, both counted from 1. A bad key or value is placed at the opening
  // quote of its key: after {"quorvane-scene": 1, and a blank that is column 23, and a repeated
  // key is placed at its second appearance. Syntax faults are placed where reading stopped: the
  // text "x" that lacks a comma before it spans columns 22 to 24 and is reported at 24, and a file
  // cut short after column 34 is reported at 35. Changing a row's text means counting its column
  // again.
  std::string message;  // after "FILE:"
};

// Builds the whole table anew on each call and returns it by value, so callers share no state. Two
// rows hold 10 << 20 = 10485760 brackets each, and a vector copies its rows out of the initializer
// list, so those strings briefly exist twice; a test does better to call this once and loop over
// the result. It is inline because the header may be included in several source files, and the
// using directive stays inside so that the s suffix does not leak into them.
inline std::vector<MalformedScene> MalformedScenes() {
  using namespace std::string_literals;
  // Rows come in contrasting groups, so a change to one usually concerns its neighbours. The key
  // "aspect" is unknown under format 1 and also when it precedes the format, but under format 2
  // its value is what gets judged. The grid row sits just past its bound: 2049 x 2049 = 4198401
  // facets against 4194304. Quoted input is cut to 40 characters as displayed, so the unknown key
  // keeps 40 letters, while the palette keeps 36 after a newline that is shown as the four
  // characters \x0A. Where a text has two faults, the earlier one is expected.
  return {
      {"not JSON", "quorvane-scene = 1\n",
       "1:1: 'q' is not a value (texts are written in double quotes)"},
      {"an array", "[\"sin(r)\", \"cos(r)\"]", "1:1: a scene is a JSON object {...}, not an array"},
      {"a number where a text belongs", "{\n  \"quorvane-scene\": 1,\n  \"alpha\": 45\n}\n",
       "3:3: \"alpha\" must be a text in quotes, not a number"},
      {"an unknown key", "{\"quorvane-scene\": 1, \"colour\": \"red\"}",
       "1:23: unknown key \"colour\""},
      {"an empty file", "", "1:1: the file is empty; a scene is a JSON object {...}"},
      {"blanks only", " \n\t\n", "1:1: the file is empty; a scene is a JSON object {...}"},
      {"10 MB of nesting", std::string(10 << 20, '['),
       "1:1: a scene is a JSON object {...}, not an array"},
      {"10 MB of nesting in a value",
       "{\"quorvane-scene\": 1, \"x\": " + std::string(10 << 20, '{'),
       "1:23: \"x\" must be a text in quotes, not an object"},
      {"invalid UTF-8", "{\"quorvane-scene\": 1,\n \"x\": \"sin(r)\xff\"}",
       "2:14: byte 0xFF is not UTF-8 text"},
      {"a version from the future", "{\"quorvane-scene\": 3, \"x\": \"r\"}",
       "1:2: format 3 is from a newer Quorvane; this one reads format 2"},
      {"version 0", "{\"quorvane-scene\": 0}",
       "1:2: \"quorvane-scene\" must be the format number 1 or 2, not 0"},
      // The aspect belongs to format 2: format 1 reads as it always has.
      {"an aspect in a format 1 file", "{\"quorvane-scene\": 1, \"aspect\": \"round\"}",
       "1:23: unknown key \"aspect\""},
      {"an aspect before the format", "{\"aspect\": \"round\", \"quorvane-scene\": 2}",
       "1:2: unknown key \"aspect\""},
      {"an aspect of no name", "{\"quorvane-scene\": 2,\n \"aspect\": \"square\"}",
       "2:2: \"aspect\" must be \"designed\" or \"round\", not \"square\""},
      {"an aspect that is not a text", "{\"quorvane-scene\": 2, \"aspect\": true}",
       "1:23: \"aspect\" must be a text in quotes, not true or false"},
      // So does the look, and each of its keys takes the texts of its option.
      {"a grid in a format 1 file", "{\"quorvane-scene\": 1, \"grid\": \"400,100\"}",
       "1:23: unknown key \"grid\""},
      {"a shading before the format", "{\"shading\": \"smooth\", \"quorvane-scene\": 2}",
       "1:2: unknown key \"shading\""},
      {"a grid beyond the bound", "{\"quorvane-scene\": 2,\n \"grid\": \"2048,2048\"}",
       "2:2: \"grid\" 2048,2048 makes more than 4194304 facets ((NR + 1) x (NS + 1) at most "
       "4194304)"},
      {"a grid of no steps", "{\"quorvane-scene\": 2, \"grid\": \"0,20\"}",
       "1:23: \"grid\" wants NR,NS, two whole numbers of steps from 1 on such as 1000,250, not "
       "\"0,20\""},
      {"a grid in words", "{\"quorvane-scene\": 2, \"grid\": \"fine\"}",
       "1:23: \"grid\" wants NR,NS, two whole numbers of steps from 1 on such as 1000,250, not "
       "\"fine\""},
      {"a depth of no name", "{\"quorvane-scene\": 2, \"depth\": \"Pixel\"}",
       "1:23: \"depth\" wants sort or pixel, not \"Pixel\""},
      {"an axis as true", "{\"quorvane-scene\": 2, \"axis\": true}",
       "1:23: \"axis\" must be a text in quotes, not true or false"},
      {"an axis of no name", "{\"quorvane-scene\": 2, \"axis\": \"no\"}",
       "1:23: \"axis\" wants shown or hidden, not \"no\""},
      {"a shading of no name", "{\"quorvane-scene\": 2, \"shading\": \"gouraud\"}",
       "1:23: \"shading\" wants flat or smooth, not \"gouraud\""},
      {"a colour of no name", "{\"quorvane-scene\": 2, \"colour\": \"red\"}",
       "1:23: \"colour\" wants sides, z, r or s, not \"red\""},
      {"a palette of no name", "{\"quorvane-scene\": 2, \"palette\": \"jet\"}",
       "1:23: \"palette\" wants viridis, cividis, plasma, inferno, magma or grey, not \"jet\""},
      {"a front colour of five digits", "{\"quorvane-scene\": 2, \"front\": \"#12345\"}",
       "1:23: \"front\" wants a colour as #RRGGBB, six hexadecimal digits such as #3366cc, not "
       "\"#12345\""},
      {"a background of a name", "{\"quorvane-scene\": 2, \"background\": \"white\"}",
       "1:23: \"background\" wants a colour as #RRGGBB, six hexadecimal digits such as #3366cc, "
       "not \"white\""},
      {"a long bad palette, cut, its newline shown",
       "{\"quorvane-scene\": 2, \"palette\": \"\\n" + std::string(100, 'p') + "\"}",
       "1:23: \"palette\" wants viridis, cividis, plasma, inferno, magma or grey, not \"\\x0A" +
           std::string(36, 'p') + "...\""},
      {"no version", "{\"x\": \"r\"}",
       "1:1: not a Quorvane scene: the key \"quorvane-scene\" is missing"},
      {"a version as text", "{\"quorvane-scene\": \"1\"}",
       "1:2: \"quorvane-scene\" must be the format number 1 or 2, not a text"},
      {"a key twice", "{\"quorvane-scene\": 1, \"x\": \"r\", \"x\": \"s\"}",
       "1:33: the key \"x\" appears twice"},
      {"a long unknown key, cut in the message",
       "{\"quorvane-scene\": 1, \"" + std::string(100000, 'k') + "\": \"\"}",
       "1:23: unknown key \"" + std::string(40, 'k') + "...\""},
      // Found by fuzz_scene: a token holding "'; expected " was taken to end
      // there, and the rest of it was copied into the message whole.
      {"nlohmann's own words in a bad key", "{\"'; expected " + std::string(100, 'x') + "\x01\"}",
       "1:115: the control character U+0001 must be written as \\u0001 inside quotes"},
      {"nlohmann's own words in a long bad text",
       "{\"quorvane-scene\": 1, \"x\": \"'; expected " + std::string(100000, 'x') + "\xff\"}",
       "1:100041: byte 0xFF is not UTF-8 text"},
      // Found by fuzz_scene: nlohmann's message for a number beyond a double
      // has another prefix and quoted the whole number.
      {"a number beyond a double", "{\"quorvane-scene\": 1, \"x\": " + std::string(400, '9') + "}",
       "1:427: the number ...999999999999999999999999 is too large"},
      {"a title that is not a text", "{\"quorvane-scene\": 1, \"title\": null}",
       "1:23: \"title\" must be a text in quotes, not null"},
      {"text after the object", "{\"quorvane-scene\": 1} {}",
       "1:23: text after the end of the scene"},
      {"a word after the object, on a line of its own", "{\"quorvane-scene\": 1}\n\n  junk",
       "3:3: text after the end of the scene"},
      // nlohmann takes a NUL for the end of the input: what came after one
      // was never read, and a NUL inside the object was the end of the file.
      {"a NUL after the object, and anything after it",
       "{\"quorvane-scene\": 1, \"x\": \"r\"}\n\0{[\xff"s,
       "2:1: a NUL byte, which a scene never holds"},
      {"a NUL inside the object", "{\"quorvane-scene\": 1,\n \"x\": \"r\0\"}"s,
       "2:9: a NUL byte, which a scene never holds"},
      {"a NUL first", "\0"s, "1:1: a NUL byte, which a scene never holds"},
      {"a fault before a NUL is the one told", "{\"quorvane-scene\": 1, \"colour\": \"\0\"}"s,
       "1:23: unknown key \"colour\""},
      {"text after the object before a NUL", "{\"quorvane-scene\": 1} x\0"s,
       "1:23: text after the end of the scene"},
      {"cut short", "{\"quorvane-scene\": 1, \"x\": \"sin(r)",
       "1:35: the file ends inside a text in quotes (its closing quote is missing)"},
      // The parser's own words, in plain ones: each complaint of the JSON
      // reader has its sentence.
      {"ends inside the object", "{\"quorvane-scene\": 1,\n \"x\": \"r\"",
       "2:10: the file ends inside an object"},
      {"a lead byte without its continuation", "{\"quorvane-scene\": 1, \"x\": \"\xE2(\"}",
       "1:30: the bytes 0xE2 0x28 are not UTF-8 text"},
      {"a stray byte of a PNG", "\x89PNG\r\n", "1:1: byte 0x89 is not UTF-8 text"},
      {"a missing colon", "{\"quorvane-scene\" 1}",
       "1:19: found a number where ':' belongs after the key"},
      {"a missing comma", "{\"quorvane-scene\": 1 \"x\": \"r\"}",
       "1:24: found a text in quotes where ',' or '}' belongs after a value"},
      {"a trailing comma", "{\"quorvane-scene\": 1,}",
       "1:22: found '}' where a key in double quotes belongs"},
      {"a bad escape", "{\"quorvane-scene\": 1, \"x\": \"\\q\"}",
       "1:30: a backslash inside quotes must be followed by one of \" \\ / b f n r t u"},
      {"a short \\u escape", "{\"quorvane-scene\": 1, \"x\": \"\\u12\"}",
       "1:33: \\u must be followed by four hex digits"},
      {"a lone surrogate", "{\"quorvane-scene\": 1, \"x\": \"\\uD800\"}",
       "1:35: a \\u escape gives only half of a character (a surrogate without its pair)"},
      {"a number cut short", "{\"quorvane-scene\": -}",
       "1:21: a digit must follow '-' in a number"},
  };
}

}  // namespace quorvane::testing
