#include "gui/program.h"

#include <QAction>

#include "gui/control_panel.h"
#include "gui/scene_actions.h"
#include "gui/view_window.h"

TProgram::TProgram(IPlatform& platform)
    : Control_Panel(Application.CreateForm<TControl_Panel>(Application, drawing_, platform)),
      Scenes(new TSceneActions(*Control_Panel)) {
  // The view window's commands (its own and the scenes') answer their
  // shortcuts in the control panel too; a field that takes a key itself (Ctrl+C
  // copies its text) still does.
  for (QAction* action : Control_Panel->Draw3D->actions()) Control_Panel->addAction(action);
}

TProgram::~TProgram() = default;
