#include "platform/qt/Utf8Locale.h"

#include <clocale>
#include <langinfo.h>
#include <string_view>

namespace platform {
namespace {

bool CharacterTypeIsUtf8() {
  const std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf8";
}

} // namespace

bool UseUtf8CharacterType() {
  // Qt hands Xlib every window title as UTF-8, whatever the locale, and Xlib turns the title
  // into the old WM_NAME property by the C library's character type. On a fresh machine there
  // is no LANG at all, the locale is "C", and Xlib stores the UTF-8 bytes as if they were
  // Latin-1: "ТРЕВАН!" turns to mojibake in every task-bar and window list that reads WM_NAME.
  // C.UTF-8 comes with the C library itself, so it is there whatever locales are installed.
  if (CharacterTypeIsUtf8()) {
    return true;
  }
  for (const char* name : {"C.UTF-8", "C.utf8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && CharacterTypeIsUtf8()) {
      return true;
    }
  }
  return false;
}

} // namespace platform
