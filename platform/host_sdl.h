// The SDL window host from the inside: what its files share.
//
// The host is three files, each building only on those before it:
// host_sdl_window.cpp is the window (the host's start, the window opened,
// sized and closed as the modes come and go, the displayed page presented
// into it); host_sdl_events.cpp translates the desktop's events into the
// devices (the pointer through the window's scale, the buttons, the keys and
// their text, the window's own events); host_sdl_service.cpp is the service
// routine (the input gate, and the pacing with its idle wait). What one calls
// of another is in host_sdl_window.h, with the record the three share, and in
// host_sdl_events.h. Beside them, and declared here: host_sdl_keys.cpp turns
// the host's keys and text into what a PC keyboard and its BIOS deliver:
// set-1 codes for port 60h and CP437 keystrokes for the type-ahead buffer.
// host_sdl_x11.cpp does what SDL leaves undone under an X window manager: the
// window's names, the frame it will get, and a window destroyed by someone else.
// host_sdl_record.cpp, with its own header, writes what the person gives the
// program as a headless script (vesademo --record) and runs the machine so
// that the script replays exactly; host_png.cpp, shared with the headless
// host, writes the picture that F12 asks for.
//
//   SDL events --> HostService --> SdlTakeInput --> SdlHandleEvent --> MachineKeyScan / MachineKeyStroke  (keys)
//                  [service: the pacing, the gate]   [events]        --> MachineMouseMoveTo / MachineMouseButtons
//                       |
//                       +--> SdlPresentIfDue [window]: MachineUpdateDisplay --> picture --> its changed rectangle,
//                            scaled, into the window's surface (or a texture) --> letterboxed window
//
//   service --> events --> window --> record, keys, X, png    (each file calls only those to its right)
//
// Builds on: machine.h, host.h, SDL2. State: none here.
#pragma once

#include <SDL2/SDL.h>

#include <csignal>
#include <cstddef>
#include <cstdint>

// How the BIOS keystroke of a key press arises.
enum class SdlKeyStroke {
    NONE,       // no keystroke: Shift, Ctrl, Alt, the lock keys
    AT_PRESS,   // the press itself gives it (cursor keys, F-keys, Escape, Enter...)
    FROM_TEXT,  // the host's text input that follows gives the character
};

// The PC scan code set 1 make code of the key at this physical position
// (for E0h-prefixed keys the byte after the prefix), or 0 for none.
uint8_t SdlKeySetOneCode(SDL_Scancode scancode);
// Where the keystroke of this press comes from; for AT_PRESS, its character
// code (0 for keys without one, as the BIOS stores cursor and function keys).
SdlKeyStroke SdlKeyPressStroke(const SDL_Keysym& key, uint8_t& character);
// UTF-8 text to CP437 codes, at most capacity of them; characters CP437 lacks,
// and its pictures of the control codes, are dropped. Returns the count.
size_t SdlTextToCp437(const char* text, uint8_t* codes, size_t capacity);
// One code point of the UTF-8 text at text[i], moving i past it; a malformed
// byte gives U+FFFD. Stops at the terminating zero, which it never passes.
uint32_t SdlNextCodePoint(const char* text, size_t& i);

// Before SDL_Init: X errors go through the host's handler first.
void SdlXTakeErrors();
// The rest works under SDL's X driver only (with another, these do nothing
// and return false). After SDL_Init: watches for the window's destruction
// from outside, which sets *endRequested. The window to watch, once it has
// its final X window; the window about to be destroyed by the host (a loss
// not yet noticed is noticed then), and destroyed.
void SdlXStart(volatile std::sig_atomic_t* endRequested);
void SdlXWatchWindow(SDL_Window* window);
void SdlXWindowClosing();
void SdlXWindowClosed();
// Gives the window its title in UTF-8 (_NET_WM_NAME) and in Latin-1 (WM_NAME).
bool SdlXSetTitle(SDL_Window* window, const char* utf8);
// The frame the window manager would give this window, not yet shown, when
// it answers within a bounded wait.
bool SdlXFrameEstimate(SDL_Window* window, int& top, int& left, int& bottom, int& right);

// Presents the displayed page now, by the path the service routine takes
// once a frame is due (a changed page compared, converted, uploaded and
// drawn into the window), so a measurement can time it against a copy.
// Does nothing while no graphics mode shows.
void HostSdlPresentFrame();
