#include "platform/qt/BoxTitleBar.h"

#include "present/wayland/QtTitleBarCheck.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace platform {
namespace {

// How much darker than the bar the close button is under the pointer, and while pressed (percent).
constexpr int kHoverShade = 112;
constexpr int kPressedShade = 125;

// Qt's own bar draws a window that is not the active one in the disabled colours. Active as
// the compositor says, as there: the keyboard may stay with the main window meanwhile (weston
// leaves it there), and the box's keys come to it through the main window (MessageDialog).
QPalette::ColorGroup Group(const QWidget& box) {
  const QWindow* window = box.windowHandle();
  return window != nullptr && window->isActive() ? QPalette::Active : QPalette::Disabled;
}

} // namespace

bool BoxTitleBar::Needed() {
  return QtTitleBarCheck::TitleBarsAreOurs() && QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

void BoxTitleBar::Put(QDialog& box, QBoxLayout& layout) {
  auto* bar = new BoxTitleBar(box);
  // Rounded corners need the pixels outside them clear, so the box paints its own background
  // (eventFilter) on a surface with an alpha channel.
  box.setAttribute(Qt::WA_TranslucentBackground);
  box.installEventFilter(bar);
  const QMargins margins = layout.contentsMargins();
  const int frame = bar->Frame();
  layout.setContentsMargins(margins.left() + frame, margins.top(), margins.right() + frame, margins.bottom() + frame);
  // Above the margins and across the whole box, as a title bar drawn by others would be.
  layout.setMenuBar(bar);
}

BoxTitleBar::BoxTitleBar(QDialog& box) : QWidget(&box), box_(box) {
  setObjectName(QStringLiteral("titleBar"));
  // For the close button to light up under the pointer.
  setMouseTracking(true);
}

int BoxTitleBar::Unit() const { return std::max(fontMetrics().height(), 1); }
// About twice a line: 30 px for the usual 15 px line, as Qt's own bar.
int BoxTitleBar::Height() const { return 2 * Unit(); }
int BoxTitleBar::Frame() const { return std::max(Unit() / 5, 1); }
int BoxTitleBar::Inset() const { return std::max(Unit() / 3, 2); }

QRect BoxTitleBar::IconRect() const {
  const int side = Height() - 2 * (Unit() / 4);
  return {Frame() + Inset(), (Height() - side) / 2, side, side};
}

QRect BoxTitleBar::CloseRect() const {
  const QRect icon = IconRect();
  return {width() - Frame() - Inset() - icon.width(), icon.y(), icon.width(), icon.height()};
}

QSize BoxTitleBar::sizeHint() const {
  return {2 * (IconRect().right() + 1) + fontMetrics().horizontalAdvance(box_.windowTitle()), Height()};
}

QSize BoxTitleBar::minimumSizeHint() const { return {2 * (IconRect().right() + 1), Height()}; }

bool BoxTitleBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &box_ && event->type() == QEvent::Show && box_.windowHandle() != nullptr) {
    connect(box_.windowHandle(), &QWindow::activeChanged, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
  }
  if (watched == &box_ && event->type() == QEvent::Paint) {
    QPainter painter(&box_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(box_.palette().color(Group(box_), QPalette::Window));
    const qreal radius = Frame();
    painter.drawRoundedRect(QRectF(box_.rect()), radius, radius);
  }
  return false;
}

void BoxTitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = palette().color(Group(box_), QPalette::WindowText);

  const QRect icon = IconRect();
  box_.windowIcon().paint(&painter, icon);

  // Centred on the whole bar, and cut short with an ellipsis where it would reach the icon or
  // the close button.
  const QRect between(icon.right() + 1 + Inset(), 0, CloseRect().left() - Inset() - icon.right() - 1 - Inset(), Height());
  const int room = std::max(0, std::min(width() / 2 - between.left(), between.right() + 1 - width() / 2));
  const QString title = fontMetrics().elidedText(box_.windowTitle(), Qt::ElideRight, 2 * room);
  painter.setPen(ink);
  painter.drawText(QRect(width() / 2 - room, 0, 2 * room, Height()), Qt::AlignCenter | Qt::TextSingleLine, title);

  const QRect close = CloseRect();
  if (overClose_ || pressedOnClose_) {
    painter.setPen(Qt::NoPen);
    // A shade of the bar's own colour, deeper while pressed, as the style shades its buttons.
    const QColor bar = palette().color(Group(box_), QPalette::Window);
    painter.setBrush(pressedOnClose_ && overClose_ ? bar.darker(kPressedShade) : bar.darker(kHoverShade));
    painter.drawRoundedRect(QRectF(close), Frame(), Frame());
  }
  // A cross a little under half the button's height, in lines of a seventh of a text line.
  QPen pen(ink, std::max(1.0, Unit() / 7.0));
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  const qreal arm = close.height() / 4.6;
  const QPointF centre = QRectF(close).center();
  painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
  painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
}

void BoxTitleBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  if (CloseRect().contains(event->position().toPoint())) {
    pressedOnClose_ = true;
    update();
  } else if (box_.windowHandle() != nullptr) {
    box_.windowHandle()->startSystemMove();
  }
}

void BoxTitleBar::mouseMoveEvent(QMouseEvent* event) { SetOverClose(CloseRect().contains(event->position().toPoint())); }

// As with any button, a press on the close button closes the box only if it is let go there.
void BoxTitleBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressedOnClose_) {
    return;
  }
  pressedOnClose_ = false;
  update();
  if (CloseRect().contains(event->position().toPoint())) {
    box_.close();
  }
}

// A pointer may come straight onto the button, with no move over the bar before.
void BoxTitleBar::enterEvent(QEnterEvent* event) { SetOverClose(CloseRect().contains(event->position().toPoint())); }

void BoxTitleBar::leaveEvent(QEvent*) { SetOverClose(false); }

// The sizes follow the box's font.
void BoxTitleBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
    update();
  }
}

void BoxTitleBar::SetOverClose(bool over) {
  if (over != overClose_) {
    overClose_ = over;
    update();
  }
}

} // namespace platform
