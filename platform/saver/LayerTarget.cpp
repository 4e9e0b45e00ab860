#include "platform/saver/LayerTarget.h"

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/HandlerGuard.h"
#include "platform/Screen.h"
#include "platform/qt/FormWindow.h"
#include "platform/saver/TargetWindow.h"
#include "present/wayland/LayerPresenter.h"
#include "present/wayland/LayerSurface.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QRegion>

namespace platform {

std::unique_ptr<LayerTarget> LayerTarget::Open(const std::string& output) {
  try {
    return std::unique_ptr<LayerTarget>(new LayerTarget(LayerSurface::Open(output)));
  } catch (const LayerSurfaceError& error) {
    throw TargetWindowError(error.what());
  }
}

LayerTarget::LayerTarget(std::shared_ptr<LayerSurface> layer)
    : layer_(std::move(layer)), presenter_(std::make_unique<LayerPresenter>(layer_)),
      context_(std::make_unique<QObject>()) {
  // A size left to us (which a compositor gives no surface anchored on all sides) leaves the
  // Screen at the display's.
  if (Screen != nullptr && layer_->Width() > 0 && layer_->Height() > 0) {
    Screen->ShowOnWindowOfSize(layer_->Width(), layer_->Height());
  }
  // What the compositor says comes while a push or the dispatch below runs; it is acted on in a
  // turn of the loop of its own, never inside the push.
  QObject* context = context_.get();
  layer_->OnConfigure = [this, context] {
    // A turn of Qt's loop cannot carry an exception: guarded as the form's own handlers are.
    QMetaObject::invokeMethod(context, [this] { GuardHandler([this] { Resized(); }); }, Qt::QueuedConnection);
  };
  layer_->OnClosed = [context] {
    QMetaObject::invokeMethod(context, [] {
      if (Application != nullptr) {
        Application->Terminate();
      }
    }, Qt::QueuedConnection);
  };
  // Qt reads the connection and handles its own events; ours wait on our queue until taken
  // here, each time the loop has done what was ready and is about to sleep.
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context, [this] { layer_->Dispatch(); });
  }
}

LayerTarget::~LayerTarget() {
  // The surface may outlive us, with the form's presenter: nothing of ours runs after this.
  context_.reset();
  layer_->OnConfigure = nullptr;
  layer_->OnClosed = nullptr;
}

void LayerTarget::Show(TForm& form) {
  form_ = &form;
  // Nothing else can show a layer surface: should its frames be refused, nothing does.
  form.ShowOn(std::move(presenter_), [] { return std::unique_ptr<Presenter>(); });
}

void LayerTarget::Resized() {
  if (Screen == nullptr || layer_->Width() <= 0 || layer_->Height() <= 0) {
    return;
  }
  Screen->ShowOnWindowOfSize(layer_->Width(), layer_->Height());
  if (OnResize) {
    OnResize();
  }
  // The new size is shown at once, black where it is new, without waiting for a spark.
  if (form_ != nullptr) {
    form_->Handle()->PresentNow(QRegion());
  }
}

} // namespace platform
