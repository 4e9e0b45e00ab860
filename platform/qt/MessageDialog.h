#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

class QEvent;
class QHideEvent;
class QShowEvent;
class QWidget;

namespace platform {

// The message box itself: the text, and one plain OK button centred under it; no icon, no
// space kept for one, and a fixed size. It asks for a dialog with a close button only, but a
// window manager may offer minimise anyway, and a modal box out of sight would leave every key
// of the program doing nothing. So whenever it is minimised or hidden while open it is brought
// straight back; one that will not come back is dismissed instead (that policy, kept in sight,
// is in StayInSight.cpp).
class MessageDialog : public QDialog {
public:
  // `owner` is the window the box belongs to and stays above; it may be null.
  MessageDialog(const QString& title, const QString& text, QWidget* owner);

  // Shows the box and returns once it is dismissed; the message loop runs meanwhile.
  int Run();
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // A box lost is brought back at once, as often as it takes; but it must be back, and have
  // stayed so for a moment, when a second has passed since the first loss, or it counts as
  // dismissed: a window system that keeps taking it away would otherwise fight it unseen.
  static constexpr int kComeBackMs = 1000;
  static constexpr int kSteadyMs = 250;

  bool Shown() const;
  void Lost();
  void BringBack();
  void JudgeComeBack();
  void RestoreOwner();

  // How long a window manager may take to focus a new box before it is asked to.
  static constexpr int kFocusWaitMs = 500;

  bool open_ = false;
  bool bringBackQueued_ = false;
  QTimer focusWait_;
  QTimer comeBack_;
  QElapsedTimer sinceLoss_;
};

} // namespace platform
