// The platform the GUI tests give the program: it records what the program
// asks of the system instead of doing it, and answers file dialogs from the
// test.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "gui/platform.h"

namespace guitest {

class FakePlatform : public IPlatform {
 public:
  void Sleep(int32_t milliseconds) override {
    pauses.push_back(milliseconds);
    if (OnSleep) OnSleep(milliseconds);
  }
  // Records the exit code; the test goes on, as the process would not.
  void Terminate(int exit_code) override {
    exits << exit_code;
    if (OnTerminate) OnTerminate(exit_code);
  }
  QString ChooseFile(QWidget*, const TFileRequest& request) override {
    requests.push_back(request);
    return OnChooseFile ? OnChooseFile(request) : QString();
  }
  std::optional<quorvane::TRgb> ChooseColour(QWidget*, const QString& title,
                                             quorvane::TRgb initial) override {
    colour_requests.push_back({title, initial});
    return OnChooseColour ? OnChooseColour(title, initial) : std::nullopt;
  }
  void ShowErrorBox(const QString& message) override { messages << message; }
  // Recorded as ShowErrorBox records the message, the place beside it.
  void ShowFaultBox(const QString& message, const QString& place) override {
    messages << message;
    places << place;
    if (OnFaultBox) OnFaultBox(message, place);
  }

  std::vector<int32_t> pauses;
  QList<int> exits;
  std::vector<TFileRequest> requests;
  // Each colour dialog's title and starting colour, in order.
  struct TColourRequest {
    QString Title;
    quorvane::TRgb Initial;
  };
  std::vector<TColourRequest> colour_requests;
  // The error boxes' messages, in order.
  QStringList messages;
  // The places that the fault boxes gave under their messages, in order.
  QStringList places;

  std::function<void(int32_t)> OnSleep;
  std::function<void(int)> OnTerminate;
  // Called with each fault box's message and place (to show it for real).
  std::function<void(const QString&, const QString&)> OnFaultBox;
  // The user's answer to a file dialog; none (cancel) when unset.
  std::function<QString(const TFileRequest&)> OnChooseFile;
  // The user's answer to a colour dialog; none (cancel) when unset.
  std::function<std::optional<quorvane::TRgb>(const QString&, quorvane::TRgb)> OnChooseColour;
};

}  // namespace guitest
