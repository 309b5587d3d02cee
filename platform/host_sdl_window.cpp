// The SDL window host: the emulated PC's screen in a window on the desktop,
// the desktop's mouse and keyboard as the PC's own. This file is its window:
// the host's start, the window opened, sized and closed as the modes come
// and go, and the displayed page presented into it.
//
// The window exists while a graphics mode shows and closes when the text
// screen comes back (the program's menu and messages use its terminal). It
// shows the displayed page scaled by the largest whole factor at which the
// window with the desktop's frame fits the desktop, nearest-neighbour so
// pixels stay sharp, centred with black bars when the window is resized; it
// cannot be made smaller than the mode. Alt+Enter makes it fill the screen,
// and only a screen smaller than the mode shows the page reduced.
//
// The desktop's events come into the devices through host_sdl_events.cpp, at
// the times host_sdl_service.cpp decides; both use the window through
// host_sdl_window.h, and the window uses neither.
//
// Builds on: host_sdl_window.h, host_sdl.h (the X side of the host),
// host_sdl_record.h (the recording, ended with the program), host_png.h (the
// picture to a file), host.h, machine.h, platform.h, SDL2. State: SdlState,
// the host's one record (declared in host_sdl_window.h), and SdlQuitRequested.
#define SDL_MAIN_HANDLED
#include "platform/host_sdl_window.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/host.h"
#include "platform/host_png.h"
#include "platform/host_sdl.h"
#include "platform/host_sdl_record.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- State ---------------------------------------------------------------------------

SdlHost SdlState = {};
volatile std::sig_atomic_t SdlQuitRequested = 0;

namespace {

const std::chrono::steady_clock::time_point hostEpoch = std::chrono::steady_clock::now();

}  // namespace

uint64_t SdlNowMicros() {
    auto elapsed = std::chrono::steady_clock::now() - hostEpoch;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

// ---- Start-up and the signals --------------------------------------------------------

namespace {

[[noreturn]] void SdlFail(const char* what, const std::string& why) {
    std::fprintf(stderr,
                 "%s: %s (%s); without a display, run it under a virtual X server, "
                 "for example: xvfb-run -a scripts/demo\n",
                 program_invocation_short_name, what, why.c_str());
    std::exit(EXIT_FAILURE);
}

[[noreturn]] void SdlFail(const char* what) { SdlFail(what, SDL_GetError()); }

// Why no display could be opened, in the terms of the environment that names one.
std::string SdlNoDisplayReason() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!x && !wayland) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    std::string reason = "cannot connect to";
    if (x) reason += std::string(" DISPLAY=") + x;
    if (x && wayland) reason += " or";
    if (wayland) reason += std::string(" WAYLAND_DISPLAY=") + wayland;
    return reason;
}

// Connects to the display as the program starts (HostStart), so that a run
// without one ends with its one line at once rather than after the menu.
bool SdlStart() {
    // Ctrl+C must still end the program at its text menu: the host catches
    // the signals itself, and only while a graphics mode shows.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The first click into an inactive window is also a click for the program.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window's surface as the display's own shared image: left to
    // itself SDL may back it with a texture of an OpenGL the processor
    // emulates, which takes many times longer to show a changed frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only the drivers that show a window to a person, and only those the
    // environment names a display for: left to itself SDL would fall back to
    // an invisible off-screen driver, and a Wayland library probed without
    // its socket prints lines of its own. SDL_VIDEODRIVER still overrides.
    std::string drivers;
    if (std::getenv("DISPLAY")) drivers += "x11,";
    if (std::getenv("WAYLAND_DISPLAY")) drivers += "wayland,";
    drivers += "KMSDRM";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    SDL_SetMainReady();
    SdlXTakeErrors();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) SdlFail("no display to open a window on", SdlNoDisplayReason());
    // A window destroyed from outside asks for the end as a signal does: the
    // next service ends the program the ordinary way.
    SdlXStart(&SdlQuitRequested);
    SdlState.textKey = SDL_SCANCODE_UNKNOWN;
    SdlState.swallowedKey = SDL_SCANCODE_UNKNOWN;
    SdlState.textWanted = true;
    return true;
}

// The first Ctrl+C (or SIGTERM) asks the program to end at its next input
// read; a second one, for a program that reads nothing any more, ends it
// the ordinary way.
void OnQuitSignal(int number) {
    if (SdlQuitRequested) {
        signal(number, SIG_DFL);
        raise(number);
    }
    SdlQuitRequested = 1;
}

