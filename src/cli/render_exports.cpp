/*
 * Checks the numbers of the export options, spaces a turntable's angles and times, and feeds
 * frames to the WebP encoder. A frame waits in pending_ until the next Add or Finish settles its
 * duration. Progress goes to standard error, directly or from a helper thread that lives as long
 * as its object.
 */
#include "cli/render_exports.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "cli/cli_args.h"

namespace quorvane::cli {

double ParseScale(const std::string& text) {
  double scale = 0.0;
  const char* const end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, scale, std::chars_format::fixed);
  // Fixed format stops at an exponent, so "1e1" is refused; the negated range test also refuses
  // NaN.
  if (ec != std::errc() || p != end || !(scale >= 1.0 && scale <= 16.0))
    throw UsageError("--scale wants a number from 1 to 16, not \"" + text + "\"");
  return scale;
}

int32_t ParseTurntable(const std::string& text) {
  int32_t n = 0;
  const char* const end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, n);
  if (ec != std::errc() || p != end || n < 1 || n > 360 || 360 % n != 0)
    throw UsageError("--turntable wants a number of pictures that divides 360, not \"" + text +
                     "\"");
  return n;
}

std::vector<int32_t> TurntableAngles(int32_t value, int32_t n) {
  std::vector<int32_t> angles;
  // The step is whole only because n divides 360. Value -30 with n 4 gives 330, 60, 150, 240; 64
  // bits keep the sum from overflowing.
  const int64_t step = 360 / n;
  for (int64_t k = 0; k < n; ++k) {
    const int64_t a = (int64_t{value} + k * step) % 360;
    angles.push_back(static_cast<int32_t>(a < 0 ? a + 360 : a));
  }
  return angles;
}

// 36 pictures get 111 ms each; 360 would get 11, so the floor makes it 20.
int32_t TurntableFrameTime(int32_t pictures) { return std::max(20, 4000 / pictures); }

bool TAnimationFrames::Flush(int32_t duration, std::string& error) {
  if (!pending_) return true;
  const bool ok = webp_.Add(*pending_, duration, error);
  // Both are cleared even on failure, so a hold never carries over to the next frame.
  pending_.reset();
  hold_.reset();
  return ok;
}

bool TAnimationFrames::Add(const TPicture& picture, std::string& error) {
  if (!Flush(hold_.value_or(frame_time_), error)) return false;
  pending_ = picture;
  ++frames_;
  return true;
}

bool TAnimationFrames::Finish(const std::string& path, int32_t last_hold, std::string& error,
                              std::string* notice) {
  // The longer of last_hold and a pending pause wins.
  if (!Flush(std::max(last_hold, hold_.value_or(0)), error)) {
    error = path + ": " + error;
    return false;
  }
  return webp_.Finish(path, error, notice);
}

TProgress::TProgress()
    : terminal_(isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

void TProgress::Show(const std::string& text) {
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < std::chrono::seconds(1)) return;
  if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  shown_ = true;
  std::fprintf(stderr, "\rquorvane-render: %s\033[K", text.c_str());
  std::fflush(stderr);
}

TProgressWhile::TProgressWhile(TProgress& progress, std::string text)
    : progress_(progress), text_(std::move(text)) {
  thread_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(mutex_);
    // A timeout returns false and shows the text; done_ ends the loop at once.
    while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; }))
      progress_.Show(text_);
  });
}

TProgressWhile::~TProgressWhile() {
  {
    // Setting done_ under the lock keeps the wake-up from falling between the thread's test and
    // its wait.
    const std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void TProgress::Done() {
  if (!shown_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace quorvane::cli
