#pragma once

#include <span>
#include <string_view>

namespace platform {

// The resources the executable carries (form descriptions, the main icon), looked up by name.
// The program defines this by linking its resource library; an unknown name gives an empty span.
std::span<const unsigned char> FindProgramResource(std::string_view name);

} // namespace platform
