#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

// A declarative description of a form and the components it owns, in this text form:
//
//   object frm: Tfrm
//     Left = 0
//     Caption = 'frm'
//     OnCreate = FormCreate
//     object Timer1: TTimer
//       Interval = 20
//     end
//   end
//
// Values are integers, identifiers (enumeration members, colour names, handler names) or quoted
// strings with '' standing for one quote.
struct FormValue {
  enum class Kind { Integer, Identifier, String };
  Kind kind = Kind::Integer;
  std::int64_t integer = 0;
  std::string text; // the identifier or the string
};

struct FormProperty {
  std::string name;
  FormValue value;
  int line = 0;
};

struct FormObject {
  std::string name;
  std::string className;
  std::vector<FormProperty> properties;
  std::vector<FormObject> children;
};

class FormDescriptionError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Throws FormDescriptionError with the line number on malformed input.
FormObject ParseFormDescription(std::string_view text);

} // namespace forms
