#pragma once

#include <QObject>

class QEvent;
class QWidget;

namespace platform {

// The box learns its final size only as it is shown, and its frame only once the window manager
// has decorated it, so it is re-centred whenever either changes.
class CentreOnScreen : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  static void Centre(QWidget& box);
};

} // namespace platform
