// Test code only, preloaded into the program (LD_PRELOAD): makes its Windows-1251 conversion
// fail as it fails on a system without the code page, or when a conversion breaks down, at the
// moment TREVAN_TEST_FAILING_ICONV names:
// - "open": the code page cannot be opened, so the first text converted (the window title, as
//   the main form is shown) fails;
// - "credit-text": only the conversion of the credit box's text fails (it starts "Крон" in
//   Windows-1251), so the program runs until Enter is pressed.
// Every other conversion goes to the C library's own functions.

#include <dlfcn.h>
#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool Failing(std::string_view when) {
  const char* value = std::getenv("TREVAN_TEST_FAILING_ICONV");
  return value != nullptr && when == value;
}

template <class Function>
Function* Real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from) {
  static auto* real = Real<iconv_t(const char*, const char*)>("iconv_open");
  if (Failing("open") && std::string_view(from) == "CP1251") {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  return real(to, from);
}

extern "C" std::size_t iconv(iconv_t cd, char** in, std::size_t* inLeft, char** out, std::size_t* outLeft) {
  static auto* real = Real<std::size_t(iconv_t, char**, std::size_t*, char**, std::size_t*)>("iconv");
  constexpr std::string_view kCreditStart = "\xCA\xF0\xEE\xED";
  if (Failing("credit-text") && in != nullptr && *in != nullptr && inLeft != nullptr &&
      std::string_view(*in, *inLeft).starts_with(kCreditStart)) {
    errno = EBADF;
    return static_cast<std::size_t>(-1);
  }
  return real(cd, in, inLeft, out, outLeft);
}
