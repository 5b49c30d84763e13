// Scene files (.quorvane): the control panel's field texts as typed, with a
// title and a description, as one small JSON object. The program and the
// tools read and write them only through these functions.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fine_options.h"
#include "core/panel_fields.h"
#include "core/settings.h"

namespace quorvane {

// The key that makes a JSON object a scene, and the format version it holds.
// A writer puts it first, so that a file manager can tell a scene by its
// first bytes. Format 1 holds the texts; format 2 adds the look: the keys
// "aspect" ("designed" or "round"), "grid", "depth", "axis", "shading",
// "colour", "palette", "front", "back" and "background", each a text as
// quorvane-render's option of the same name takes it ("axis": "shown" or
// "hidden", for --no-axis). They are read only after "quorvane-scene": 2 (a
// format 1 file reads as it always has, each an unknown key in it). A scene
// with the designed look and aspect is written as format 1, and a key is
// written only when its choice is not the designed one.
inline constexpr std::string_view SceneFormatKey = "quorvane-scene";
inline constexpr std::string_view SceneAspectKey = "aspect";
inline constexpr int SceneFormatVersion = 2;

// The largest scene file that is read: far beyond any typed surface, but a
// bound for a device or a pipe that never ends.
inline constexpr std::size_t SceneFileLimit = 64u << 20;

struct TScene {
  // Optional; empty when the file has none.
  std::string Title, Description;
  // The sixteen field texts in UTF-8, exactly as typed (not yet converted to
  // the Windows-1250 texts that the core draws from). A key the file lacks
  // keeps the field's default.
  TPanelTexts Texts;
  // The aspect that leaving x1, x2 or y1 gives y2.
  TAspect Aspect = TAspect::Designed;
  // The look of the drawing: the grid, the ribbon, the depth, the shading
  // and the colours. Its Threads and Road are no part of a scene: never
  // read, never written.
  TFineOptions Look;
};

// Reads a scene from the text of a file named name (for messages only). On
// success fills scene and returns true; otherwise leaves scene as it was and
// sets error to "name:line:column: reason".
bool ParseScene(std::string_view text, std::string_view name, TScene& scene, std::string& error);

// Reads the file at path as ParseScene does; a file that cannot be read gives
// "path: reason".
bool ReadScene(const std::string& path, TScene& scene, std::string& error);

// The scene as a JSON document: the format key, the title and the description
// when not empty, "aspect" and the look's keys when not the designed ones,
// then every field in the order of the control panel's fields. False, with error naming the key,
// when a text is not valid UTF-8.
bool SceneToJson(const TScene& scene, std::string& json, std::string& error);

// The look's keys of a scene, "aspect" first and then the look's in the
// order a file holds them, each with its text for the scene as a file holds
// it (the designed choice's text too, "" for a colour not set) and whether it
// is the designed choice, which a file leaves out.
struct TLookText {
  std::string_view Key;
  std::string Text;
  bool Designed = true;
};
std::vector<TLookText> LookTexts(const TScene& scene);

// Reads the text of one look key (or "aspect") into the scene as the file's
// reader reads it. Returns the reason, naming the key, when the text is
// refused or the key is not one of them; the scene then stays as it was.
std::optional<std::string> ReadLookText(std::string_view key, std::string_view text, TScene& scene);
// Why a key given a second time is refused, by the file's reader and by
// whatever else reads keys of the look.
std::string RepeatedKeyReason(std::string_view key);

// Writes the scene to path as WriteBytesAtomically writes (an existing file
// stays as it was when anything fails); error is "path: reason", and notice
// (when given) says when the write could not be atomic.
bool WriteScene(const std::string& path, const TScene& scene, std::string& error,
                std::string* notice = nullptr);

// One scene of a directory, for a menu of examples.
struct TSceneEntry {
  std::filesystem::path Path;
  std::string Title;  // the file's title, or its name without the extension
  std::string Description;
};

// The readable scenes (*.quorvane) of a directory, sorted by title; files that
// are not scenes are left out. An absent directory gives none.
std::vector<TSceneEntry> ListScenes(const std::filesystem::path& directory);

}  // namespace quorvane
