// The application object: creates the forms, makes the first form whose
// creation completes the main form, and ends the event loop when the main
// form is closed. Closing any other form only hides it.
#pragma once

#include <QObject>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

class TApplication : public QObject {
 public:
  // Initialize: the event loop no longer ends when the last window closes;
  // only the main form's closing ends it. Gives the application its name,
  // icon and desktop entry before any form exists.
  TApplication();
  ~TApplication() override;

  // Constructs a form (its constructor may create further forms), makes it
  // the main form if it is the first whose construction completed, and shows
  // it, as every form of the program is designed visible. The application
  // owns the form.
  template <class TForm, class... Args>
  TForm* CreateForm(Args&&... args) {
    auto form = std::make_unique<TForm>(std::forward<Args>(args)...);
    TForm* created = form.get();
    Adopt(std::move(form));
    return created;
  }

  QWidget* MainForm() const { return main_form_; }
  // The event loop; returns its exit code.
  int Run();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Adopt(std::unique_ptr<QWidget> form);

  std::vector<std::unique_ptr<QWidget>> forms_;
  QWidget* main_form_ = nullptr;
};
