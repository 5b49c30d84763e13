// The view window of the tests, the benchmarks and the fuzzers: it records
// what a drawing asks of it and never waits (a pause is recorded, not slept).
// Given the picture the drawing paints, it also keeps a copy of the picture
// at each repaint, up to a number of frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/picture.h"
#include "core/view_window.h"

namespace quorvane::test {

class RecordingWindow : public IViewWindow {
 public:
  RecordingWindow() = default;
  // Keeps a copy of the picture at each of the first most_frames repaints.
  explicit RecordingWindow(const TPicture& picture,
                           std::size_t most_frames = std::numeric_limits<std::size_t>::max())
      : picture_(&picture), most_frames_(most_frames) {}

  void Show() override {
    ++shows;
    calls.push_back("show");
  }
  void Repaint() override {
    ++repaints;
    calls.push_back("repaint");
    if (picture_ && frames.size() < most_frames_) frames.push_back(*picture_);
    if (on_repaint) on_repaint();
  }
  void Pause(int32_t ms) override {
    pauses.push_back(ms);
    calls.push_back("pause " + std::to_string(ms));
  }
  bool LooksAtEveryFrame() const override { return looks_at_every_frame; }

  // False for a window that wants only the picture at the end.
  bool looks_at_every_frame = true;
  int shows = 0, repaints = 0;
  std::vector<int32_t> pauses;
  // Every call in order: "show", "repaint", "pause 3000".
  std::vector<std::string> calls;
  // The copies of the picture, one a repaint.
  std::vector<TPicture> frames;
  // Called after each repaint is recorded.
  std::function<void()> on_repaint;

 private:
  const TPicture* picture_ = nullptr;
  std::size_t most_frames_ = 0;
};

// A window that wants only the picture at the end.
inline RecordingWindow EndOnlyWindow() {
  RecordingWindow window;
  window.looks_at_every_frame = false;
  return window;
}

}  // namespace quorvane::test