struct sigaction previousInterrupt, previousTerminate;

void SdlCatchSignals() {
    if (SdlState.signalsCaught) return;
    SdlState.signalsCaught = true;
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

// On the text screen there is nothing to restore: the signals do what they
// do to any program in a terminal.
void SdlReleaseSignals() {
    if (!SdlState.signalsCaught) return;
    SdlState.signalsCaught = false;
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

}  // namespace

// ---- The scale -----------------------------------------------------------------------

namespace {

// The desktop's usable area (the screen less panels and docks) of the
// display the window is (or was last) on.
bool SdlUsableArea(SDL_Rect& usable) {
    return SDL_GetDisplayUsableBounds(SdlState.displayIndex, &usable) == 0 ||
           SDL_GetDisplayUsableBounds(0, &usable) == 0;
}

// The largest whole factor at which the mode, with the window's frame, fits
// the usable area; 1 where even that does not fit.
int SdlWholeScale(int w, int h) {
    SDL_Rect usable;
    if (!SdlUsableArea(usable)) return 1;
    int scale = std::min((usable.w - SdlState.frameWidth) / w, (usable.h - SdlState.frameHeight) / h);
    return scale < 1 ? 1 : scale;
}

// Where the outer corner of the frame of a w x h window goes: the window
// with its frame centred in the usable area, never past its left or top
// edge, so that even a window larger than the desktop keeps its title bar
// in reach.
SDL_Point SdlFramePlace(int w, int h) {
    SDL_Rect usable;
    if (!SdlUsableArea(usable)) return {0, 0};
    return {usable.x + std::max(0, (usable.w - w - SdlState.frameWidth) / 2),
            usable.y + std::max(0, (usable.h - h - SdlState.frameHeight) / 2)};
}

}  // namespace

SDL_Rect SdlPictureRect(int outW, int outH) {
    int w = SdlState.display.width, h = SdlState.display.height;
    SDL_Rect rect = {0, 0, outW, outH};
    if (w <= 0 || h <= 0 || outW <= 0 || outH <= 0) return rect;
    int scale = std::min(outW / w, outH / h);
    if (scale >= 1) {
        rect.w = w * scale;
        rect.h = h * scale;
    } else if (static_cast<int64_t>(outW) * h <= static_cast<int64_t>(outH) * w) {
        rect.h = std::max(1, static_cast<int>(static_cast<int64_t>(h) * outW / w));
    } else {
        rect.w = std::max(1, static_cast<int>(static_cast<int64_t>(w) * outH / h));
    }
    rect.x = (outW - rect.w) / 2;
    rect.y = (outH - rect.h) / 2;
    return rect;
}

void SdlOutputScale(int& winW, int& winH, int& outW, int& outH) {
    SDL_GetWindowSize(SdlState.window, &winW, &winH);
    if (!SdlState.renderer || SDL_GetRendererOutputSize(SdlState.renderer, &outW, &outH) != 0) {
        SDL_GetWindowSizeInPixels(SdlState.window, &outW, &outH);
    }
    if (winW <= 0) winW = 1;
    if (winH <= 0) winH = 1;
}

// ---- The window ----------------------------------------------------------------------

namespace {

// The picture for a mode of w x h pixels, converted whole at the next update.
void SdlSizePicture(int w, int h) {
    SdlState.pictureStale = true;
    if (w == SdlState.pictureWidth && h == SdlState.pictureHeight && SdlState.pictureSurface) return;
    SdlState.picture.assign(static_cast<size_t>(w) * h, 0);
    if (SdlState.pictureSurface) SDL_FreeSurface(SdlState.pictureSurface);
    SdlState.pictureSurface = SDL_CreateRGBSurfaceWithFormatFrom(SdlState.picture.data(), w, h, 32, w * 4,
                                                                 SDL_PIXELFORMAT_RGB888);
    if (!SdlState.pictureSurface) SdlFail("cannot make the picture's surface");
    SDL_SetSurfaceBlendMode(SdlState.pictureSurface, SDL_BLENDMODE_NONE);
    SdlState.pictureWidth = w;
    SdlState.pictureHeight = h;
    if (!SdlState.renderer) return;
    if (SdlState.texture) SDL_DestroyTexture(SdlState.texture);
    SdlState.texture = SDL_CreateTexture(SdlState.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!SdlState.texture) SdlFail("cannot make the picture's texture");
    SDL_SetTextureScaleMode(SdlState.texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(SdlState.texture, SDL_BLENDMODE_NONE);
}

// An OpenGL renderer whose OpenGL is drawn by the processor (no graphics
// card: a virtual machine, a remote or virtual X server), or SDL's own
// software renderer. There the window's surface does the same work with
// fewer copies, and starts no rasterizer threads.
bool SdlRendererIsEmulated() {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(SdlState.renderer, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_ACCELERATED) == 0) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
    const unsigned char* name = getString ? getString(GL_RENDERER_NAME) : nullptr;
    if (!name) return false;
    const char* text = reinterpret_cast<const char*>(name);
    return std::strstr(text, "llvmpipe") || std::strstr(text, "softpipe") || std::strstr(text, "swrast") ||
           std::strstr(text, "Software Rasterizer");
}

// The window is made at its final size: one resized before it was first
// shown keeps its old drawing size with some OpenGL drivers. A window
// manager takes the position of a window it has not framed yet as that of
// its frame's outer corner.
void SdlOpenWindow(int w, int h) {
    SDL_Point place = SdlFramePlace(w, h);
    uint32_t flags = SDL_WINDOW_RESIZABLE | (SdlState.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SdlState.window = SDL_CreateWindow("", place.x, place.y, w, h, flags);
    if (!SdlState.window) SdlFail("cannot open a window");
    // A renderer the person chose (SDL_RENDER_DRIVER) is kept.
    bool chosen = std::getenv("SDL_RENDER_DRIVER") != nullptr;
    SdlState.renderer = SDL_CreateRenderer(SdlState.window, -1, 0);
    if (chosen && !SdlState.renderer) SdlFail("cannot draw into the window");
    if (!chosen && SdlState.renderer && SdlRendererIsEmulated()) {
        SDL_DestroyRenderer(SdlState.renderer);
        SdlState.renderer = nullptr;
    }
    if (!SdlState.renderer && !SDL_GetWindowSurface(SdlState.window)) SdlFail("cannot draw into the window");
    // Only now: an OpenGL renderer may have made the window again.
    SdlXWatchWindow(SdlState.window);
    // The program draws its own pointer; the desktop's is hidden over the window.
    SDL_ShowCursor(SDL_DISABLE);
}

void SdlSetFrame(int top, int left, int bottom, int right) {
    SdlState.frameWidth = left + right;
    SdlState.frameHeight = top + bottom;
}

// Before the first window: the frame the desktop will put around it, asked
// of the window manager for a hidden window of the same kind. Without a
// window manager there is none; one that does not say is learnt from the
// first window, for the next.
void SdlLearnFrame() {
    SdlState.frameKnown = true;
    SDL_Window* measured = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!measured) return;
    int top, left, bottom, right;
    if (SdlXFrameEstimate(measured, top, left, bottom, right)) SdlSetFrame(top, left, bottom, right);
    SDL_DestroyWindow(measured);
}

// A full-screen window has no frame, and a new one has none until the window
// manager has told SDL: neither says what frame the next window gets.
void SdlNoteWhereWindowIs() {
    int index = SDL_GetWindowDisplayIndex(SdlState.window);
    if (index >= 0) SdlState.displayIndex = index;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!SdlState.fullscreen && SDL_GetWindowBordersSize(SdlState.window, &top, &left, &bottom, &right) == 0 &&
        top + left + bottom + right > 0) {
        SdlSetFrame(top, left, bottom, right);
    }
}

void SdlSetTitle(const MachineDisplay& display) {
    std::string title = std::string(program_invocation_short_name) + " \u2014 " + std::to_string(display.width) +
                        "x" + std::to_string(display.height) + ", " + std::to_string(display.bitsPerPixel) + " bits";
    SDL_SetWindowTitle(SdlState.window, title.c_str());
    // Under X, SDL's names are garbled (see host_sdl_x11.cpp): ours replace them.
    SdlXSetTitle(SdlState.window, title.c_str());
}

// Never smaller than the mode: a window a person makes smaller than that
// would show the page reduced, lines lost. A full screen has no least size,
// or a screen smaller than the mode would get a window larger than itself.
void SdlSetLeastSize() {
    if (SdlState.fullscreen) {
        SDL_SetWindowMinimumSize(SdlState.window, 1, 1);
    } else {
        SDL_SetWindowMinimumSize(SdlState.window, SdlState.display.width, SdlState.display.height);
    }
}

// A shown window to w x h for a new mode, its frame centred again. The least
// size goes down before and up after, so the window manager never holds the
// window at the old mode's least size, nor resizes it to the new one's on the way.
void SdlResizeWindow(int w, int h) {
    int leastW = 1, leastH = 1;
    SDL_GetWindowMinimumSize(SdlState.window, &leastW, &leastH);
    SDL_SetWindowMinimumSize(SdlState.window, std::max(1, std::min<int>(leastW, SdlState.display.width)),
                             std::max(1, std::min<int>(leastH, SdlState.display.height)));
    SDL_SetWindowSize(SdlState.window, w, h);
    SdlSetLeastSize();
    // SDL places the window itself, not its frame, taking off the frame it
    // knows of: given the frame's place plus that, the frame goes where wanted.
    SDL_Point place = SdlFramePlace(w, h);
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(SdlState.window, &top, &left, &bottom, &right);
    SDL_SetWindowPosition(SdlState.window, place.x + left, place.y + top);
}

}  // namespace

