#include "runtime/PrintableText.h"

#include <cstdio>

namespace runtime {
namespace {

// The length of the well-formed UTF-8 sequence `text` starts with, 0 when it does not start
// with one: overlong forms, surrogates and code points past U+10FFFF are not well formed, and
// each of their bytes is shown escaped instead.
std::size_t SequenceLength(std::string_view text, char32_t& codePoint) {
  struct Form {
    unsigned char firstLead, lastLead, leadBits;
    std::size_t length;
    char32_t least;
  };
  static constexpr Form kForms[] = {{0xC2, 0xDF, 0x1F, 2, 0x80}, {0xE0, 0xEF, 0x0F, 3, 0x800}, {0xF0, 0xF4, 0x07, 4, 0x10000}};
  const auto lead = static_cast<unsigned char>(text[0]);
  for (const Form& form : kForms) {
    if (lead < form.firstLead || lead > form.lastLead || text.size() < form.length) {
      continue;
    }
    codePoint = lead & form.leadBits;
    for (std::size_t i = 1; i < form.length; ++i) {
      const auto next = static_cast<unsigned char>(text[i]);
      if ((next & 0xC0) != 0x80) {
        return 0;
      }
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint < form.least || codePoint > 0x10FFFF || surrogate ? 0 : form.length;
  }
  return 0;
}

void AppendHex(std::string& out, const char* format, unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof escape, format, value);
  out += escape;
}

} // namespace

std::string Printable(std::string_view outside) {
  std::string out;
  out.reserve(outside.size());
  while (!outside.empty()) {
    const auto byte = static_cast<unsigned char>(outside[0]);
    std::size_t taken = 1;
    switch (byte) {
    case '\\': out += "\\\\"; break;
    case '\a': out += "\\a"; break;
    case '\b': out += "\\b"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\v': out += "\\v"; break;
    case '\f': out += "\\f"; break;
    case '\r': out += "\\r"; break;
    case 0x1B: out += "\\e"; break;
    default:
      if (byte < 0x20 || byte == 0x7F) {
        AppendHex(out, "\\x%02x", byte);
      } else if (byte < 0x80) {
        out += static_cast<char>(byte);
      } else if (char32_t codePoint = 0; (taken = SequenceLength(outside, codePoint)) == 0) {
        taken = 1;
        AppendHex(out, "\\x%02x", byte);
      } else if (codePoint <= 0x9F) {
        // The C1 controls: a terminal reading UTF-8 obeys U+009B as it obeys ESC [.
        AppendHex(out, "\\u%04x", static_cast<unsigned>(codePoint));
      } else {
        out.append(outside.substr(0, taken));
      }
    }
    outside.remove_prefix(taken);
  }
  return out;
}

} // namespace runtime
