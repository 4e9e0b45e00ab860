/*
 * Translates key codes by arithmetic for the three consecutive runs (letters, digits, function
 * keys) and through a switch for the rest; it keeps no state, so the result depends on the two
 * arguments alone.
 */
#include "platform/QtKeys.h"

#include "platform/VirtualKeys.h"

#include <Qt>

namespace platform {

runtime::WORD VirtualKeyFromQt(int qtKey, bool keypad) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
    return static_cast<runtime::WORD>('A' + (qtKey - Qt::Key_A));
  }
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    // The keypad has its own digit codes: 5 gives 0x65 there, but 0x35, its character code,
    // elsewhere.
    return static_cast<runtime::WORD>((keypad ? 0x60 : '0') + (qtKey - Qt::Key_0));
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
    // F1 gives 0x70 and F24 0x87.
    return static_cast<runtime::WORD>(0x70 + (qtKey - Qt::Key_F1));
  }
  switch (qtKey) {
  case Qt::Key_Backspace: return VK_BACK;
  case Qt::Key_Tab: return VK_TAB;
  case Qt::Key_Return:
  // Both Enter keys share one code, so callers cannot tell them apart.
  case Qt::Key_Enter: return VK_RETURN;
  case Qt::Key_Shift: return VK_SHIFT;
  case Qt::Key_Control: return VK_CONTROL;
  case Qt::Key_Alt: return VK_MENU;
  case Qt::Key_Pause: return 0x13;
  case Qt::Key_CapsLock: return 0x14;
  case Qt::Key_Escape: return VK_ESCAPE;
  case Qt::Key_Space: return VK_SPACE;
  case Qt::Key_PageUp: return 0x21;
  case Qt::Key_PageDown: return 0x22;
  case Qt::Key_End: return 0x23;
  case Qt::Key_Home: return 0x24;
  case Qt::Key_Left: return VK_LEFT;
  case Qt::Key_Up: return VK_UP;
  case Qt::Key_Right: return VK_RIGHT;
  case Qt::Key_Down: return VK_DOWN;
  case Qt::Key_Print: return 0x2C;
  case Qt::Key_Insert: return 0x2D;
  case Qt::Key_Delete: return 0x2E;
  case Qt::Key_Meta: return 0x5B;
  case Qt::Key_Menu: return 0x5D;
  // Off the keypad an asterisk yields 0, unlike the four keys below, which have a code either way.
  case Qt::Key_Asterisk: return keypad ? 0x6A : 0;
  case Qt::Key_Plus: return keypad ? 0x6B : 0xBB;
  case Qt::Key_Minus: return keypad ? 0x6D : 0xBD;
  case Qt::Key_Period: return keypad ? 0x6E : 0xBE;
  case Qt::Key_Slash: return keypad ? 0x6F : 0xBF;
  case Qt::Key_NumLock: return 0x90;
  case Qt::Key_ScrollLock: return 0x91;
  case Qt::Key_Comma: return 0xBC;
  default: return 0;
  }
}

} // namespace platform
