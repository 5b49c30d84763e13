// What quorvane-render draws beyond the exact picture: the vector and scaled
// pictures, the turntable, animations, and the progress of long runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/picture.h"
#include "core/triangle_sink.h"
#include "export/exporter.h"
#include "io/picture_io.h"

namespace quorvane::cli {

// --scale F: a decimal number from 1 to 16.
double ParseScale(const std::string& text);
// --turntable N: a whole number from 1 to 360 that divides 360.
int32_t ParseTurntable(const std::string& text);

// The horizontal viewing angles of a turntable of n pictures starting from
// the spin edit's value: value + k * 360 / n for k = 0 .. n - 1, each reduced
// into 0 .. 359.
std::vector<int32_t> TurntableAngles(int32_t value, int32_t n);

// How long a picture of an animation is shown, in milliseconds.
inline constexpr int32_t BuildUpFrameTime = 40;
// The finished build-up is held before the animation starts over.
inline constexpr int32_t BuildUpLastFrameTime = 2000;
// A turntable turns once in about four seconds, at most 50 pictures a second.
int32_t TurntableFrameTime(int32_t pictures);

// The frames of an animation as they are shown: each frame is held until
// the next one comes, for the pause that follows it or for the frame time.
class TAnimationFrames {
 public:
  explicit TAnimationFrames(int32_t frame_time) : frame_time_(frame_time) {}
  // The picture as it is now becomes the next frame.
  bool Add(const TPicture& picture, std::string& error);
  // The last frame added is held for this long instead of the frame time.
  void Hold(int32_t milliseconds) { hold_ = milliseconds; }
  int32_t Frames() const { return frames_; }
  // Encodes the last frame, held for last_hold, and writes the file.
  bool Finish(const std::string& path, int32_t last_hold, std::string& error,
              std::string* notice = nullptr);

 private:
  bool Flush(int32_t duration, std::string& error);
  int32_t frame_time_;
  std::optional<TPicture> pending_;
  std::optional<int32_t> hold_;
  int32_t frames_ = 0;
  TWebpAnimation webp_;
};

// One line of progress on standard error, rewritten in place, once a run has
// taken more than a second; only when standard error is a terminal.
class TProgress {
 public:
  TProgress();
  void Show(const std::string& text);
  // Clears the line if anything was shown.
  void Done();

 private:
  bool terminal_ = false, shown_ = false;
  std::chrono::steady_clock::time_point start_, last_;
};

// For a step that tells nothing of its progress (a picture drawn and written
// at a large scale): while it runs, a thread shows the text every tenth of a
// second through the progress (once the run is past its first second). The
// progress must not be used otherwise meanwhile.
class TProgressWhile {
 public:
  TProgressWhile(TProgress& progress, std::string text);
  TProgressWhile(const TProgressWhile&) = delete;
  TProgressWhile& operator=(const TProgressWhile&) = delete;
  ~TProgressWhile();

 private:
  TProgress& progress_;
  std::string text_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace quorvane::cli
