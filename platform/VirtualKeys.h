/*
 * Names key codes as inline constants, so every file including them shares one definition.
 */
#pragma once

#include "runtime/Word.h"

namespace platform {

// The 16-bit virtual-key codes the key handlers test.
inline constexpr runtime::WORD VK_BACK = 8;
inline constexpr runtime::WORD VK_TAB = 9;
inline constexpr runtime::WORD VK_RETURN = 13;
inline constexpr runtime::WORD VK_SHIFT = 16;
inline constexpr runtime::WORD VK_CONTROL = 17;
// The Alt key, under its Windows name.
inline constexpr runtime::WORD VK_MENU = 18;
inline constexpr runtime::WORD VK_ESCAPE = 27;
inline constexpr runtime::WORD VK_SPACE = 32;
// The arrows run from 37 to 40 without a gap.
inline constexpr runtime::WORD VK_LEFT = 37;
inline constexpr runtime::WORD VK_UP = 38;
inline constexpr runtime::WORD VK_RIGHT = 39;
inline constexpr runtime::WORD VK_DOWN = 40;

} // namespace platform
