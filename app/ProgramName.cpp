/*
 * Defines the name platform code asks for; kProgramName holds the same text separately.
 */
#include "platform/ProgramName.h"

namespace platform {

const char* ProgramName() { return "trevan"; }

} // namespace platform
