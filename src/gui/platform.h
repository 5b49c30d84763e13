// What the program asks of the system beyond drawing its windows, in one
// place: the build-up's pause, the immediate end of the program, a file
// chosen by the user, and the application's error box. The program is given
// TDesktopPlatform; the tests give a fake that records instead.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "core/picture.h"

class QWidget;

// What a file dialog asks for.
struct TFileRequest {
  enum class Purpose { Save, Open };
  Purpose Kind = Purpose::Save;
  QString Caption;
  // The name offered at first (Save), or the folder to start in.
  QString Suggested;
  // Qt's filter list, e.g. "PNG picture (*.png);;BMP picture (*.bmp)".
  QString Filters;
  // When given (Save), receives the filter of the type the user chose.
  QString* ChosenFilter = nullptr;
};

class IPlatform {
 public:
  virtual ~IPlatform() = default;
  // Holds the thread for that long; no event is handled meanwhile.
  virtual void Sleep(int32_t milliseconds) = 0;
  // Ends the program at once with the exit code: no window is asked whether
  // it may close, no further event is handled.
  virtual void Terminate(int exit_code) = 0;
  // The file the user chose, or an empty name when they cancelled.
  virtual QString ChooseFile(QWidget* parent, const TFileRequest& request) = 0;
  // The colour the user chose in a colour dialog with the title that starts
  // at initial, or none when they cancelled.
  virtual std::optional<quorvane::TRgb> ChooseColour(QWidget* parent, const QString& title,
                                                     quorvane::TRgb initial) = 0;
  // Shows the message in the error box and returns when it is dismissed.
  virtual void ShowErrorBox(const QString& message) = 0;
  // Shows a floating-point fault's message in the error box, as ShowErrorBox
  // does, with the words that say where it arose on a line of their own
  // under it; returns when the box is dismissed.
  virtual void ShowFaultBox(const QString& message, const QString& place) = 0;
};

// The extension a filter of Qt's list names first ("svg" of "SVG drawing
// (*.svg)"), or "" when it names none.
QString FilterSuffix(const QString& filter);

// The real thing: the thread sleeps, the process ends, Qt's own file dialog
// asks (the chosen type's extension is added to a name typed without one,
// and the question before replacing a file is asked for the name so made;
// every dialog opens in the folder the last one chose), Qt's own colour
// dialog asks, and the modal error box (ShowModalErrorBox) shows.
class TDesktopPlatform final : public IPlatform {
 public:
  void Sleep(int32_t milliseconds) override;
  void Terminate(int exit_code) override;
  QString ChooseFile(QWidget* parent, const TFileRequest& request) override;
  std::optional<quorvane::TRgb> ChooseColour(QWidget* parent, const QString& title,
                                             quorvane::TRgb initial) override;
  void ShowErrorBox(const QString& message) override;
  void ShowFaultBox(const QString& message, const QString& place) override;

 private:
  QString last_folder_;
};
