// Types keys under kwin, which offers no virtual-keyboard protocol (wtype cannot reach it) but
// its own fake-input one, org_kde_kwin_fake_input, to the clients it trusts (all of them when
// it runs with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 and the client is of its own user). One
// fake device stays for the whole run, so no key reaches a client before it has taken the
// seat's keyboard up; keys are read from stdin, one name a line, and each answered with a line
// once kwin has had the press and the release: the script waits for the answer, not for a time.
//
//   trevan_kwin_keys < keys    (WAYLAND_DISPLAY, XDG_RUNTIME_DIR: kwin's)
//   prints "ready" once kwin has the device, then "typed NAME" for every key.
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

#include "fake-input-client-protocol.h"

namespace {

// The kernel's key codes (linux/input-event-codes.h) of the keys the tests type.
const std::map<std::string, std::uint32_t> kKeyCodes = {
    {"Escape", 1}, {"Return", 28}, {"space", 57}, {"Left", 105}, {"Right", 106}};

constexpr std::uint32_t kReleased = 0;
constexpr std::uint32_t kPressed = 1;

struct Globals {
  org_kde_kwin_fake_input* fake_input = nullptr;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  // Version 4 is the first with keyboard_key.
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    static_cast<Globals*>(data)->fake_input = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
  }
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "trevan_kwin_keys: cannot connect to the Wayland compositor\n");
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  if (wl_display_roundtrip(display) < 0 || globals.fake_input == nullptr) {
    std::fprintf(stderr,
                 "trevan_kwin_keys: the compositor offers no org_kde_kwin_fake_input of version 4 "
                 "(kwin without KWIN_WAYLAND_NO_PERMISSION_CHECKS=1, or another user's?)\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(globals.fake_input, "trevan tests", "keys typed by the end-to-end tests");
  if (wl_display_roundtrip(display) < 0) {
    std::fprintf(stderr, "trevan_kwin_keys: the compositor closed the connection\n");
    return 1;
  }
  std::cout << "ready" << std::endl;

  std::string key;
  while (std::getline(std::cin, key)) {
    const auto code = kKeyCodes.find(key);
    if (code == kKeyCodes.end()) {
      std::fprintf(stderr, "trevan_kwin_keys: unknown key %s\n", key.c_str());
      return 2;
    }
    org_kde_kwin_fake_input_keyboard_key(globals.fake_input, code->second, kPressed);
    org_kde_kwin_fake_input_keyboard_key(globals.fake_input, code->second, kReleased);
    if (wl_display_roundtrip(display) < 0) {
      std::fprintf(stderr, "trevan_kwin_keys: the compositor closed the connection\n");
      return 1;
    }
    std::cout << "typed " << key << std::endl;
  }
  wl_display_disconnect(display);
  return 0;
}
