// The program as a desktop knows it: the name its windows are grouped by,
// its version, the desktop entry it belongs to and its icon.
#pragma once

#include <QIcon>

// The desktop entry's name without ".desktop"; also the icon's theme name.
inline constexpr const char* DesktopFileName = "org.quorvane.Quorvane";
// The application name, which X11 gives the windows as their class
// (WM_CLASS) and the desktop entry names as StartupWMClass.
inline constexpr const char* ApplicationName = "quorvane";

// The installed icon from the icon theme, or the same pictures, in every
// size, built into the program where the theme lacks it.
QIcon ProgramIcon();

// Sets the application's name, version, desktop file name and the icon of
// every window. Call before the first window is made.
void SetProgramIdentity();
