#pragma once

#include "platform/qt/PresenterChoice.h"

#include <QRegion>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class QKeyEvent;

namespace raster {
class PixelSurface;
}

namespace platform {

class Presenter;

// The native window of a form, and the road from the form's canvas to the screen, in one class:
//
// - RequestPresent: the form's canvas changed. The first request since the last present posts
//   one to the message loop; later ones ride along with it.
// - RequestArrived: the loop delivers the request once it has dealt with what was ready before
//   it, and the window presents (PresentNow).
// - PresentNow: the presenter takes what changed on the canvas to the screen.
// - paintEvent: the window system wants part of the window again (it was covered, or it has
//   just been shown or resized): the same PresentNow, with that part first shown again.
// - resizeEvent: the canvas takes the window's size, which is a change like any other.
//
// The presenter is chosen when the form is first shown. Should it lose what it needs to show
// the canvas (its shared memory, after a resize), Qt's own painting takes over and the whole
// picture is shown again.
//
// The window knows its form only by the picture it shows and by what it tells the form
// (Events). Every event handler of the window runs guarded: an exception in a key handler goes
// to `failed`, never on into Qt, which cannot carry it.
class FormWindow final : public QWidget {
public:
  // What the window tells the form it shows, each from inside a Qt event.
  struct Events {
    std::function<void(int width, int height)> resized;
    std::function<void(const QKeyEvent& key)> keyDown;
    std::function<void()> closed;
    // An exception one of the window's handlers let out.
    std::function<void(std::exception_ptr error)> failed;
  };

  // Shows `surface`, the form's picture, which must outlive the presenters the window uses.
  FormWindow(raster::PixelSurface& surface, Events events);
  ~FormWindow() override;

  // Chooses how the canvas reaches the screen (platform/qt/PresenterChoice.cpp) and hands it over.
  void ChoosePresenter(PresenterKind kind);
  // The canvas goes to another program's window instead (TForm::ShowOn) and this one stays
  // hidden; should `presenter` lose what it needs, what `fallback` makes takes over.
  void PresentElsewhere(std::unique_ptr<Presenter> presenter, std::function<std::unique_ptr<Presenter>()> fallback);
  // Null until the form is first shown; nothing can be seen before that anyway.
  const Presenter* GetPresenter() const { return presenter_.get(); }

  // The canvas changed. Cheap after the first call of a turn, since the canvas calls it on
  // every change.
  void RequestPresent() {
    if (!presentPending_) {
      PostPresent();
    }
  }
  void PresentNow(const QRegion& shownAgain = QRegion());
  // Requests handed to the message loop so far, for tests: one a turn of the loop, however
  // many changes asked for it.
  std::uint64_t PresentsPosted() const { return presentsPosted_; }

  QPaintEngine* paintEngine() const override;

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  template <class Handler>
  void Guarded(Handler&& handler);
  void PostPresent();
  void RequestArrived();
  void Use(std::unique_ptr<Presenter> presenter);
  void PresentAllOfIt();
  void FallBackToQtPainting();

  raster::PixelSurface& surface_;
  Events events_;
  std::unique_ptr<Presenter> presenter_;
  std::function<std::unique_ptr<Presenter>()> elsewhereFallback_; // set when presenting elsewhere
  // The request is a count on an event descriptor that the loop watches like any other source.
  // A posted Qt event would do as much, but posting wakes the event dispatcher, and on X11 a
  // wake-up has Qt's connection process its events in that turn, which allocates whenever our
  // own requests went out since: once a tick. Writing the descriptor allocates nothing.
  int requestFd_;
  QSocketNotifier requests_;
  // The one record of "a present is pending": a request is on its way, or no presenter has been
  // chosen yet and nothing can be presented.
  bool presentPending_ = true;
  std::uint64_t presentsPosted_ = 0;
};

} // namespace platform
