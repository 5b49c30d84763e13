#include "gui/program.h"

#include "gui/control_panel.h"
#include "gui/scene_actions.h"

TProgram::TProgram(IPlatform& platform)
    : Control_Panel(Application.CreateForm<TControl_Panel>(Application, drawing_, platform)),
      Scenes(new TSceneActions(*Control_Panel)) {}

TProgram::~TProgram() = default;
