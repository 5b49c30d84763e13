#include "program.h"

#include "control_panel.h"
#include "scene_actions.h"

TProgram::TProgram(IPlatform& platform)
    : Control_Panel(Application.CreateForm<TControl_Panel>(Application, drawing_, platform)),
      Scenes(new TSceneActions(*Control_Panel)) {}

TProgram::~TProgram() = default;
