#pragma once

#include <string>
#include <string_view>

namespace runtime {

// Text from outside the program (a display name, a window id as given, a path, an option's
// value) as a message may repeat it: on one line, and with nothing a terminal would obey.
// Control characters (C0, DEL and the C1 range) and bytes that are not UTF-8 are written as
// C escapes (\n, \e, \x9b, \u009b), and a backslash as \\, so what is shown can be told apart
// from what was given; every other character, Cyrillic and the like included, stays as it is.
std::string Printable(std::string_view outside);

} // namespace runtime
