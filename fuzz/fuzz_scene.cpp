// Any bytes as a scene file: the reader accepts them or refuses them with a
// one-line message naming the file, and never more. What it accepts, written
// and read again, is the same scene: the texts, the aspect and the look.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/panel_fields.h"
#include "io/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quorvane::TScene scene;
  std::string error;
  if (!quorvane::ParseScene(text, "f", scene, error)) {
    // A message is a line of its own size, whatever the input's.
    if (error.rfind("f:", 0) != 0 || error.size() > 400 || error.find('\n') != std::string::npos)
      __builtin_trap();
    return 0;
  }
  std::string json;
  if (!quorvane::SceneToJson(scene, json, error)) __builtin_trap();
  quorvane::TScene again;
  if (!quorvane::ParseScene(json, "again", again, error)) __builtin_trap();
  if (again.Title != scene.Title || again.Description != scene.Description) __builtin_trap();
  if (again.Aspect != scene.Aspect || !(again.Look == scene.Look)) __builtin_trap();
  for (const quorvane::TPanelField& field : quorvane::PanelFields)
    if (again.Texts.*field.Text != scene.Texts.*field.Text) __builtin_trap();
  return 0;
}
