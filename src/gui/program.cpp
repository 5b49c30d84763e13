#include "program.h"

#include "control_panel.h"

TProgram::TProgram()
    : Control_Panel(Application.CreateForm<TControl_Panel>(Application, drawing_)) {}

TProgram::~TProgram() = default;
