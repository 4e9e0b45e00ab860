#include "platform/saver/TargetWindow.h"

#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/Form.h"
#include "platform/qt/FormWindow.h"
#include "platform/HandlerGuard.h"
#include "present/Presenter.h"
#include "platform/qt/PresenterChoice.h"
#include "platform/Screen.h"
#include "present/x11/Xcb.h"
#include "runtime/PrintableText.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegion>

#include <xcb/xcb.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

constexpr std::uint8_t kBadWindow = 3;
constexpr std::uint8_t kBadDrawable = 9;

std::string Hex(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", id);
  return text;
}

// As messages show it: the environment's text, escaped.
std::string DisplayName() {
  const char* display = std::getenv("DISPLAY");
  return runtime::Printable(display != nullptr ? display : "");
}

xcb_connection_t* Connection() {
  xcb_connection_t* connection = QtX11Connection();
  if (connection == nullptr) {
    throw TargetWindowError("drawing on another window needs an X11 display");
  }
  return connection;
}

xcb_window_t RootOfDisplayScreen(xcb_connection_t* connection) {
  int screenNumber = 0;
  char* host = nullptr;
  int display = 0;
  if (xcb_parse_display(nullptr, &host, &display, &screenNumber) != 0) {
    std::free(host);
  }
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 1; ++i) {
    xcb_screen_next(&screens);
  }
  return screens.data->root;
}

// A desktop that draws its background in a window of its own over the root says so with
// __SWM_VROOT on that window; drawing on the root itself would not show.
xcb_window_t VirtualRoot(xcb_connection_t* connection, xcb_window_t root) {
  const auto atom = Own(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, 11, "__SWM_VROOT"), nullptr));
  const auto tree = Own(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE || !tree) {
    return root;
  }
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  std::vector<xcb_get_property_cookie_t> cookies;
  cookies.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    cookies.push_back(xcb_get_property(connection, 0, children[i], atom->atom, XCB_ATOM_WINDOW, 0, 1));
  }
  xcb_window_t found = root;
  for (const auto cookie : cookies) {
    const auto property = Own(xcb_get_property_reply(connection, cookie, nullptr));
    if (found == root && property && property->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(property.get()) == 4) {
      found = *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
    }
  }
  return found;
}

} // namespace

std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  std::uint32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || id == 0) {
    return std::nullopt;
  }
  return id;
}

// Qt reads every event the server sends on its connection, and hands each to the native event
// filters before it looks for a window of its own to give it to; events of a window that is not
// Qt's are dropped after that, so this is the one place to hear them.
class TargetWindow::Listener final : public QAbstractNativeEventFilter {
public:
  explicit Listener(TargetWindow& target) : target_(target) { QCoreApplication::instance()->installNativeEventFilter(this); }
  ~Listener() override {
    if (auto* application = QCoreApplication::instance()) {
      application->removeNativeEventFilter(this);
    }
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") {
      return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7FU) {
    case 0: {
      // The window may go at any moment, and with it the requests already on their way to it
      // fail: that is the other program's business, not an error of ours to report.
      const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
      return gone_ || ((error->error_code == kBadWindow || error->error_code == kBadDrawable) &&
                       error->resource_id == target_.id_);
    }
    case XCB_EXPOSE: {
      const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
      if (expose->window == target_.id_) {
        // Inside Qt's dispatch of the event, which cannot carry an exception: guarded as the
        // handlers of the form's own window are.
        GuardHandler([&] { target_.Exposed(expose->x, expose->y, expose->width, expose->height); });
      }
      return false;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (configure->window == target_.id_) {
        GuardHandler([&] { target_.Resized(configure->width, configure->height); });
      }
      return false;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      if (destroy->window == target_.id_ && !gone_) {
        gone_ = true;
        if (Application != nullptr) {
          Application->Terminate();
        }
      }
      return false;
    }
    default:
      return false;
    }
  }

private:
  TargetWindow& target_;
  bool gone_ = false;
};

std::unique_ptr<TargetWindow> TargetWindow::OpenRoot() {
  if (const char* given = std::getenv("XSCREENSAVER_WINDOW"); given != nullptr && *given != '\0') {
    const auto id = ParseWindowId(given);
    if (!id) {
      throw TargetWindowError("XSCREENSAVER_WINDOW is '" + runtime::Printable(given) + "', not a window id");
    }
    return Open(*id);
  }
  xcb_connection_t* connection = Connection();
  return Open(VirtualRoot(connection, RootOfDisplayScreen(connection)));
}

std::unique_ptr<TargetWindow> TargetWindow::Open(std::uint32_t id) {
  xcb_connection_t* connection = Connection();
  const std::string name = "window " + Hex(id);
  const auto attributes = Own(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
  if (!attributes) {
    throw TargetWindowError("there is no window " + Hex(id) + " on display '" + DisplayName() + "'");
  }
  if (attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
    throw TargetWindowError(name + " is input-only: nothing can be drawn on it");
  }
  // Events are selected per client, so this adds to what Qt already listens to on the window
  // (the root's properties, say) and takes nothing from the window's owner. Selected before the
  // size is read, so no resize can fall between the two.
  const std::uint32_t events = attributes->your_event_mask | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  const auto selected = Own(xcb_request_check(connection, xcb_change_window_attributes_checked(connection, id, XCB_CW_EVENT_MASK, &events)));
  const auto geometry = Own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
  if (selected || !geometry) {
    throw TargetWindowError("there is no window " + Hex(id) + " on display '" + DisplayName() + "'");
  }
  if (geometry->depth < kLeastDepth) {
    throw TargetWindowError(name + " has " + std::to_string(geometry->depth) + "-bit colour; " + Application->ProgramName() +
                            " needs at least " + std::to_string(kLeastDepth) + "-bit colour");
  }
  auto presenter = ChooseTargetPresenter(id);
  if (!presenter) {
    throw TargetWindowError(name + " has colours that are not true colour; " + Application->ProgramName() + " cannot draw in them");
  }
  std::unique_ptr<TargetWindow> target(new TargetWindow(id, geometry->width, geometry->height));
  target->presenter_ = std::move(presenter);
  return target;
}

TargetWindow::TargetWindow(std::uint32_t id, int width, int height)
    : id_(id), width_(width), height_(height), listener_(std::make_unique<Listener>(*this)) {
  if (Screen != nullptr) {
    Screen->ShowOnWindowOfSize(width_, height_);
  }
}

TargetWindow::~TargetWindow() = default;

void TargetWindow::Show(TForm& form) {
  form_ = &form;
  const std::uint32_t id = id_;
  form.ShowOn(std::move(presenter_), [id] { return ChooseTargetFallback(id); });
}

void TargetWindow::Resized(int width, int height) {
  if (width == width_ && height == height_) {
    return;
  }
  width_ = width;
  height_ = height;
  if (Screen != nullptr) {
    Screen->ShowOnWindowOfSize(width_, height_);
  }
  if (OnResize) {
    OnResize();
  }
}

void TargetWindow::Exposed(int x, int y, int width, int height) {
  // The same road as the form's own window takes when part of it is shown again.
  if (form_ != nullptr) {
    form_->Handle()->PresentNow(QRegion(x, y, width, height));
  }
}

} // namespace platform
