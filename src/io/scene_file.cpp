#include "io/scene_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/fine_options.h"
#include "core/panel_fields.h"
#include "io/atomic_file.h"

namespace quorvane {

namespace {

// A field's key: quorvane-render's option for it without the dashes.
std::string_view SceneKey(const TPanelField& field) {
  return std::string_view(field.Option).substr(2);
}

const TPanelField* FieldOfKey(std::string_view key) {
  for (const TPanelField& field : PanelFields)
    if (SceneKey(field) == key) return &field;
  return nullptr;
}

// A key of the look: its reader, which is quorvane-render's option's and
// names it in its messages, and its text for a look (the designed choice's
// text too; "" for a colour not set).
struct TLookKey {
  std::string_view Key;
  std::string_view Option;
  std::optional<std::string> (*Read)(std::string_view text, TFineOptions& look);
  std::string (*Text)(const TFineOptions& look);
};

// The command line has --no-axis alone; the scene's reader names its key.
std::optional<std::string> ReadAxis(std::string_view text, TFineOptions& look) {
  if (text != "shown" && text != "hidden")
    return "\"axis\" wants shown or hidden, not \"" + std::string(text) + "\"";
  look.Axis = text == "shown";
  return std::nullopt;
}

std::string Colour(const std::optional<TRgb>& colour) {
  return colour ? ColourText(*colour) : std::string();
}

const TLookKey LookKeys[] = {
    {"grid", "--grid", ParseGrid,
     [](const TFineOptions& l) { return std::to_string(l.GridR) + "," + std::to_string(l.GridS); }},
    {"depth", "--depth", ParseDepthMode,
     [](const TFineOptions& l) {
       return std::string(l.Depth == TDepthMode::Sort ? "sort" : "pixel");
     }},
    {"axis", "\"axis\"", ReadAxis,
     [](const TFineOptions& l) { return std::string(l.Axis ? "shown" : "hidden"); }},
    {"shading", "--shading", ParseShading,
     [](const TFineOptions& l) { return std::string(ShadingName(l.Shading)); }},
    {"colour", "--colour", ParseColourBy,
     [](const TFineOptions& l) { return std::string(ColourByName(l.ColourBy)); }},
    {"palette", "--palette", ParsePalette,
     [](const TFineOptions& l) { return std::string(PaletteName(l.Palette)); }},
    {"front", "--front", ParseFront, [](const TFineOptions& l) { return Colour(l.Front); }},
    {"back", "--back", ParseBack, [](const TFineOptions& l) { return Colour(l.Back); }},
    {"background", "--background", ParseBackground,
     [](const TFineOptions& l) { return Colour(l.Background); }},
};

const TLookKey* LookKeyOf(std::string_view key) {
  for (const TLookKey& look_key : LookKeys)
    if (look_key.Key == key) return &look_key;
  return nullptr;
}

using Json = nlohmann::json;

// Hands the parser one byte at a time, as nlohmann's iterator adapter reads,
// and records how far it has read: that is where a key or a value ended when
// the parser reports it, which nlohmann does not tell a SAX handler.
class TrackingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator(const char* at, const char** read_to) : at_(at), read_to_(read_to) {}
  reference operator*() const { return *at_; }
  TrackingIterator& operator++() {
    *read_to_ = ++at_;
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** read_to_;
};

// "line:column" of a byte offset, both from 1; the column counts characters
// (UTF-8 continuation bytes do not start one).
std::string Place(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

// The opening quote of a string whose closing quote is at close: the nearest
// quote before it that no backslash escapes (an even run of backslashes
// escapes itself, not the quote).
std::size_t OpeningQuote(std::string_view text, std::size_t close) {
  std::size_t i = close;
  while (i > 0) {
    --i;
    if (text[i] != '"') continue;
    std::size_t backslashes = 0;
    while (backslashes < i && text[i - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return i;
  }
  return 0;
}

// A text of the file as a message shows it: control characters as \xNN, and
// a long one cut (at a character's start) so that a message stays a line.
std::string Cut(std::string_view text, std::size_t keep = 40) {
  std::string shown;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (shown.size() >= keep && (c & 0xC0) != 0x80) return shown + "...";
    if (c < 0x20 || c == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      shown += buffer;
    } else {
      shown += ch;
    }
  }
  return shown;
}

std::string ShownKey(std::string_view key) { return "\"" + Cut(key) + "\""; }

// A token the parser quotes, as a message shows it: its last characters
// only (the token of a long string or number would otherwise be copied
// whole), bytes outside printable ASCII as \xNN.
std::string ShownToken(std::string_view token) {
  constexpr std::size_t Keep = 24;
  std::string shown = token.size() > Keep ? "..." : "";
  if (token.size() > Keep) token.remove_prefix(token.size() - Keep);
  for (const char ch : token) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      shown += ch;
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      shown += buffer;
    }
  }
  return shown;
}

std::string HexByte(unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", c);
  return buffer;
}

// The bytes that are not UTF-8 text when the parser stopped at offset at: a
// byte that cannot start a character alone, or the sequence from its lead
// byte to the byte that did not fit it.
std::string NotUtf8(std::string_view text, std::size_t at) {
  if (at >= text.size()) return "the file ends inside a character that is not complete UTF-8 text";
  std::size_t from = at;
  const unsigned char last = static_cast<unsigned char>(text[at]);
  if (last < 0x80 || (last & 0xC0) == 0x80) {
    // Continuation bytes back to a lead byte (at most three in all).
    std::size_t lead = at;
    while (lead > 0 && at - lead < 3 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
      --lead;
    if (lead > 0 && at - lead < 3 && static_cast<unsigned char>(text[lead - 1]) >= 0xC2 &&
        static_cast<unsigned char>(text[lead - 1]) <= 0xF4)
      from = lead - 1;
  }
  std::string bytes;
  for (std::size_t i = from; i <= at; ++i)
    bytes += (bytes.empty() ? "" : " ") + HexByte(static_cast<unsigned char>(text[i]));
  return (from == at ? "byte " + bytes + " is" : "the bytes " + bytes + " are") + " not UTF-8 text";
}

// One of nlohmann's token names ("string literal", "'{'") in plain words.
std::string TokenWords(std::string_view name) {
  if (name == "string literal") return "a text in quotes";
  if (name == "number literal") return "a number";
  if (name == "true literal") return "true";
  if (name == "false literal") return "false";
  if (name == "null literal") return "null";
  if (name == "'[', '{', or a literal") return "a value";
  if (name == "end of input") return "the end of the file";
  return std::string(name);
}

// Where and how the parser stopped: the file's text, the byte at offset At
// (the end of the text when the file ends early), nlohmann's own message,
// the token it read last, and whether an object was open.
struct TParseStop {
  std::string_view Text;
  std::size_t At;
  const std::string& What;
  const std::string& LastToken;
  bool InObject;
};

std::string NumberTooLarge(const TParseStop& stop) {
  return "the number " + ShownToken(stop.LastToken) + " is too large";
}

std::string BytesNotUtf8(const TParseStop& stop) { return NotUtf8(stop.Text, stop.At); }

std::string ControlCharacter(const TParseStop& stop) {
  const std::string name = stop.What.substr(stop.What.find("U+"), 6);
  return "the control character " + name + " must be written as \\u" + name.substr(2) +
         " inside quotes";
}

// A word that is no value, or a binary file, which fails here at its first
// byte.
std::string NotAValue(const TParseStop& stop) {
  const unsigned char c =
      stop.At < stop.Text.size() ? static_cast<unsigned char>(stop.Text[stop.At]) : 0;
  if (c >= 0x80 && (c < 0xC2 || c > 0xF4)) return NotUtf8(stop.Text, stop.At);
  return "'" + ShownToken(stop.LastToken) + "' is not a value (texts are written in double quotes)";
}

std::string EndTooEarly(const TParseStop& stop) {
  return stop.InObject ? "the file ends inside an object" : "the file ends too early";
}

// A complaint of the parser that its message names with the words Says, and
// what it is in plain words: fixed Words, or the Reason that finds them.
struct TComplaint {
  const char* Says;
  const char* Words;
  std::string (*Reason)(const TParseStop&);
};

// In the order they are looked for in the parser's message.
constexpr TComplaint Complaints[] = {
    {"number overflow", nullptr, NumberTooLarge},
    {"ill-formed UTF-8", nullptr, BytesNotUtf8},
    {"missing closing quote",
     "the file ends inside a text in quotes (its closing quote is missing)", nullptr},
    {"control character U+", nullptr, ControlCharacter},
    {"must be followed by 4 hex digits", "\\u must be followed by four hex digits", nullptr},
    {"surrogate", "a \\u escape gives only half of a character (a surrogate without its pair)",
     nullptr},
    {"forbidden character after backslash",
     "a backslash inside quotes must be followed by one of \" \\ / b f n r t u", nullptr},
    {"invalid number; expected digit after '-'", "a digit must follow '-' in a number", nullptr},
    {"invalid number; expected digit after '.'", "a digit must follow '.' in a number", nullptr},
    {"invalid number; expected", "a digit must follow the exponent of a number", nullptr},
    {"invalid BOM", "the file begins with a broken byte order mark", nullptr},
    {"invalid literal", nullptr, NotAValue},
    {"unexpected end of input", nullptr, EndTooEarly},
};

// A token found where another belongs: the parser's "unexpected FOUND;
// expected WANTED", from its "unexpected ".
std::string FoundWhereBelongs(const std::string& what, std::size_t unexpected) {
  const std::size_t found_from = unexpected + 11;
  const std::size_t expected = what.find("; expected ", found_from);
  const std::string found =
      "found " +
      TokenWords(std::string_view(what).substr(
          found_from, expected == std::string::npos ? std::string::npos : expected - found_from));
  const std::string wanted = expected == std::string::npos ? "" : what.substr(expected + 11);
  if (wanted == "end of input") return "text after the end of the scene";
  if (wanted == "string literal") return found + " where a key in double quotes belongs";
  if (wanted == "':'") return found + " where ':' belongs after the key";
  if (wanted == "'}'") return found + " where ',' or '}' belongs after a value";
  if (wanted == "']'") return found + " where ',' or ']' belongs";
  if (!wanted.empty()) return found + " where " + TokenWords(wanted) + " belongs";
  return found + " where a value belongs";
}

// Why the parser stopped, in plain words. The parser's words are kept only
// for a complaint this does not know.
std::string PlainReason(const TParseStop& stop) {
  for (const TComplaint& c : Complaints)
    if (stop.What.find(c.Says) != std::string::npos) return c.Reason ? c.Reason(stop) : c.Words;
  const std::size_t unexpected = stop.What.find("unexpected ");
  if (unexpected != std::string::npos) return FoundWhereBelongs(stop.What, unexpected);
  std::string reason = stop.What;
  if (reason.rfind("[json.exception.", 0) == 0 && reason.find("] ") != std::string::npos)
    reason.erase(0, reason.find("] ") + 2);
  return Cut(reason, 200);
}

// A look key's reader says what its option wants; the message names the key
// instead, and shows the file's text as a message shows it.
std::string LookReason(const TLookKey& look_key, std::string reason, std::string_view text) {
  if (reason.starts_with(look_key.Option))
    reason.replace(0, look_key.Option.size(), ShownKey(look_key.Key));
  if (const std::size_t at = text.empty() ? std::string::npos : reason.find(text);
      at != std::string::npos)
    reason.replace(at, text.size(), Cut(text));
  return reason;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* KindOf(Json::value_t type) {
  switch (type) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "true or false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "an array";
    default:
      return "a text";
  }
}

// Takes the events of one flat object of texts and stops at the first thing
// that does not belong in a scene, so nesting of any depth is refused at its
// first bracket.
class SceneReader : public nlohmann::json_sax<Json> {
 public:
  SceneReader(std::string_view text, const char* const* read_to) : text_(text), read_to_(read_to) {}

  TScene scene;
  // Empty while everything is right; otherwise the place and the reason.
  std::string error;
  bool has_version = false;
  std::size_t object_start = 0;
  // Just past the object's closing brace once it has been read, else 0.
  std::size_t object_end = 0;
  // Where the parser stopped on an error (the offending byte), else npos.
  std::size_t error_at = std::string_view::npos;

  bool null() override { return Value(Json::value_t::null); }
  bool boolean(bool) override { return Value(Json::value_t::boolean); }
  // nlohmann gives a whole number without a sign as unsigned, a negative one
  // as signed; neither is a version but the unsigned one.
  bool number_integer(number_integer_t n) override { return Number(-1, std::to_string(n)); }
  bool number_unsigned(number_unsigned_t n) override {
    if (depth_ == 1 && key_ == SceneFormatKey && n >= 1 && n <= SceneFormatVersion)
      version_ = static_cast<int>(n);
    return Number(n >= 1 && n <= SceneFormatVersion ? 0
                  : n > SceneFormatVersion          ? 1
                                                    : -1,
                  std::to_string(n));
  }
  bool number_float(number_float_t, const string_t& s) override { return Number(-1, s); }
  bool string(string_t& s) override { return Text(s); }
  bool binary(binary_t&) override { return Value(Json::value_t::binary); }

  bool start_object(std::size_t) override {
    if (depth_ == 0) {
      depth_ = 1;
      object_start = ReadTo() - 1;
      return true;
    }
    return Value(Json::value_t::object);
  }
  bool end_object() override {
    depth_ = 0;
    object_end = ReadTo();
    if (!has_version)
      return Fail(object_start, "not a Quorvane scene: the key \"" + std::string(SceneFormatKey) +
                                    "\" is missing");
    return true;
  }
  bool start_array(std::size_t) override { return Value(Json::value_t::array); }
  bool end_array() override { return false; }  // never reached: arrays stop at their start

  bool key(string_t& k) override {
    key_ = k;
    key_at_ = OpeningQuote(text_, ReadTo() - 1);
    if (std::find(seen_.begin(), seen_.end(), k) != seen_.end())
      return Fail(key_at_, RepeatedKeyReason(k));
    seen_.push_back(k);
    if (k == SceneFormatKey || k == "title" || k == "description" || FieldOfKey(k)) return true;
    if ((k == SceneAspectKey || LookKeyOf(k)) && version_ >= 2) return true;
    return Fail(key_at_, "unknown key " + ShownKey(k));
  }

  bool parse_error(std::size_t position, const std::string& last_token,
                   const nlohmann::detail::exception& ex) override {
    // position counts the bytes read, the offending one included.
    error_at = position > 0 ? position - 1 : 0;
    // Whatever follows the object but blanks is refused where it starts, be it
    // a token or not.
    if (object_end > 0) {
      std::size_t at = object_end;
      while (at < text_.size() && IsBlank(text_[at])) ++at;
      return Fail(at, "text after the end of the scene");
    }
    const std::string what = ex.what();
    error = Place(text_, error_at) + ": " +
            PlainReason(TParseStop{text_, error_at, what, last_token, depth_ > 0});
    return false;
  }

 private:
  std::size_t ReadTo() const { return static_cast<std::size_t>(*read_to_ - text_.data()); }

  bool Fail(std::size_t offset, const std::string& reason) {
    error_at = offset;
    error = Place(text_, offset) + ": " + reason;
    return false;
  }

  // Where the top level holds something other than an object.
  bool TopLevel(const std::string& kind) {
    std::size_t at = 0;
    while (at < text_.size() && IsBlank(text_[at])) ++at;
    return Fail(at, "a scene is a JSON object {...}, not " + kind);
  }

  bool Value(Json::value_t type) { return Value(KindOf(type)); }
  bool Value(const std::string& kind) {
    if (depth_ == 0) return TopLevel(kind);
    if (key_ == SceneFormatKey)
      return Fail(key_at_, ShownKey(key_) + " must be the format number 1 or " +
                               std::to_string(SceneFormatVersion) + ", not " + kind);
    return Fail(key_at_, ShownKey(key_) + " must be a text in quotes, not " + kind);
  }

  // order: 0 for this version, 1 for a later one, -1 for anything else.
  bool Number(int order, const std::string& shown) {
    if (depth_ == 0 || key_ != SceneFormatKey) return Value(Json::value_t::number_float);
    if (order == 0) {
      has_version = true;
      return true;
    }
    if (order > 0)
      return Fail(key_at_, "format " + Cut(shown) +
                               " is from a newer Quorvane; this one reads format " +
                               std::to_string(SceneFormatVersion));
    return Value(Cut(shown));
  }

  bool Text(std::string& s) {
    if (depth_ == 0) return TopLevel(KindOf(Json::value_t::string));
    if (key_ == SceneFormatKey) return Value(Json::value_t::string);
    if (key_ == "title") {
      scene.Title = std::move(s);
    } else if (key_ == "description") {
      scene.Description = std::move(s);
    } else if (key_ == SceneAspectKey || LookKeyOf(key_)) {
      if (std::optional<std::string> wrong = ReadLookText(key_, s, scene))
        return Fail(key_at_, *wrong);
    } else if (const TPanelField* field = FieldOfKey(key_)) {
      scene.Texts.*field->Text = std::move(s);
    }
    return true;
  }

  std::string_view text_;
  const char* const* read_to_;
  int depth_ = 0;
  // The format the file gave, 0 until it gives one.
  int version_ = 0;
  std::string key_;
  std::size_t key_at_ = 0;
  std::vector<std::string> seen_;
};

}  // namespace

bool ParseScene(std::string_view text, std::string_view name, TScene& scene, std::string& error) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    error = std::string(name) + ":1:1: the file is empty; a scene is a JSON object {...}";
    return false;
  }
  // nlohmann takes a NUL byte for the end of its input, so the parser is given
  // only what comes before the first one, and the NUL is the fault unless the
  // parser found one before it.
  const std::size_t nul = std::min(text.find('\0'), text.size());
  const char* read_to = text.data();
  SceneReader reader(text, &read_to);
  const bool ok = Json::sax_parse(TrackingIterator(text.data(), &read_to),
                                  TrackingIterator(text.data() + nul, &read_to), &reader);
  if (nul < text.size() && (ok || reader.error_at >= nul)) {
    error = std::string(name) + ":" + Place(text, nul) + ": a NUL byte, which a scene never holds";
    return false;
  }
  if (!ok || !reader.error.empty()) {
    error = std::string(name) + ":" +
            (reader.error.empty() ? std::string("1:1: not a scene") : reader.error);
    return false;
  }
  scene = std::move(reader.scene);
  return true;
}

