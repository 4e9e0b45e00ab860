#pragma once

namespace platform {

// Makes the process's character type (LC_CTYPE) UTF-8 if the locale's is not, leaving every
// other category as the user set it. Call it after Qt has read the locale and before the first
// window is named. False if no UTF-8 locale exists on this system.
bool UseUtf8CharacterType();

} // namespace platform
