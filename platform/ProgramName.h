#pragma once

namespace platform {

// The program's name as the user and the window system know it: the first word of each line it
// writes on stderr, the class of its windows and the name of its desktop entry. The program
// defines this (app/ProgramName.cpp) and links it in with its resources.
const char* ProgramName();

} // namespace platform
