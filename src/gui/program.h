// The program's start-up: the drawing (with the evaluator's holder and the
// facet store), then the application object and the control panel, whose
// creation creates the view window, which so becomes the main form. One
// instance of each lives until the program ends.
#pragma once

#include "core/drawing.h"
#include "gui/application.h"

class IPlatform;
class TControl_Panel;
class TSceneActions;

class TProgram {
 public:
  // Every form asks the platform for the pause, the end, files and the
  // error box.
  explicit TProgram(IPlatform& platform);
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  // Runs the event loop until the main form closes; returns the exit code.
  int Run() { return Application.Run(); }

 private:
  // Declared before the application so that it outlives every form.
  quorvane::TDrawing drawing_;

 public:
  TApplication Application;
  TControl_Panel* const Control_Panel;
  // Open Scene, Save Scene As and the examples; owned by the control panel.
  TSceneActions* const Scenes;
  quorvane::TDrawing& Drawing() { return drawing_; }
};
