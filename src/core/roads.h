// The two drawing roads: the full redraw on a change of a viewing angle, and
// the build-up on Start. They reach the window only through IViewWindow, so
// the program, the command-line tools and the tests run the same code.
#pragma once

#include <cstdint>

namespace quorvane {

struct TDrawing;
struct TPanelTexts;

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

// The full redraw from the view state and the drawing's formulas and angles
// (everything after reading the panel): clear, map, camera, light, steps,
// ribbon, mesh, sort, paint, repaint.
void FullRedraw(TDrawing& d, IViewWindow& window);
// The build-up: ribbon, then strip by strip along r, sorting and painting
// everything so far after every strip, one repaint a frame, the pause after
// the first frame only. For a window that does not look at every frame,
// only the painting that ends the run is filled.
void BuildUp(TDrawing& d, IViewWindow& window);

// The handlers' whole roads: read the panel into the view state and the
// drawing, then draw. A fault propagates from where it arose.
void Plocha(const TPanelTexts& panel, TDrawing& d, IViewWindow& window);
void Sroubuj(const TPanelTexts& panel, TDrawing& d, IViewWindow& window);

}  // namespace quorvane
