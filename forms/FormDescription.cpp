/*
 * Turns form text into a tree of objects by recursive descent, reading characters directly with no
 * separate token pass. The methods share one cursor and one line counter: each reader skips blanks
 * and // comments first, then leaves the cursor just past what it took. The first error throws, so
 * a caller gets a whole tree or nothing.
 */
#include "forms/FormDescription.h"

#include <cctype>
#include <charconv>

namespace forms {
namespace {

class Parser {
public:
  explicit Parser(std::string_view text) : text_(text) {}

  FormObject ParseDocument() {
    FormObject root = ParseObject();
    SkipBlank();
    if (pos_ < text_.size()) {
      Fail("unexpected text after the final 'end'");
    }
    return root;
  }

private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw FormDescriptionError("form description, line " + std::to_string(line_) + ": " + what);
  }

  void SkipBlank() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        // Newlines are counted here alone; a method that stepped over one itself would make later
        // error lines wrong.
        ++line_;
        ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
        while (pos_ < text_.size() && text_[pos_] != '\n') {
          ++pos_;
        }
      } else {
        return;
      }
    }
  }

  std::string Identifier() {
    SkipBlank();
    const std::size_t start = pos_;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) != 0 || text_[pos_] == '_')) {
      ++pos_;
    }
    // The empty check comes first and keeps text_[start] in range at the end of the text.
    if (start == pos_ || std::isdigit(static_cast<unsigned char>(text_[start])) != 0) {
      Fail("expected a name");
    }
    return std::string(text_.substr(start, pos_ - start));
  }

  void Expect(char c) {
    SkipBlank();
    if (pos_ >= text_.size() || text_[pos_] != c) {
      Fail(std::string("expected '") + c + "'");
    }
    ++pos_;
  }

  FormValue Value() {
    SkipBlank();
    if (pos_ >= text_.size()) {
      Fail("expected a value");
    }
    FormValue value;
    const char c = text_[pos_];
    if (c == '\'') {
      value.kind = FormValue::Kind::String;
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size() || text_[pos_] == '\n') {
          Fail("unterminated string");
        }
        if (text_[pos_] == '\'') {
          // A doubled quote must be tested before the closing one: 'it''s' yields it's, while ''
          // alone yields an empty string.
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
            value.text += '\'';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        value.text += text_[pos_++];
      }
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c)) != 0) {
      value.kind = FormValue::Kind::Integer;
      const char* first = text_.data() + pos_;
      // Bounded by the end of the view, which need not be null-terminated; a lone '-' or a value
      // beyond 64 bits gives an error.
      const auto [end, error] = std::from_chars(first, text_.data() + text_.size(), value.integer);
      if (error != std::errc{}) {
        Fail("bad integer");
      }
      pos_ += static_cast<std::size_t>(end - first);
    } else {
      value.kind = FormValue::Kind::Identifier;
      value.text = Identifier();
    }
    return value;
  }

  FormObject ParseObject() {
    if (Identifier() != "object") {
      Fail("expected 'object'");
    }
    FormObject object;
    object.name = Identifier();
    Expect(':');
    object.className = Identifier();
    for (;;) {
      SkipBlank();
      // Taken after the blanks, so it is the name's own line even when the value sits further
      // down.
      const int line = line_;
      const std::size_t mark = pos_;
      const std::string word = Identifier();
      if (word == "end") {
        return object;
      }
      if (word == "object") {
        // Back to the word 'object', which the nested call reads itself; no newline lies between,
        // so line_ still holds.
        pos_ = mark;
        object.children.push_back(ParseObject());
        continue;
      }
      Expect('=');
      object.properties.push_back(FormProperty{word, Value(), line});
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

} // namespace

FormObject ParseFormDescription(std::string_view text) { return Parser(text).ParseDocument(); }

} // namespace forms
