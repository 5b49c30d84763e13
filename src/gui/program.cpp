#include "program.h"

#include "control_panel.h"

TProgram::TProgram() : Control_Panel(Application.CreateForm<TControl_Panel>(Application, facets_)) {
  calcul_form_ = std::make_unique<quorvane::TCalculForm>();
  Control_Panel->SetCalculForm(*calcul_form_);
}

TProgram::~TProgram() = default;
