#pragma once

#include <QWidget>

class QBoxLayout;
class QDialog;
class QEnterEvent;
class QEvent;
class QMouseEvent;
class QPaintEvent;

namespace platform {

// A message box's title bar, drawn by the box itself where neither Qt nor the compositor draws
// one (QtTitleBarCheck says why Qt does not). It is drawn the way Qt's own Wayland title bar is,
// so that a box looks the same whoever draws its bar: the box's window colour carried up into a
// bar with rounded corners and round the box as a thin frame, the window's icon at the left, the
// title centred, and at the right end a close button, a cross, that closes the box as the window
// system's would; a drag anywhere else on the bar moves the box, the compositor carrying the
// move out. Unlike Qt's it has no minimise or maximise buttons, which a box has no use for.
// Every size comes from the height of the box's font, so that the bar follows the font and the
// screen's resolution as the text does.
class BoxTitleBar final : public QWidget {
public:
  // Whether a box shown now needs a bar of its own: Qt is on Wayland and was told to draw none,
  // and the compositor draws none either.
  static bool Needed();

  // Puts a bar on `box`, across its whole width above the contents of `layout`, the box's own,
  // and widens the layout's margins by the frame round the rest. Before the box is first shown.
  static void Put(QDialog& box, QBoxLayout& layout);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  explicit BoxTitleBar(QDialog& box);

  // The unit every size is made from: the height of a line of the box's font.
  int Unit() const;
  int Height() const;
  int Frame() const;
  int Inset() const;
  QRect IconRect() const;
  QRect CloseRect() const;
  void SetOverClose(bool over);

  QDialog& box_;
  bool overClose_ = false;
  bool pressedOnClose_ = false;
};

} // namespace platform
