/*
 * Converts text between Windows-1251 and UTF-8 through iconv, with one converter per direction,
 * opened on first use and kept. Only the direction to UTF-8 has a replacement, so there an
 * undefined byte is substituted, while the other direction throws.
 */
#include "runtime/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <string_view>
#include <stdexcept>

namespace runtime {
namespace {

class Converter {
public:
  // `replacement`, in the target's encoding, stands for a byte the source's lacks; without one
  // such a byte is an error.
  Converter(const char* to, const char* from, std::string_view replacement)
      : handle_(iconv_open(to, from)), replacement_(replacement) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("the Windows-1251 code page is not available (glibc gconv modules missing)");
    }
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string Convert(const std::string& in) {
    // Back to the initial state, as an earlier call may have ended in an exception.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    // A Windows-1251 byte takes at most 3 bytes in UTF-8, as does U+FFFD, so the output cannot run
    // out.
    std::string out(in.size() * 3 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (srcLeft > 0) {
      // On failure iconv leaves src at the offending byte, with what precedes it already
      // converted.
      if (iconv(handle_, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) {
        break;
      }
      if ((errno != EILSEQ && errno != EINVAL) || replacement_.empty()) {
        throw std::runtime_error("Windows-1251 conversion failed");
      }
      // One undefined byte: replace it and go on with the rest.
      for (char c : replacement_) {
        *dst++ = c;
        --dstLeft;
      }
      ++src;
      --srcLeft;
    }
    out.resize(out.size() - dstLeft);
    return out;
  }

private:
  iconv_t handle_;
  // Not a copy: the characters must outlive the converter, as a literal's do.
  std::string_view replacement_;
};

} // namespace

std::string AnsiToUtf8(const AnsiString& text) {
  static Converter converter("UTF-8", "CP1251", "\xEF\xBF\xBD");
  return converter.Convert(text);
}

AnsiString Utf8ToAnsi(const std::string& text) {
  static Converter converter("CP1251", "UTF-8", {});
  return converter.Convert(text);
}

} // namespace runtime
