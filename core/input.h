// Input polling and event posting.
//
// Once per pass of the event loop PollInput moves the pointer and takes a
// snapshot of the mouse words and the keyboard's port 60h; after HitTest,
// PostInputEvents compares it with the previous pass and sets event flags
// (-1) on the object under the mouse, or on the focused object when a key
// event happened. There are no queues: the previous pass is the only history.
// The snapshot and KeyText belong to the event loop, passed by reference.
// Builds on: objects.h and globals.h (event flags, the focus), mouse.h (the
// mouse words), pointer.h (RefreshCursor), platform.h (port 60h, the BIOS
// keyboard read). State: none of its own.
#pragma once

#include <cstdint>
#include <string>

#include "core/objects.h"

// Port bytes 1 to this count as a key going down or held; any byte above,
// break codes and the make codes 84 to 127 alike, as a key coming up.
inline constexpr int16_t KEY_SCAN_LAST_DOWN = 83;
// Buffer reads on a key press; the last text that is not empty is kept.
inline constexpr int KEY_READS_ON_PRESS = 10;

// RefreshCursor, then the last snapshot becomes the previous one and a new one is taken.
void PollInput(int16_t& inputX, int16_t& lastX, int16_t& inputY, int16_t& lastY, int16_t& inputButtons,
               int16_t& lastButtons, int16_t& inputScan, int16_t& lastScan);
// Sets this pass's event flags. A key event moves eventTarget to the focused
// object; eventTarget 0 posts nothing and leaves the keyboard buffer alone.
// keyText is never empty afterwards (a single zero byte at the least).
void PostInputEvents(ObjectHandle& eventTarget, int16_t& inputX, int16_t& lastX, int16_t& inputY,
                     int16_t& lastY, int16_t& inputButtons, int16_t& lastButtons, int16_t& inputScan,
                     int16_t& lastScan, std::string& keyText);
// One keystroke from the BIOS type-ahead buffer, never waiting: empty when
// none waits, one byte (the CP437 character) for a key that has one, else a
// zero byte followed by the scan code.
std::string ReadKey();