void SdlShowMode(const MachineDisplay& display) {
    SdlState.display = display;
    if (SdlState.window) SdlNoteWhereWindowIs();
    if (!SdlState.frameKnown) SdlLearnFrame();
    int scale = SdlWholeScale(display.width, display.height);
    if (!SdlState.window) {
        SdlOpenWindow(display.width * scale, display.height * scale);
        SdlSetLeastSize();
    } else if (!SdlState.fullscreen) {
        SdlResizeWindow(display.width * scale, display.height * scale);
    } else {
        // Coming back from full screen later, the window takes the new mode's size.
        SdlState.windowedWidth = display.width * scale;
        SdlState.windowedHeight = display.height * scale;
    }
    SdlSetTitle(display);
    SdlSizePicture(display.width, display.height);
    SDL_RaiseWindow(SdlState.window);
    SdlState.shown = true;
    SdlState.redrawNeeded = true;
    SdlState.lastFrameMicros = 0;
    // The driver's position after a mode set is its own: the next movement
    // is given to it whatever the last one was.
    SdlState.mouseX = SdlState.mouseY = INT_MIN;
    SdlCatchSignals();
}

void SdlToggleFullscreen() {
    if (!SdlState.fullscreen) SDL_GetWindowSize(SdlState.window, &SdlState.windowedWidth, &SdlState.windowedHeight);
    SdlState.fullscreen = !SdlState.fullscreen;
    // A window manager holds a full-screen window to its least size too.
    if (SdlState.fullscreen) SdlSetLeastSize();
    SDL_SetWindowFullscreen(SdlState.window, SdlState.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Under an X server without a window manager the window never changes
    // size, yet SDL goes on taking it for the desktop's size after coming
    // back, and draws the picture for that: giving the window its size again
    // makes the two agree. With a window manager it is the size it gets anyway.
    if (!SdlState.fullscreen) {
        SDL_SetWindowSize(SdlState.window, SdlState.windowedWidth, SdlState.windowedHeight);
        SdlSetLeastSize();
    }
    SdlState.redrawNeeded = true;
}

void SdlCloseWindow() {
    if (!SdlState.window) return;
    SdlNoteWhereWindowIs();
    SdlXWindowClosing();
    if (SdlState.texture) SDL_DestroyTexture(SdlState.texture);
    if (SdlState.renderer) SDL_DestroyRenderer(SdlState.renderer);
    if (SdlState.pictureSurface) SDL_FreeSurface(SdlState.pictureSurface);
    SDL_DestroyWindow(SdlState.window);
    SdlXWindowClosed();
    SdlState.texture = nullptr;
    SdlState.renderer = nullptr;
    SdlState.pictureSurface = nullptr;
    SdlState.window = nullptr;
    SdlState.windowSurface = nullptr;
    SdlState.pictureWidth = SdlState.pictureHeight = 0;
    SdlState.shown = false;
    SdlReleaseSignals();
}

[[noreturn]] void SdlEndProgram() {
    SdlRecordEnd();
    BiosTextScreen(80);
    SdlCloseWindow();
    SdlState = SdlHost{};
    SdlState.servicing = true;  // whatever runs at exit finds no host to call back
    SDL_Quit();
    std::exit(EXIT_SUCCESS);
}

// ---- Presenting ----------------------------------------------------------------------

namespace {

// The picture of the page for a mode the size the adapter shows.
void SdlFollowMode() {
    MachineDisplay display = MachineDisplayState();
    if (display.width != SdlState.pictureWidth || display.height != SdlState.pictureHeight) {
        SdlState.display = display;
        SdlSizePicture(display.width, display.height);
    }
}

// Brings the page's picture at pixels (rows pitch pixels apart) up to date;
// returns what changed. Somewhere other than last time, it is converted whole.
MachineRect SdlUpdatePicture(uint32_t* pixels, size_t pitch) {
    bool whole = SdlState.pictureStale || pixels != SdlState.lastConversion;
    SdlState.pictureStale = false;
    SdlState.lastConversion = pixels;
    return MachineUpdateDisplay(pixels, pitch, whole);
}

// The changed rectangle into the texture, then the texture into the output;
// black bars only where the picture leaves some.
void SdlPresentWithRenderer(bool redraw) {
    MachineRect changed = SdlUpdatePicture(SdlState.picture.data(), static_cast<size_t>(SdlState.pictureWidth));
    if (changed.width == 0 && !redraw) return;
    if (changed.width > 0) {
        SDL_Rect area = {changed.x, changed.y, changed.width, changed.height};
        const uint32_t* first =
            SdlState.picture.data() + static_cast<size_t>(changed.y) * SdlState.pictureWidth + changed.x;
        SDL_UpdateTexture(SdlState.texture, &area, first, SdlState.pictureWidth * 4);
    }
    int winW, winH, outW, outH;
    SdlOutputScale(winW, winH, outW, outH);
    SDL_Rect rect = SdlPictureRect(outW, outH);
    // The whole output: a window resized while hidden sends no resize event,
    // and the renderer would keep drawing into its old size.
    SDL_RenderSetViewport(SdlState.renderer, nullptr);
    if (rect.x > 0 || rect.y > 0 || rect.w < outW || rect.h < outH) {
        SDL_SetRenderDrawColor(SdlState.renderer, 0, 0, 0, 255);
        SDL_RenderClear(SdlState.renderer);
    }
    SDL_RenderCopy(SdlState.renderer, SdlState.texture, nullptr, &rect);
    SDL_RenderPresent(SdlState.renderer);
}

// Into the window's own surface. At scale 1 in the surface's own pixel
// format the page is converted straight into it; at another whole scale the
// changed rectangle of the picture is scaled into it; only the changed part
// is shown. A new surface, a picture somewhere else in it, or a scale that
// is no whole number take the whole picture between its black bars.
void SdlPresentToSurface(bool redraw) {
    SDL_Surface* surface = SDL_GetWindowSurface(SdlState.window);
    if (!surface) return;
    SDL_Rect rect = SdlPictureRect(surface->w, surface->h);
    bool fresh = surface != SdlState.windowSurface || surface->w != SdlState.windowSurfaceWidth ||
                 surface->h != SdlState.windowSurfaceHeight || !SDL_RectEquals(&rect, &SdlState.windowSurfaceRect);
    SdlState.windowSurface = surface;
    SdlState.windowSurfaceWidth = surface->w;
    SdlState.windowSurfaceHeight = surface->h;
    SdlState.windowSurfaceRect = rect;
    if (fresh && (rect.x > 0 || rect.y > 0 || rect.w < surface->w || rect.h < surface->h)) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    int scaleX = rect.w / SdlState.pictureWidth, scaleY = rect.h / SdlState.pictureHeight;
    bool wholeScale = scaleX >= 1 && scaleY >= 1 && rect.w == SdlState.pictureWidth * scaleX &&
                      rect.h == SdlState.pictureHeight * scaleY;
    SDL_Rect area = {0, 0, 0, 0};
    if (wholeScale && scaleX == 1 && scaleY == 1 && surface->format->format == SDL_PIXELFORMAT_RGB888) {
        if (fresh) SdlState.pictureStale = true;  // whatever the surface held is not the page
        uint32_t* first = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                      static_cast<size_t>(rect.y) * surface->pitch) + rect.x;
        MachineRect changed = SdlUpdatePicture(first, static_cast<size_t>(surface->pitch) / 4);
        area = {rect.x + changed.x, rect.y + changed.y, changed.width, changed.height};
    } else {
        MachineRect changed = SdlUpdatePicture(SdlState.picture.data(), static_cast<size_t>(SdlState.pictureWidth));
        if (fresh || !wholeScale) {
            SDL_Rect target = rect;
            SDL_BlitScaled(SdlState.pictureSurface, nullptr, surface, &target);
            redraw = true;
        } else if (changed.width > 0) {
            SDL_Rect source = {changed.x, changed.y, changed.width, changed.height};
            area = {rect.x + changed.x * scaleX, rect.y + changed.y * scaleY, changed.width * scaleX,
                    changed.height * scaleY};
            SDL_Rect target = area;
            SDL_BlitScaled(SdlState.pictureSurface, &source, surface, &target);
        }
    }
    if (redraw || fresh) {
        SDL_UpdateWindowSurface(SdlState.window);
    } else if (area.w > 0) {
        SDL_UpdateWindowSurfaceRects(SdlState.window, &area, 1);
    }
}

}  // namespace

