// The SDL window host: the emulated PC's screen in a window on the desktop,
// the desktop's mouse and keyboard as the PC's own.
//
// The window exists while a graphics mode shows and closes when the text
// screen comes back (the program's menu and messages use its terminal). It
// shows the displayed page scaled by the largest whole factor at which the
// window with the desktop's frame fits the desktop, nearest-neighbour so
// pixels stay sharp, centred with black bars when the window is resized; it
// cannot be made smaller than the mode. Alt+Enter makes it fill the screen,
// and only a screen smaller than the mode shows the page reduced.
//
// Everything happens on the main thread, inside HostService, which the
// devices call whenever the program reads an input. The program polls: it
// never waits, so the host takes input at most once a millisecond and
// presents at most 60 times a second; once the program has seen everything
// and only goes round its loop, the host holds it in its next read until
// there is something new for it: input, a tick of the clock it watches, or
// a frame to show of what it drew. A pass runs because something happened.
//
// Builds on: host.h, machine.h, pacing.h, platform.h, host_sdl.h (and through it the
// X side of the host), SDL2.
#define SDL_MAIN_HANDLED
#include "platform/host_sdl.h"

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

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/pacing.h"
#include "platform/platform.h"

// ---- State ---------------------------------------------------------------------------

namespace {

constexpr uint64_t PUMP_MICROS = 1000;    // input is taken at most once a millisecond
constexpr uint64_t FRAME_MICROS = 16667;  // the page is presented at most 60 times a second
// A signal does not end a wait for events (the wait goes on after it), so a
// long wait is cut into pieces this long, after each of which Ctrl+C is seen.
constexpr uint64_t WAIT_SLICE_MICROS = 100000;
constexpr size_t TEXT_CODES_MAX = 32;  // an SDL text event holds at most 31 bytes

struct SdlHost {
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
    bool servicing;     // HostService is running: the devices' calls back into it return at once
    bool signalsCaught;
    int displayIndex;  // the desktop display the window is on
    // The desktop's frame around the window, both sides together; learnt
    // before the first window.
    int frameWidth, frameHeight;
    bool frameKnown;
    uint64_t lastPumpMicros, lastFrameMicros;
    // The program ran since the last present, so the page may have changed.
    bool pictureBehind;
    HostPacing pacing;  // when the program has seen a change, and when the next may go in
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
};

SdlHost host = {};
volatile std::sig_atomic_t quitRequested = 0;
const std::chrono::steady_clock::time_point hostEpoch = std::chrono::steady_clock::now();

// ---- Helpers -------------------------------------------------------------------------

uint64_t NowMicros() {
    auto elapsed = std::chrono::steady_clock::now() - hostEpoch;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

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
    SdlXStart(&quitRequested);
    host.textKey = SDL_SCANCODE_UNKNOWN;
    host.swallowedKey = SDL_SCANCODE_UNKNOWN;
    host.textWanted = true;
    return true;
}

// The first Ctrl+C (or SIGTERM) asks the program to end at its next input
// read; a second one, for a program that reads nothing any more, ends it
// the ordinary way.
void OnQuitSignal(int number) {
    if (quitRequested) {
        signal(number, SIG_DFL);
        raise(number);
    }
    quitRequested = 1;
}

struct sigaction previousInterrupt, previousTerminate;

void SdlCatchSignals() {
    if (host.signalsCaught) return;
    host.signalsCaught = true;
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

// On the text screen there is nothing to restore: the signals do what they
// do to any program in a terminal.
void SdlReleaseSignals() {
    if (!host.signalsCaught) return;
    host.signalsCaught = false;
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

// Where the picture lies in an output of outW x outH pixels: the largest
// whole multiple that fits, centred. A window is never smaller than the
// mode; an output that is anyway (a full screen smaller than the mode, or a
// window squeezed where no window manager keeps its least size) shows the
// whole picture reduced to fit, keeping its proportions, every output pixel
// the nearest page pixel: the screen stays in view, if not every thin line.
SDL_Rect SdlPictureRect(int outW, int outH) {
    int w = host.display.width, h = host.display.height;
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

// The desktop's usable area (the screen less panels and docks) of the
// display the window is (or was last) on.
bool SdlUsableArea(SDL_Rect& usable) {
    return SDL_GetDisplayUsableBounds(host.displayIndex, &usable) == 0 || SDL_GetDisplayUsableBounds(0, &usable) == 0;
}

// The largest whole factor at which the mode, with the window's frame, fits
// the usable area; 1 where even that does not fit.
int SdlWholeScale(int w, int h) {
    SDL_Rect usable;
    if (!SdlUsableArea(usable)) return 1;
    int scale = std::min((usable.w - host.frameWidth) / w, (usable.h - host.frameHeight) / h);
    return scale < 1 ? 1 : scale;
}

// Where the outer corner of the frame of a w x h window goes: the window
// with its frame centred in the usable area, never past its left or top
// edge, so that even a window larger than the desktop keeps its title bar
// in reach.
SDL_Point SdlFramePlace(int w, int h) {
    SDL_Rect usable;
    if (!SdlUsableArea(usable)) return {0, 0};
    return {usable.x + std::max(0, (usable.w - w - host.frameWidth) / 2),
            usable.y + std::max(0, (usable.h - h - host.frameHeight) / 2)};
}

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Window points to output pixels (they differ on high-density displays).
void SdlOutputScale(int& winW, int& winH, int& outW, int& outH) {
    SDL_GetWindowSize(host.window, &winW, &winH);
    if (!host.renderer || SDL_GetRendererOutputSize(host.renderer, &outW, &outH) != 0) {
        SDL_GetWindowSizeInPixels(host.window, &outW, &outH);
    }
    if (winW <= 0) winW = 1;
    if (winH <= 0) winH = 1;
}

// The picture for a mode of w x h pixels, converted whole at the next update.
void SdlSizePicture(int w, int h) {
    host.pictureStale = true;
    if (w == host.pictureWidth && h == host.pictureHeight && host.pictureSurface) return;
    host.picture.assign(static_cast<size_t>(w) * h, 0);
    if (host.pictureSurface) SDL_FreeSurface(host.pictureSurface);
    host.pictureSurface = SDL_CreateRGBSurfaceWithFormatFrom(host.picture.data(), w, h, 32, w * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (!host.pictureSurface) SdlFail("cannot make the picture's surface");
    SDL_SetSurfaceBlendMode(host.pictureSurface, SDL_BLENDMODE_NONE);
    host.pictureWidth = w;
    host.pictureHeight = h;
    if (!host.renderer) return;
    if (host.texture) SDL_DestroyTexture(host.texture);
    host.texture = SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!host.texture) SdlFail("cannot make the picture's texture");
    SDL_SetTextureScaleMode(host.texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(host.texture, SDL_BLENDMODE_NONE);
}

// An OpenGL renderer whose OpenGL is drawn by the processor (no graphics
// card: a virtual machine, a remote or virtual X server), or SDL's own
// software renderer. There the window's surface does the same work with
// fewer copies, and starts no rasterizer threads.
bool SdlRendererIsEmulated() {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(host.renderer, &info) != 0) return false;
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
    uint32_t flags = SDL_WINDOW_RESIZABLE | (host.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    host.window = SDL_CreateWindow("", place.x, place.y, w, h, flags);
    if (!host.window) SdlFail("cannot open a window");
    // A renderer the person chose (SDL_RENDER_DRIVER) is kept.
    bool chosen = std::getenv("SDL_RENDER_DRIVER") != nullptr;
    host.renderer = SDL_CreateRenderer(host.window, -1, 0);
    if (chosen && !host.renderer) SdlFail("cannot draw into the window");
    if (!chosen && host.renderer && SdlRendererIsEmulated()) {
        SDL_DestroyRenderer(host.renderer);
        host.renderer = nullptr;
    }
    if (!host.renderer && !SDL_GetWindowSurface(host.window)) SdlFail("cannot draw into the window");
    // Only now: an OpenGL renderer may have made the window again.
    SdlXWatchWindow(host.window);
    // The program draws its own pointer; the desktop's is hidden over the window.
    SDL_ShowCursor(SDL_DISABLE);
}

void SdlSetFrame(int top, int left, int bottom, int right) {
    host.frameWidth = left + right;
    host.frameHeight = top + bottom;
}

// Before the first window: the frame the desktop will put around it, asked
// of the window manager for a hidden window of the same kind. Without a
// window manager there is none; one that does not say is learnt from the
// first window, for the next.
void SdlLearnFrame() {
    host.frameKnown = true;
    SDL_Window* measured = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!measured) return;
    int top, left, bottom, right;
    if (SdlXFrameEstimate(measured, top, left, bottom, right)) SdlSetFrame(top, left, bottom, right);
    SDL_DestroyWindow(measured);
}

// A full-screen window has no frame, and a new one has none until the window
// manager has told SDL: neither says what frame the next window gets.
void SdlNoteWhereWindowIs() {
    int index = SDL_GetWindowDisplayIndex(host.window);
    if (index >= 0) host.displayIndex = index;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!host.fullscreen && SDL_GetWindowBordersSize(host.window, &top, &left, &bottom, &right) == 0 &&
        top + left + bottom + right > 0) {
        SdlSetFrame(top, left, bottom, right);
    }
}

// The text screen is back: the window goes, remembering where it was and
// how thick the desktop's frame around it is, for the next one.
void SdlCloseWindow() {
    if (!host.window) return;
    SdlNoteWhereWindowIs();
    SdlXWindowClosing();
    if (host.texture) SDL_DestroyTexture(host.texture);
    if (host.renderer) SDL_DestroyRenderer(host.renderer);
    if (host.pictureSurface) SDL_FreeSurface(host.pictureSurface);
    SDL_DestroyWindow(host.window);
    SdlXWindowClosed();
    host.texture = nullptr;
    host.renderer = nullptr;
    host.pictureSurface = nullptr;
    host.window = nullptr;
    host.windowSurface = nullptr;
    host.pictureWidth = host.pictureHeight = 0;
    host.shown = false;
    SdlReleaseSignals();
}

// Closing the window, or the desktop or a signal asking the program to stop:
// the text screen comes back, as the program's own exit would leave it.
[[noreturn]] void SdlEndProgram() {
    BiosTextScreen(80);
    SdlCloseWindow();
    host = SdlHost{};
    host.servicing = true;  // whatever runs at exit finds no host to call back
    SDL_Quit();
    std::exit(EXIT_SUCCESS);
}

void SdlSetTitle(const MachineDisplay& display) {
    std::string title = std::string(program_invocation_short_name) + " \u2014 " + std::to_string(display.width) +
                        "x" + std::to_string(display.height) + ", " + std::to_string(display.bitsPerPixel) + " bits";
    SDL_SetWindowTitle(host.window, title.c_str());
    // Under X, SDL's names are garbled (see host_sdl_x11.cpp): ours replace them.
    SdlXSetTitle(host.window, title.c_str());
}

// Never smaller than the mode: a window a person makes smaller than that
// would show the page reduced, lines lost. A full screen has no least size,
// or a screen smaller than the mode would get a window larger than itself.
void SdlSetLeastSize() {
    if (host.fullscreen) {
        SDL_SetWindowMinimumSize(host.window, 1, 1);
    } else {
        SDL_SetWindowMinimumSize(host.window, host.display.width, host.display.height);
    }
}

// A shown window to w x h for a new mode, its frame centred again. The least
// size goes down before and up after, so the window manager never holds the
// window at the old mode's least size, nor resizes it to the new one's on the way.
void SdlResizeWindow(int w, int h) {
    int leastW = 1, leastH = 1;
    SDL_GetWindowMinimumSize(host.window, &leastW, &leastH);
    SDL_SetWindowMinimumSize(host.window, std::max(1, std::min<int>(leastW, host.display.width)),
                             std::max(1, std::min<int>(leastH, host.display.height)));
    SDL_SetWindowSize(host.window, w, h);
    SdlSetLeastSize();
    // SDL places the window itself, not its frame, taking off the frame it
    // knows of: given the frame's place plus that, the frame goes where wanted.
    SDL_Point place = SdlFramePlace(w, h);
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(host.window, &top, &left, &bottom, &right);
    SDL_SetWindowPosition(host.window, place.x + left, place.y + top);
}

void SdlShowMode(const MachineDisplay& display) {
    host.display = display;
    if (host.window) SdlNoteWhereWindowIs();
    if (!host.frameKnown) SdlLearnFrame();
    int scale = SdlWholeScale(display.width, display.height);
    if (!host.window) {
        SdlOpenWindow(display.width * scale, display.height * scale);
        SdlSetLeastSize();
    } else if (!host.fullscreen) {
        SdlResizeWindow(display.width * scale, display.height * scale);
    } else {
        // Coming back from full screen later, the window takes the new mode's size.
        host.windowedWidth = display.width * scale;
        host.windowedHeight = display.height * scale;
    }
    SdlSetTitle(display);
    SdlSizePicture(display.width, display.height);
    SDL_RaiseWindow(host.window);
    host.shown = true;
    host.redrawNeeded = true;
    host.lastFrameMicros = 0;
    // The driver's position after a mode set is its own: the next movement
    // is given to it whatever the last one was.
    host.mouseX = host.mouseY = INT_MIN;
    SdlCatchSignals();
}

// The picture of the page for a mode the size the adapter shows.
void SdlFollowMode() {
    MachineDisplay display = MachineDisplayState();
    if (display.width != host.pictureWidth || display.height != host.pictureHeight) {
        host.display = display;
        SdlSizePicture(display.width, display.height);
    }
}

// Brings the page's picture at pixels (rows pitch pixels apart) up to date;
// returns what changed. Somewhere other than last time, it is converted whole.
MachineRect SdlUpdatePicture(uint32_t* pixels, size_t pitch) {
    bool whole = host.pictureStale || pixels != host.lastConversion;
    host.pictureStale = false;
    host.lastConversion = pixels;
    return MachineUpdateDisplay(pixels, pitch, whole);
}

// The changed rectangle into the texture, then the texture into the output;
// black bars only where the picture leaves some.
void SdlPresentWithRenderer(bool redraw) {
    MachineRect changed = SdlUpdatePicture(host.picture.data(), static_cast<size_t>(host.pictureWidth));
    if (changed.width == 0 && !redraw) return;
    if (changed.width > 0) {
        SDL_Rect area = {changed.x, changed.y, changed.width, changed.height};
        const uint32_t* first = host.picture.data() + static_cast<size_t>(changed.y) * host.pictureWidth + changed.x;
        SDL_UpdateTexture(host.texture, &area, first, host.pictureWidth * 4);
    }
    int winW, winH, outW, outH;
    SdlOutputScale(winW, winH, outW, outH);
    SDL_Rect rect = SdlPictureRect(outW, outH);
    // The whole output: a window resized while hidden sends no resize event,
    // and the renderer would keep drawing into its old size.
    SDL_RenderSetViewport(host.renderer, nullptr);
    if (rect.x > 0 || rect.y > 0 || rect.w < outW || rect.h < outH) {
        SDL_SetRenderDrawColor(host.renderer, 0, 0, 0, 255);
        SDL_RenderClear(host.renderer);
    }
    SDL_RenderCopy(host.renderer, host.texture, nullptr, &rect);
    SDL_RenderPresent(host.renderer);
}

// Into the window's own surface. At scale 1 in the surface's own pixel
// format the page is converted straight into it; at another whole scale the
// changed rectangle of the picture is scaled into it; only the changed part
// is shown. A new surface, a picture somewhere else in it, or a scale that
// is no whole number take the whole picture between its black bars.
void SdlPresentToSurface(bool redraw) {
    SDL_Surface* surface = SDL_GetWindowSurface(host.window);
    if (!surface) return;
    SDL_Rect rect = SdlPictureRect(surface->w, surface->h);
    bool fresh = surface != host.windowSurface || surface->w != host.windowSurfaceWidth ||
                 surface->h != host.windowSurfaceHeight || !SDL_RectEquals(&rect, &host.windowSurfaceRect);
    host.windowSurface = surface;
    host.windowSurfaceWidth = surface->w;
    host.windowSurfaceHeight = surface->h;
    host.windowSurfaceRect = rect;
    if (fresh && (rect.x > 0 || rect.y > 0 || rect.w < surface->w || rect.h < surface->h)) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    int scaleX = rect.w / host.pictureWidth, scaleY = rect.h / host.pictureHeight;
    bool wholeScale = scaleX >= 1 && scaleY >= 1 && rect.w == host.pictureWidth * scaleX &&
                      rect.h == host.pictureHeight * scaleY;
    SDL_Rect area = {0, 0, 0, 0};
    if (wholeScale && scaleX == 1 && scaleY == 1 && surface->format->format == SDL_PIXELFORMAT_RGB888) {
        if (fresh) host.pictureStale = true;  // whatever the surface held is not the page
        uint32_t* first = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                      static_cast<size_t>(rect.y) * surface->pitch) + rect.x;
        MachineRect changed = SdlUpdatePicture(first, static_cast<size_t>(surface->pitch) / 4);
        area = {rect.x + changed.x, rect.y + changed.y, changed.width, changed.height};
    } else {
        MachineRect changed = SdlUpdatePicture(host.picture.data(), static_cast<size_t>(host.pictureWidth));
        if (fresh || !wholeScale) {
            SDL_Rect target = rect;
            SDL_BlitScaled(host.pictureSurface, nullptr, surface, &target);
            redraw = true;
        } else if (changed.width > 0) {
            SDL_Rect source = {changed.x, changed.y, changed.width, changed.height};
            area = {rect.x + changed.x * scaleX, rect.y + changed.y * scaleY, changed.width * scaleX,
                    changed.height * scaleY};
            SDL_Rect target = area;
            SDL_BlitScaled(host.pictureSurface, &source, surface, &target);
        }
    }
    if (redraw || fresh) {
        SDL_UpdateWindowSurface(host.window);
    } else if (area.w > 0) {
        SDL_UpdateWindowSurfaceRects(host.window, &area, 1);
    }
}

// At most once a frame (frameMicros): what changed in the page is converted
// and shown; an unchanged page is only drawn again when the window lost its picture.
void SdlPresentIfDue(uint64_t now, uint64_t frameMicros) {
    if (now - host.lastFrameMicros < frameMicros) return;
    host.pictureBehind = false;
    if (!host.shown || !MachineDisplayState().graphics) return;
    host.lastFrameMicros = now;
    SdlFollowMode();
    if (host.renderer) {
        SdlPresentWithRenderer(host.redrawNeeded);
    } else {
        SdlPresentToSurface(host.redrawNeeded);
    }
    host.redrawNeeded = false;
}

// ---- Input ---------------------------------------------------------------------------

// Whether an event changed what the program only sees when it polls: the
// pointer, a key or button (after which the input gate closes), or only
// the keyboard buffer (text that came without a key of its own).
enum class SdlChange { NONE, MOVE, KEY_OR_BUTTON, TEXT };

// A position in the window (points) as a screen pixel of the mode, through
// the scale and the black bars. Outside the picture it lies beyond the
// screen's edges, and the driver clamps it to its ranges. Returns true when
// the pointer moved.
bool SdlMouseAt(int windowX, int windowY) {
    if (!host.shown) return false;
    int winW, winH, outW, outH;
    SdlOutputScale(winW, winH, outW, outH);
    SDL_Rect rect = SdlPictureRect(outW, outH);
    int64_t outX = static_cast<int64_t>(windowX) * outW / winW;
    int64_t outY = static_cast<int64_t>(windowY) * outH / winH;
    int64_t x = FloorDiv((outX - rect.x) * host.display.width, rect.w);
    int64_t y = FloorDiv((outY - rect.y) * host.display.height, rect.h);
    x = std::clamp<int64_t>(x, INT16_MIN, INT16_MAX);
    y = std::clamp<int64_t>(y, INT16_MIN, INT16_MAX);
    if (x == host.mouseX && y == host.mouseY) return false;
    host.mouseX = static_cast<int>(x);
    host.mouseY = static_cast<int>(y);
    MachineMouseMoveTo(host.mouseX, host.mouseY);
    return true;
}

uint16_t SdlButtonBit(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MOUSE_BUTTON_LEFT;
        case SDL_BUTTON_RIGHT: return MOUSE_BUTTON_RIGHT;
        case SDL_BUTTON_MIDDLE: return MOUSE_BUTTON_MIDDLE;
        default: return 0;
    }
}

// Returns true when the button state changed. The pointer is already where
// the button was pressed or let go: SdlTakeInput moves it there first.
bool SdlButton(const SDL_MouseButtonEvent& event) {
    uint16_t bit = SdlButtonBit(event.button);
    uint16_t buttons = event.state == SDL_PRESSED ? host.buttons | bit : host.buttons & ~bit;
    if (buttons == host.buttons) return false;
    host.buttons = buttons;
    MachineMouseButtons(buttons);
    return true;
}

void SdlToggleFullscreen() {
    if (!host.fullscreen) SDL_GetWindowSize(host.window, &host.windowedWidth, &host.windowedHeight);
    host.fullscreen = !host.fullscreen;
    // A window manager holds a full-screen window to its least size too.
    if (host.fullscreen) SdlSetLeastSize();
    SDL_SetWindowFullscreen(host.window, host.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Under an X server without a window manager the window never changes
    // size, yet SDL goes on taking it for the desktop's size after coming
    // back, and draws the picture for that: giving the window its size again
    // makes the two agree. With a window manager it is the size it gets anyway.
    if (!host.fullscreen) {
        SDL_SetWindowSize(host.window, host.windowedWidth, host.windowedHeight);
        SdlSetLeastSize();
    }
    host.redrawNeeded = true;
}

// Returns true when the key changed what port 60h shows.
bool SdlKeyDown(const SDL_KeyboardEvent& event) {
    SDL_Scancode scancode = event.keysym.scancode;
    bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (enter && (event.keysym.mod & KMOD_ALT)) {
        if (!event.repeat) SdlToggleFullscreen();
        host.swallowedKey = scancode;
        return false;
    }
    uint8_t code = SdlKeySetOneCode(scancode);
    // The host's own key repeat sends the make code again, as a PC keyboard's typematic does.
    if (code != 0) MachineKeyScan(code, true);
    uint8_t character = 0;
    switch (SdlKeyPressStroke(event.keysym, character)) {
        case SdlKeyStroke::AT_PRESS:
            MachineKeyStroke(character, code);
            host.textKey = scancode;
            host.textScan = code;
            host.textWanted = false;
            break;
        case SdlKeyStroke::FROM_TEXT:
            host.textKey = scancode;
            host.textScan = code;
            host.textWanted = true;
            break;
        case SdlKeyStroke::NONE:
            break;
    }
    return code != 0;
}

bool SdlKeyUp(const SDL_KeyboardEvent& event) {
    SDL_Scancode scancode = event.keysym.scancode;
    if (scancode == host.swallowedKey) {
        host.swallowedKey = SDL_SCANCODE_UNKNOWN;
        return false;
    }
    if (scancode == host.textKey) {
        // Text after this comes from no key of ours (an input method, a
        // remapped key): it carries scan code 0.
        host.textKey = SDL_SCANCODE_UNKNOWN;
        host.textScan = 0;
        host.textWanted = true;
    }
    uint8_t code = SdlKeySetOneCode(scancode);
    if (code == 0) return false;
    MachineKeyScan(code, false);
    return true;
}

// Returns true when the text put keystrokes into the buffer.
bool SdlText(const SDL_TextInputEvent& event) {
    if (!host.textWanted) return false;
    uint8_t codes[TEXT_CODES_MAX];
    size_t count = SdlTextToCp437(event.text, codes, TEXT_CODES_MAX);
    for (size_t i = 0; i < count; i++) MachineKeyStroke(codes[i], host.textScan);
    return count > 0;
}

bool SdlWindowLostItsPicture(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: return true;
        default: return false;
    }
}

// Returns true when it let go of a button.
bool SdlWindowEvent(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_CLOSE) SdlEndProgram();
    if (SdlWindowLostItsPicture(event)) {
        host.redrawNeeded = true;
        host.lastFrameMicros = 0;
    }
    // A button held while the desktop took the focus away would never come
    // up for the program: let go of it.
    if (event.event != SDL_WINDOWEVENT_FOCUS_LOST || host.buttons == 0) return false;
    host.buttons = 0;
    MachineMouseButtons(0);
    return true;
}

