// The PC keyboard as both interactive hosts deliver it: the set-1 code of a
// key by its place on the keyboard, and text turned into CP437 keystrokes.
//
// A key's place is named by its USB HID usage (page 7), the numbering SDL's
// scan codes and the browser's KeyboardEvent.code names both follow, so the
// one table serves the window host and the browser host alike, and a German
// or French layout still sends the codes its keys' places carry. The
// characters come separately, from what the person's layout types.
//
// Builds on: nothing but the standard library. State: none (constant tables).
#pragma once

#include <cstddef>
#include <cstdint>

// The PC scan code set 1 make code of the key at this USB usage (for
// E0h-prefixed keys the byte after the prefix), or 0 for none.
uint8_t PcKeySetOneCode(uint32_t usbUsage);
// The CP437 code of a Unicode character a keyboard types: printable ASCII
// as itself, the characters of codes 80h to FFh, and a few look-alikes CP437
// draws under another code (Greek beta as the sharp s). False for the rest,
// and for CP437's pictures of the control codes, which typed into the
// buffer would read as Backspace, Tab, Enter or Escape.
bool PcKeyCp437Code(uint32_t unicode, uint8_t& code);
// UTF-8 text to CP437 codes, at most capacity of them; characters CP437
// lacks are dropped. Returns the count.
size_t PcKeyTextToCp437(const char* text, uint8_t* codes, size_t capacity);
// One code point of the UTF-8 text at text[i], moving i past it; a malformed
// byte gives U+FFFD. Stops at the terminating zero, which it never passes.
uint32_t PcKeyNextCodePoint(const char* text, size_t& i);
