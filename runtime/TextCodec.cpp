/*
 * Converts text through one iconv handle, opened on first use and kept for the life of the
 * process. The handle carries conversion state, so calls must come one at a time.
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
  Converter() : handle_(iconv_open("UTF-8", "CP1251")) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("the Windows-1251 code page is not available (glibc gconv modules missing)");
    }
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string Convert(const std::string& in) {
    // Puts the handle back in its initial state, so an earlier call that threw leaves nothing
    // behind.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    // No Windows-1251 character takes more than three bytes in UTF-8, and neither does the
    // replacement, so the output cannot run out of room.
    std::string out(in.size() * 3 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (srcLeft > 0) {
      // On an undefined byte iconv stops with src at that byte and the text before it already
      // written.
      if (iconv(handle_, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) {
        break;
      }
      if (errno != EILSEQ && errno != EINVAL) {
        throw std::runtime_error("Windows-1251 conversion failed");
      }
      // One undefined byte: replace it and go on with the rest.
      static constexpr char kReplacement[] = "\xEF\xBF\xBD";
      for (char c : std::string_view(kReplacement, 3)) {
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
};

} // namespace

std::string AnsiToUtf8(const AnsiString& text) {
  static Converter converter;
  return converter.Convert(text);
}

} // namespace runtime
