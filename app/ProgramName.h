#pragma once

// The program's name as the user and the window system know it: the first word of each line it
// writes on stderr, its usage line, the class of its windows and the name of its desktop entry
// and manual page. Handed to the application object, which gives it to the window system.
inline constexpr char kProgramName[] = "trevan";