void SdlPresentIfDue(uint64_t now, uint64_t frameMicros) {
    if (now - SdlState.lastFrameMicros < frameMicros) return;
    SdlState.pictureBehind = false;
    if (!SdlState.shown || !MachineDisplayState().graphics) return;
    SdlState.lastFrameMicros = now;
    SdlFollowMode();
    if (SdlState.renderer) {
        SdlPresentWithRenderer(SdlState.redrawNeeded);
    } else {
        SdlPresentToSurface(SdlState.redrawNeeded);
    }
    SdlState.redrawNeeded = false;
}

// ---- The picture to a file -----------------------------------------------------------

void SdlSavePicture() {
    const MachineDisplay display = MachineDisplayState();
    if (!display.graphics || display.width == 0 || display.height == 0) return;
    std::vector<uint32_t> pixels(static_cast<size_t>(display.width) * display.height);
    MachineReadDisplay(pixels.data(), display.width);
    // The first name not taken yet, so that no picture of an earlier run is lost.
    std::string name;
    for (int n = 1; n <= 99999; n++) {
        name = std::string(program_invocation_short_name) + "-" + std::to_string(n) + ".png";
        if (access(name.c_str(), F_OK) != 0) break;
    }
    if (!HostWritePng(name, pixels.data(), display.width, display.height)) {
        std::fprintf(stderr, "%s: the picture was not written to %s: %s\n", program_invocation_short_name,
                     name.c_str(), std::strerror(errno));
        return;
    }
    SdlRecordScreenshot(name);
    std::printf("%s: the picture is in %s\n", program_invocation_short_name, name.c_str());
    std::fflush(stdout);
}

