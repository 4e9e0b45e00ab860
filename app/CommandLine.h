#pragma once

#include <optional>

// The program reads no command line, except that --help and --version print what a Linux user
// expects and end the program before it touches the window system. Returns the exit status
// when one of them was given; any other argument is ignored.
std::optional<int> AnswerInformationOptions(int argc, char** argv);
