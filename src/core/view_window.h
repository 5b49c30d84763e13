// What the two drawing roads (TDrawing::Plocha and TDrawing::Sroubuj) need of
// the window that shows the picture. They reach the window only through
// IViewWindow, so the program, the command-line tools and the tests run the
// same code.
#pragma once

#include <cstdint>

namespace quorvane {

// What a drawing needs of the window that shows the picture.
class IViewWindow {
 public:
  virtual ~IViewWindow() = default;
  // Make the view window visible.
  virtual void Show() = 0;
  // Bring the picture to the screen at once.
  virtual void Repaint() = 0;
  // Hold the drawing for the given number of milliseconds.
  virtual void Pause(int32_t milliseconds) = 0;
  // Whether the picture is looked at after every repaint. A window that
  // wants only the picture at the end lets the build-up leave out the fill
  // of the paintings before it; every count and fault, and that picture,
  // stay the same.
  virtual bool LooksAtEveryFrame() const { return true; }
};

// The pause after the build-up's first frame.
inline constexpr int32_t BuildUpPause = 3000;

}  // namespace quorvane