// ---- Host services -------------------------------------------------------------------

void HostStart() {
    static const bool started = SdlStart();
    (void)started;
}

// The program moved the driver's position: the host pointer goes there too,
// to the middle of that screen pixel, but only while it is over the window,
// so a program never pulls the pointer away from another application.
void HostMouseWarped(int x, int y) {
    HostStart();
    SdlState.mouseX = x;
    SdlState.mouseY = y;
    if (!SdlState.shown || SDL_GetMouseFocus() != SdlState.window) return;
    int winW, winH, outW, outH;
    SdlOutputScale(winW, winH, outW, outH);
    SDL_Rect rect = SdlPictureRect(outW, outH);
    int64_t outX = rect.x + (2 * static_cast<int64_t>(x) + 1) * rect.w / (2 * SdlState.display.width);
    int64_t outY = rect.y + (2 * static_cast<int64_t>(y) + 1) * rect.h / (2 * SdlState.display.height);
    SdlState.warpX = static_cast<int>(std::clamp<int64_t>(outX * winW / std::max(outW, 1), 0, winW - 1));
    SdlState.warpY = static_cast<int>(std::clamp<int64_t>(outY * winH / std::max(outH, 1), 0, winH - 1));
    SdlState.warpPending = true;
    SDL_WarpMouseInWindow(SdlState.window, SdlState.warpX, SdlState.warpY);
}

void HostSdlPresentFrame() {
    HostStart();
    SdlState.lastFrameMicros = 0;
    SdlPresentIfDue(SdlNowMicros(), 0);
}

int HostRecordInput(const char* path) {
    HostStart();
    return SdlRecordOpen(path);
}

void HostRecordComment(const char* text) { SdlRecordComment(text); }
