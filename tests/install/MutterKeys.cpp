// Types keys under mutter, which offers no virtual-keyboard protocol to Wayland clients (wtype
// cannot reach it) but takes input from a remote-desktop session on its session bus, the way
// GNOME's screen sharing does. The session lasts as long as the connection that made it, so this
// stays up and reads keys from stdin, one name a line, answering each with a line once mutter
// has been told of the press and the release: the script waits for the answer, not for a time.
//
//   trevan_mutter_keys < keys    (DBUS_SESSION_BUS_ADDRESS: mutter's bus)
//   prints "ready" once the session has started, then "typed NAME" for every key.
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusReply>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

namespace {

constexpr auto kService = "org.gnome.Mutter.RemoteDesktop";

// The X keysyms of the keys the tests type.
const std::map<std::string, std::uint32_t> kKeysyms = {
    {"Return", 0xff0d}, {"space", 0x0020}, {"Escape", 0xff1b}, {"Left", 0xff51}, {"Right", 0xff53}};

QDBusMessage Call(QDBusConnection& bus, const QString& path, const QString& interface, const QString& method,
                  const QList<QVariant>& arguments = {}) {
  QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
  message.setArguments(arguments);
  return bus.call(message, QDBus::Block, 10000);
}

bool Failed(const QDBusMessage& reply, const char* what) {
  if (reply.type() != QDBusMessage::ErrorMessage) {
    return false;
  }
  std::fprintf(stderr, "trevan_mutter_keys: %s: %s\n", what, qPrintable(reply.errorMessage()));
  return true;
}

constexpr auto kSession = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr std::uint32_t kShift = 0xffe1;

// A press and a release of KEYSYM.
bool Type(QDBusConnection& bus, const QString& session, std::uint32_t keysym) {
  for (const bool pressed : {true, false}) {
    if (Failed(Call(bus, session, kSession, "NotifyKeyboardKeysym", {QVariant::fromValue(keysym), pressed}),
               "NotifyKeyboardKeysym")) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "trevan_mutter_keys: no session bus: %s\n", qPrintable(bus.lastError().message()));
    return 1;
  }
  const QDBusMessage created =
      Call(bus, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession");
  if (Failed(created, "CreateSession") || created.arguments().isEmpty()) {
    return 1;
  }
  const QString session = created.arguments().constFirst().value<QDBusObjectPath>().path();
  if (Failed(Call(bus, session, kSession, "Start"), "Start")) {
    return 1;
  }
  // mutter makes the session's keyboard on its first key, and a client that is told of the new
  // keyboard only then misses that key. A tap of Shift, which types nothing, makes it now.
  if (!Type(bus, session, kShift)) {
    return 1;
  }
  std::cout << "ready" << std::endl;

  std::string name;
  while (std::getline(std::cin, name)) {
    const auto key = kKeysyms.find(name);
    if (key == kKeysyms.end()) {
      std::fprintf(stderr, "trevan_mutter_keys: no keysym for '%s'\n", name.c_str());
      return 2;
    }
    if (!Type(bus, session, key->second)) {
      return 1;
    }
    std::cout << "typed " << name << std::endl;
  }
  Call(bus, session, kSession, "Stop");
  return 0;
}
