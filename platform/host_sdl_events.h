// The SDL window host's event translation, as its service routine sees it:
// one event of the desktop into the emulated PC's devices, and what of the
// program's input it changed.
//
// Builds on: SDL2. State: none of its own (what was last given to the devices
// is in SdlState, host_sdl_window.h).
#pragma once

#include <SDL2/SDL.h>

// Whether an event changed what the program only sees when it polls: the
// pointer, a key or button (after which the input gate closes), or only
// the keyboard buffer (text that came without a key of its own).
enum class SdlChange { NONE, MOVE, KEY_OR_BUTTON, TEXT };

// A position in the window (points) as a screen pixel of the mode, through
// the scale and the black bars. Outside the picture it lies beyond the
// screen's edges, and the driver clamps it to its ranges. Returns true when
// the pointer moved.
bool SdlMouseAt(int windowX, int windowY);
// A text event as keystrokes into the BIOS buffer, each carrying the scan
// code of the key that typed it (0 for text of no key of ours).
// Returns true when the text put keystrokes into the buffer.
bool SdlText(const SDL_TextInputEvent& event);
// Whether this event of the window means it lost its picture (exposed,
// shown again, restored, resized), so that the page is drawn again whole.
bool SdlWindowLostItsPicture(const SDL_WindowEvent& event);
// One event into the devices; the window closed or the desktop's quit ends the program.
SdlChange SdlHandleEvent(const SDL_Event& event);
