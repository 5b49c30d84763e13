#include "gui/platform.h"

#include <QFileDialog>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "gui/message_box.h"

void TDesktopPlatform::Sleep(int32_t milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void TDesktopPlatform::Terminate(int exit_code) {
  // Whatever was written goes out; nothing else runs.
  std::fflush(nullptr);
  std::_Exit(exit_code);
}

QString TDesktopPlatform::ChooseFile(QWidget* parent, const TFileRequest& request) {
  if (request.Kind == TFileRequest::Purpose::Open)
    return QFileDialog::getOpenFileName(parent, request.Caption, request.Suggested,
                                        request.Filters);
  return QFileDialog::getSaveFileName(parent, request.Caption, request.Suggested, request.Filters,
                                      request.ChosenFilter);
}

void TDesktopPlatform::ShowErrorBox(const QString& message) { ShowModalErrorBox(message); }