// One event into the devices.
SdlChange SdlHandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: SdlEndProgram();
        case SDL_WINDOWEVENT: return SdlWindowEvent(event.window) ? SdlChange::KEY_OR_BUTTON : SdlChange::NONE;
        case SDL_KEYDOWN: return SdlKeyDown(event.key) ? SdlChange::KEY_OR_BUTTON : SdlChange::NONE;
        case SDL_KEYUP: return SdlKeyUp(event.key) ? SdlChange::KEY_OR_BUTTON : SdlChange::NONE;
        case SDL_TEXTINPUT: return SdlText(event.text) ? SdlChange::TEXT : SdlChange::NONE;
        case SDL_MOUSEMOTION:
            if (host.warpPending && event.motion.x == host.warpX && event.motion.y == host.warpY) {
                host.warpPending = false;
                return SdlChange::NONE;
            }
            host.warpPending = false;
            return SdlMouseAt(event.motion.x, event.motion.y) ? SdlChange::MOVE : SdlChange::NONE;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return SdlButton(event.button) ? SdlChange::KEY_OR_BUTTON : SdlChange::NONE;
        default: return SdlChange::NONE;
    }
}

// Events the gate holds back: those of keys and buttons, and the window's
// loss of the focus, which lets go of the buttons.
bool SdlEventWaitsForTheGate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return true;
        case SDL_WINDOWEVENT: return event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
        default: return false;
    }
}

