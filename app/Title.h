#pragma once

// The program's title, "ТРЕВАН!" in Windows-1251: the application's title and so the main
// window's caption and the message boxes'.
inline constexpr char kTitle[] = "\xD2\xD0\xC5\xC2\xC0\xCD!";
