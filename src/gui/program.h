// The program's start-up: the application object, the control panel (whose
// creation creates the view window, which so becomes the main form), then the
// evaluator's holder. One instance of each lives until the program ends.
#pragma once

#include <memory>

#include "application.h"
#include "calcul.h"
#include "facets.h"

class TControl_Panel;

class TProgram {
 public:
  TProgram();
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  // Runs the event loop until the main form closes; returns the exit code.
  int Run() { return Application.Run(); }

 private:
  // Declared before the application so that they outlive every form.
  std::unique_ptr<quorvane::TCalculForm> calcul_form_;
  quorvane::TFacetStore facets_;

 public:
  TApplication Application;
  TControl_Panel* const Control_Panel;
  quorvane::TCalculForm& CalculForm() { return *calcul_form_; }
  quorvane::TFacetStore& Facets() { return facets_; }
};