// Behind held-back events the window still answers: a close ends the
// program (whatever came before it no longer matters), and a window that
// lost its picture gets it back. Both are looked at, not taken: they come
// again in their turn, where they change nothing more.
void SdlLookBehindTheGate() {
    SDL_Event events[16];
    int count = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_QUIT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; i++) {
        if (events[i].type == SDL_QUIT) SdlEndProgram();
        if (events[i].type != SDL_WINDOWEVENT) continue;
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE) SdlEndProgram();
        if (SdlWindowLostItsPicture(events[i].window)) host.redrawNeeded = true;
    }
}

// Events of keys, which PacingKeysWelcome keeps from entering at a read of the keyboard buffer.
bool SdlEventIsKey(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
}

// Takes the waiting events into the devices in their order, up to a key or
// button event the gate holds back (see PacingGateOpen), or up to a key
// when keys are not welcome at this read; the pointer's movements before it
// go through at once. The text a key press produces follows its press at
// once, so the keystroke is in the buffer by the time the program sees the
// make code. Returns true when what the program reads changed.
//
// The desktop's events are pumped in even while the gate holds them back:
// a key's text is looked up in the keyboard map as it stands when its event
// is pumped, and a map that changes meanwhile (a layout switch, a tool that
// types through a spare key) would otherwise turn a held-back key into the
// wrong character or none.
bool SdlTakeInput(bool keysWelcome) {
    SDL_PumpEvents();
    bool open = PacingGateOpen(host.pacing);
    bool changed = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if ((!open && SdlEventWaitsForTheGate(event)) || (!keysWelcome && SdlEventIsKey(event))) {
            SdlLookBehindTheGate();
            break;
        }
        // A button where the pointer is not yet: the pointer goes there
        // first, and the button waits behind that move.
        if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
            SdlMouseAt(event.button.x, event.button.y)) {
            changed = true;
            PacingCloseGate(host.pacing);
            open = false;
            continue;
        }
        SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        const SdlChange change = SdlHandleEvent(event);
        if (change == SdlChange::NONE) continue;
        changed = true;
        if (change == SdlChange::TEXT) continue;
        while (change == SdlChange::KEY_OR_BUTTON &&
               SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
               event.type == SDL_TEXTINPUT) {
            SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
            SdlText(event.text);
        }
        PacingCloseGate(host.pacing);
        open = false;
    }
    return changed;
}