bool ReadScene(const std::string& path, TScene& scene, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
    if (text.size() > SceneFileLimit) {
      std::fclose(file);
      error = path + ": larger than " + std::to_string(SceneFileLimit >> 20) +
              " MiB, too large for a scene";
      return false;
    }
  }
  const bool failed = std::ferror(file) != 0;
  const int read_errno = errno;
  std::fclose(file);
  if (failed) {
    error = path + ": " + std::strerror(read_errno);
    return false;
  }
  return ParseScene(text, path, scene, error);
}

std::vector<TLookText> LookTexts(const TScene& scene) {
  std::vector<TLookText> texts;
  texts.push_back(
      {SceneAspectKey, std::string(AspectName(scene.Aspect)), scene.Aspect == TAspect::Designed});
  const TFineOptions designed;
  for (const TLookKey& look_key : LookKeys) {
    std::string text = look_key.Text(scene.Look);
    const bool is_designed = text == look_key.Text(designed);
    texts.push_back({look_key.Key, std::move(text), is_designed});
  }
  return texts;
}

std::optional<std::string> ReadLookText(std::string_view key, std::string_view text,
                                        TScene& scene) {
  if (key == SceneAspectKey) {
    const std::optional<TAspect> aspect = AspectOfName(text);
    if (!aspect)
      return ShownKey(key) + " must be \"designed\" or \"round\", not \"" + Cut(text) + "\"";
    scene.Aspect = *aspect;
    return std::nullopt;
  }
  const TLookKey* look_key = LookKeyOf(key);
  if (!look_key) return ShownKey(key) + " is not a key of the look";
  if (std::optional<std::string> wrong = look_key->Read(text, scene.Look))
    return LookReason(*look_key, *wrong, text);
  return std::nullopt;
}

