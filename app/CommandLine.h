#pragma once

#include <optional>

// The program reads no command line, except that --help and --version print what a Linux user
// expects and end the program before it touches the window system. Returns the exit status
// when one of them was given; any other argument is ignored. `program` is the program's name.
std::optional<int> AnswerInformationOptions(int argc, char** argv, const char* program);