// ---- Pacing ----------------------------------------------------------------------------

// Holds the settled program until something is new for it: input that
// changes what it reads, or a tick of the DOS clock when it read the clock
// since the last change (a held key or button repeats by it). Meanwhile
// what it drew last is presented when its frame is due, and the window
// answers the desktop. The program has seen every change by now, so the
// gate stands open.
void SdlWaitForSomethingNew() {
    const bool watchesClock = PacingWatchesClock(host.pacing);
    const uint64_t tickAt = ClockMicros() + ClockMicrosToNextTick();
    PacingOpenGate(host.pacing);
    for (;;) {
        if (quitRequested) SdlEndProgram();
        uint64_t now = NowMicros();
        const bool pictureDue = host.pictureBehind || host.redrawNeeded;
        if (pictureDue) SdlPresentIfDue(now, FRAME_MICROS);
        uint64_t wait = WAIT_SLICE_MICROS;
        if (host.pictureBehind || host.redrawNeeded) {
            wait = std::min(wait, FRAME_MICROS - std::min(FRAME_MICROS, now - host.lastFrameMicros));
        }
        if (watchesClock) {
            const uint64_t clock = ClockMicros();
            if (clock >= tickAt) break;
            wait = std::min(wait, tickAt - clock);
        }
        const int waitMs = static_cast<int>((wait + 999) / 1000);
        const bool ready = SDL_WaitEventTimeout(nullptr, waitMs) == 1;
        host.lastPumpMicros = NowMicros();
        if (ready && SdlTakeInput(true)) break;
    }
    PacingNoteChange(host.pacing);
}

}  // namespace

