/*
 * Carries out the system requests of IPlatform with the standard library and Qt's dialogs. The
 * file and colour dialogs block until answered and turn a cancel into an empty result. The one
 * state kept between calls is last_folder_, which ChooseFile reads as its starting folder and
 * updates after a choice.
 */
#include "gui/platform.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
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
  // _Exit runs no destructors and no atexit handlers, and the flush above reaches only C streams,
  // so a C++ file stream must be flushed by its owner beforehand.
  std::_Exit(exit_code);
}

QString FilterSuffix(const QString& filter) {
  // The capture stops at a space or a closing bracket: "Pictures (*.png *.jpg)" gives "png", while
  // "All files (*)" has no "*." and gives an empty string.
  static const QRegularExpression suffix(QStringLiteral("\\*\\.([^ )]+)"));
  const QRegularExpressionMatch m = suffix.match(filter);
  return m.hasMatch() ? m.captured(1) : QString();
}

QString TDesktopPlatform::ChooseFile(QWidget* parent, const TFileRequest& request) {
  const bool save = request.Kind == TFileRequest::Purpose::Save;
  QFileDialog dialog(parent, request.Caption);
  // Qt's own dialog everywhere: a platform's native one may neither add the
  // chosen type's extension nor ask before replacing the file so named.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(request.Filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts));
  const QFileInfo suggested(request.Suggested);
  QString folder = last_folder_;
  // Saving with "/work/plot.svg" starts in "/work" and offers "plot.svg"; opening takes the
  // suggestion itself as the folder. A relative suggestion leaves the last folder in place.
  if (!request.Suggested.isEmpty() && suggested.isAbsolute())
    folder = save ? suggested.absolutePath() : suggested.absoluteFilePath();
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  if (save && !request.Suggested.isEmpty()) dialog.selectFile(suggested.fileName());
  if (request.ChosenFilter && !request.ChosenFilter->isEmpty())
    dialog.selectNameFilter(*request.ChosenFilter);
  // The suffix follows the selected filter, so this must come after selectNameFilter; the
  // connection below keeps it in step when the user changes the type.
  dialog.setDefaultSuffix(FilterSuffix(dialog.selectedNameFilter()));
  QObject::connect(
      &dialog, &QFileDialog::filterSelected, &dialog,
      [&dialog](const QString& filter) { dialog.setDefaultSuffix(FilterSuffix(filter)); });
  // A cancel returns before ChosenFilter and last_folder_ are written, so both keep their former
  // values.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  const QString path = dialog.selectedFiles().front();
  if (request.ChosenFilter) *request.ChosenFilter = dialog.selectedNameFilter();
  last_folder_ = QFileInfo(path).absolutePath();
  return path;
}

std::optional<quorvane::TRgb> TDesktopPlatform::ChooseColour(QWidget* parent, const QString& title,
                                                             quorvane::TRgb initial) {
  // Qt's own dialog, as for files: the same on every desktop.
  const QColor chosen = QColorDialog::getColor(QColor(initial.red, initial.green, initial.blue),
                                               parent, title, QColorDialog::DontUseNativeDialog);
  // QColorDialog reports a cancel as an invalid colour.
  if (!chosen.isValid()) return std::nullopt;
  return quorvane::TRgb{static_cast<uint8_t>(chosen.red()), static_cast<uint8_t>(chosen.green()),
                        static_cast<uint8_t>(chosen.blue())};
}

void TDesktopPlatform::ShowErrorBox(const QString& message) { ShowModalErrorBox(message); }

void TDesktopPlatform::ShowFaultBox(const QString& message, const QString& place) {
  ShowModalErrorBox(message, place);
}