std::string RepeatedKeyReason(std::string_view key) {
  return "the key " + ShownKey(key) + " appears twice";
}

bool SceneToJson(const TScene& scene, std::string& json, std::string& error) {
  nlohmann::ordered_json document;
  const std::vector<TLookText> look = LookTexts(scene);
  const bool designed_look =
      std::all_of(look.begin(), look.end(), [](const TLookText& t) { return t.Designed; });
  document[std::string(SceneFormatKey)] = designed_look ? 1 : 2;
  auto put = [&](std::string_view key, const std::string& text) {
    // nlohmann refuses to write a string that is not UTF-8; say which.
    try {
      (void)Json(text).dump();
    } catch (const Json::type_error&) {
      error = "the text of \"" + std::string(key) + "\" is not valid UTF-8";
      return false;
    }
    document[std::string(key)] = text;
    return true;
  };
  if (!scene.Title.empty() && !put("title", scene.Title)) return false;
  if (!scene.Description.empty() && !put("description", scene.Description)) return false;
  for (const TLookText& t : look)
    if (!t.Designed) document[std::string(t.Key)] = t.Text;
  // The formulas first, as quorvane-render's help has them, then the rest in
  // the table's order.
  for (const bool formulas : {true, false})
    for (const TPanelField& field : PanelFields)
      if ((field.Kind == TFieldKind::Formula) == formulas &&
          !put(SceneKey(field), scene.Texts.*field.Text))
        return false;
  json = document.dump(2) + "\n";
  return true;
}

bool WriteScene(const std::string& path, const TScene& scene, std::string& error,
                std::string* notice) {
  std::string json;
  if (!SceneToJson(scene, json, error)) {
    error = path + ": " + error;
    return false;
  }
  return WriteBytesAtomically(path, json, error, notice);
}

std::vector<TSceneEntry> ListScenes(const std::filesystem::path& directory) {
  std::vector<TSceneEntry> entries;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    if (path.extension() != ".quorvane") continue;
    TScene scene;
    std::string error;
    if (!ReadScene(path.string(), scene, error)) continue;
    entries.push_back(
        {path, scene.Title.empty() ? path.stem().string() : scene.Title, scene.Description});
  }
  std::sort(entries.begin(), entries.end(), [](const TSceneEntry& a, const TSceneEntry& b) {
    return a.Title != b.Title ? a.Title < b.Title : a.Path < b.Path;
  });
  return entries;
}

}  // namespace quorvane