// ---- Host services ---------------------------------------------------------------------

void HostStart() {
    static const bool started = SdlStart();
    (void)started;
}

void HostService(HostRead read) {
    HostStart();
    if (host.servicing) return;
    host.servicing = true;  // until it returns, the devices' calls back into it return at once
    if (quitRequested) SdlEndProgram();
    // The program ran since its last read, and may have drawn.
    host.pictureBehind = true;
    PacingCountRead(host.pacing, read);
    if (PacingSettled(host.pacing, read)) {
        SdlWaitForSomethingNew();
    } else if (NowMicros() - host.lastPumpMicros >= PUMP_MICROS) {
        const uint64_t now = NowMicros();
        host.lastPumpMicros = now;
        if (SdlTakeInput(PacingKeysWelcome(host.pacing, read))) PacingNoteChange(host.pacing);
        SdlPresentIfDue(now, FRAME_MICROS);
    }
    host.servicing = false;
}

void HostDisplayModeChanged() {
    HostStart();
    MachineDisplay display = MachineDisplayState();
    PacingNoteChange(host.pacing);
    if (display.graphics && display.width > 0 && display.height > 0) {
        SdlShowMode(display);
        return;
    }
    SdlCloseWindow();
}

// The program moved the driver's position: the host pointer goes there too,
// to the middle of that screen pixel, but only while it is over the window,
// so a program never pulls the pointer away from another application.
void HostMouseWarped(int x, int y) {
    HostStart();
    host.mouseX = x;
    host.mouseY = y;
    if (!host.shown || SDL_GetMouseFocus() != host.window) return;
    int winW, winH, outW, outH;
    SdlOutputScale(winW, winH, outW, outH);
    SDL_Rect rect = SdlPictureRect(outW, outH);
    int64_t outX = rect.x + (2 * static_cast<int64_t>(x) + 1) * rect.w / (2 * host.display.width);
    int64_t outY = rect.y + (2 * static_cast<int64_t>(y) + 1) * rect.h / (2 * host.display.height);
    host.warpX = static_cast<int>(std::clamp<int64_t>(outX * winW / std::max(outW, 1), 0, winW - 1));
    host.warpY = static_cast<int>(std::clamp<int64_t>(outY * winH / std::max(outH, 1), 0, winH - 1));
    host.warpPending = true;
    SDL_WarpMouseInWindow(host.window, host.warpX, host.warpY);
}

void HostSdlPresentFrame() {
    HostStart();
    host.lastFrameMicros = 0;
    SdlPresentIfDue(NowMicros(), 0);
}
