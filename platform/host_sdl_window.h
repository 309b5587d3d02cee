// The SDL window host's window, as the host's other files see it: the host's
// one record, and the calls into the window that the event translation
// (host_sdl_events.cpp) and the service routine (host_sdl_service.cpp) make.
//
// host_sdl_window.cpp opens, sizes and closes the window and presents the
// displayed page into it. The event translation places the pointer through
// the window's scale, and goes to full screen or ends the program as the
// person asks; the service routine shows or closes the window for a new
// mode, presents when a frame is due, and ends the program when asked to.
// The window calls nothing of theirs.
//
// Builds on: host.h, machine.h, pacing.h (the pacing's record), SDL2.
// State: SdlState, the host's one record, and SdlQuitRequested, both
// defined in host_sdl_window.cpp.
#pragma once

#include <SDL2/SDL.h>

#include <csignal>
#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/pacing.h"

// ---- State ---------------------------------------------------------------------------

// The host's one record, its parts by the file that keeps them; the others
// read them, and mark the picture for drawing again.
struct SdlHost {
    // The window and its picture (host_sdl_window.cpp).
    SDL_Window* window;
    // A renderer only where it draws on a graphics card (or the person chose
    // one); otherwise the picture goes into the window's own surface.
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    // The displayed page converted, kept up to date change by change, and
    // the same pixels seen as a surface for blitting onto the window's. A
    // window's surface that shows the page pixel for pixel takes the
    // conversion itself instead.
    std::vector<uint32_t> picture;
    SDL_Surface* pictureSurface;
    int pictureWidth, pictureHeight;
    bool pictureStale;               // converted whole at the next update (a new mode)
    const uint32_t* lastConversion;  // where the last update converted to
    SDL_Surface* windowSurface;      // the window's surface the picture was last drawn into
    int windowSurfaceWidth, windowSurfaceHeight;
    SDL_Rect windowSurfaceRect;      // where in it
    MachineDisplay display;  // the mode the window shows
    bool shown;
    bool fullscreen;
    int windowedWidth, windowedHeight;  // the window's size to come back to from full screen
    bool redrawNeeded;  // the window lost its picture (exposed, resized)
    bool signalsCaught;
    int displayIndex;  // the desktop display the window is on
    // The desktop's frame around the window, both sides together; learnt
    // before the first window.
    int frameWidth, frameHeight;
    bool frameKnown;
    uint64_t lastFrameMicros;  // when the page was last presented
    // The program ran since the last present, so the page may have changed.
    bool pictureBehind;
    // The pointer, the buttons and the keys as last given to the devices
    // (host_sdl_events.cpp; the host's start sets the keys' first state, a
    // new mode and the program's own move of the pointer the position).
    int mouseX, mouseY;  // last position given to the driver, in screen pixels
    uint16_t buttons;
    bool warpPending;  // the host pointer was moved by the program: its echo is not a movement
    int warpX, warpY;
    // The key whose text input is expected, the scan code its keystrokes
    // carry, and whether its text is wanted (not when the press gave the keystroke).
    SDL_Scancode textKey;
    uint8_t textScan;
    bool textWanted;
    SDL_Scancode swallowedKey;  // the Enter of Alt+Enter: neither its press nor its release reaches the PC
    // The service routine: its pacing and its input gate (host_sdl_service.cpp).
    bool servicing;           // HostService is running: the devices' calls back into it return at once
    uint64_t lastPumpMicros;  // when input was last taken
    HostPacing pacing;  // when the program has seen a change, and when the next may go in
    // An event for the program waits behind the gate or, while recording,
    // for the next pass start: a recording program is then not held.
    bool inputWaiting;
};

extern SdlHost SdlState;
// Ctrl+C, SIGTERM or the window destroyed from outside asked for the end: the
// next service ends the program.
extern volatile std::sig_atomic_t SdlQuitRequested;

// The host's clock, in microseconds since it began: frames and input are paced by it.
uint64_t SdlNowMicros();

// ---- The window ----------------------------------------------------------------------

// Where the picture lies in an output of outW x outH pixels: the largest
// whole multiple that fits, centred. A window is never smaller than the
// mode; an output that is anyway (a full screen smaller than the mode, or a
// window squeezed where no window manager keeps its least size) shows the
// whole picture reduced to fit, keeping its proportions, every output pixel
// the nearest page pixel: the screen stays in view, if not every thin line.
SDL_Rect SdlPictureRect(int outW, int outH);
// Window points to output pixels (they differ on high-density displays).
void SdlOutputScale(int& winW, int& winH, int& outW, int& outH);
// A graphics mode shows: the window opens for it, or takes its size, at the
// largest whole scale that fits the desktop, with the mode in its title.
void SdlShowMode(const MachineDisplay& display);
// Alt+Enter: the window fills the screen, or comes back to its size.
void SdlToggleFullscreen();
// The text screen is back: the window goes, remembering where it was and
// how thick the desktop's frame around it is, for the next one.
void SdlCloseWindow();
// Closing the window, or the desktop or a signal asking the program to stop:
// the text screen comes back, as the program's own exit would leave it.
[[noreturn]] void SdlEndProgram();
// F12: the displayed page, as the window shows it (a pixel of the file for
// a pixel of the mode), to the first <program>-<n>.png not yet taken in the
// current directory, with a line on the terminal saying which.
void SdlSavePicture();
// At most once a frame (frameMicros): what changed in the page is converted
// and shown; an unchanged page is only drawn again when the window lost its picture.
void SdlPresentIfDue(uint64_t now, uint64_t frameMicros);
