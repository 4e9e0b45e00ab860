#pragma once

#include <QWidget>

namespace platform {

class TForm;
class Presenter;

// The native window of a form. It passes keys, closing and its size on to the form, and leaves
// what it shows to the form's presenter: a paint event only says which area the window system
// wants again.
class FormWindow final : public QWidget {
public:
  explicit FormWindow(TForm& form);

  // Null until the form is first shown; nothing can be seen before that anyway.
  void SetPresenter(Presenter* presenter) { presenter_ = presenter; }

  // The presenter puts the pixels on the window itself: Qt neither paints nor flushes it.
  void PaintOnScreen();
  QPaintEngine* paintEngine() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  TForm& form_;
  Presenter* presenter_ = nullptr;
};

} // namespace platform
