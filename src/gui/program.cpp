#include "program.h"

#include "control_panel.h"
#include "scene_actions.h"

TProgram::TProgram()
    : Control_Panel(Application.CreateForm<TControl_Panel>(Application, drawing_)),
      Scenes(new TSceneActions(*Control_Panel)) {}

TProgram::~TProgram() = default;
