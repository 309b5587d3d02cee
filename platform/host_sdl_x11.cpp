// The SDL window host under an X window manager: what SDL leaves undone or
// does wrongly there, done through Xlib on SDL's own connection.
//
// - The title: SDL converts it through the C library's locale, which a
//   program that never sets one has as plain ASCII, so the window manager
//   got UTF-8 bytes labelled Latin-1 and no UTF-8 name at all. The host
//   writes both names itself: _NET_WM_NAME in UTF-8, WM_NAME in Latin-1.
// - The frame: the window manager's frame is only known once a window has
//   one, yet the first window's scale depends on it. A window not yet shown
//   may ask the window manager what frame it would get
//   (_NET_REQUEST_FRAME_EXTENTS); the host asks, and waits a bounded time.
// - The window destroyed by someone else: Xlib's default answer to the
//   requests SDL still makes for it is a raw error message and exit status 1.
//   The host notes the loss instead (from the window's DestroyNotify, or
//   from the first error naming it), asks for the program's end as a signal
//   does, and lets every error go by until the host has destroyed its side
//   of the window, and after that every error naming it; errors about
//   anything else still go to Xlib's own handler.
//
// Everything runs on the main thread: the error handler inside Xlib calls,
// the event filter inside SDL's pumping of events.
//
// Builds on: host_sdl.h, SDL2, Xlib. State: SDL's connection, the window
// watched, and the one lost to someone else.
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/host_sdl.h"

// ---- State ---------------------------------------------------------------------------

namespace {

// A window manager that says it answers frame requests gets this long to do it.
constexpr int FRAME_WAIT_MS = 250;
constexpr int FRAME_POLL_MS = 2;

struct SdlX {
    bool started;
    Display* display;   // SDL's connection, once a window showed it
    Window window;      // the host's window, while it exists
    Window lostWindow;  // the window destroyed from outside, for good
    volatile std::sig_atomic_t* endRequested;
    XErrorHandler xlibHandler;
};

SdlX x11 = {};

// ---- Helpers -------------------------------------------------------------------------

// SDL's connection and the X window of an SDL window, when it is on X.
bool SdlXWindowOf(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr && xwindow != 0;
}

void SdlXNoteLoss() {
    x11.lostWindow = x11.window;
    if (x11.endRequested) *x11.endRequested = 1;
}

// Errors naming the window mean it is gone (BadWindow, or BadDrawable from a
// picture put into it). Once it is gone, the requests SDL still makes (its
// input selection, its picture, an OpenGL drawable, its destruction, and
// the wake-up messages SDL sends it over a second connection, whose errors
// only come in as SDL disconnects) all fail, and all those errors are expected.
int SdlXOnError(Display* display, XErrorEvent* error) {
    if (x11.window != 0 && x11.lostWindow != x11.window && error->resourceid == x11.window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        SdlXNoteLoss();
    }
    if (x11.lostWindow != 0 && (x11.window == x11.lostWindow || error->resourceid == x11.lostWindow)) return 0;
    return x11.xlibHandler ? x11.xlibHandler(display, error) : 0;
}

// Sees the X events SDL takes in, and keeps them out of SDL's queue: only
// the window's own destruction matters here.
int SdlXFilterEvent(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    const SDL_SysWMmsg* message = event->syswm.msg;
    if (message && message->subsystem == SDL_SYSWM_X11 && x11.window != 0) {
        const XEvent& xevent = message->msg.x11.event;
        if (xevent.type == DestroyNotify && xevent.xdestroywindow.window == x11.window) SdlXNoteLoss();
    }
    return 0;
}

// UTF-8 as Latin-1 (ISO 8859-1), WM_NAME's own character set: the dashes
// become a hyphen, other characters beyond it a question mark.
std::string SdlXLatin1(const char* utf8) {
    std::string latin1;
    for (size_t i = 0; utf8[i] != 0;) {
        uint32_t code = SdlNextCodePoint(utf8, i);
        if (code == 0x2013 || code == 0x2014) {
            latin1 += '-';
        } else {
            latin1 += code <= 0xFF ? static_cast<char>(code) : '?';
        }
    }
    return latin1;
}

void SdlXSetText(Display* display, Window window, Atom property, Atom type, const std::string& text) {
    XChangeProperty(display, window, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

// Whether the window manager running says it answers frame requests.
bool SdlXAnswersFrameRequests(Display* display) {
    Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &after, &data) != Success || !data) {
        return false;
    }
    bool found = false;
    if (format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; i++) found = atoms[i] == request;
    }
    XFree(data);
    return found;
}

// The window's _NET_FRAME_EXTENTS (left, right, top, bottom), once it has them.
bool SdlXReadFrame(Display* display, Window window, long extents[4]) {
    Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success || !data) {
        return false;
    }
    bool found = format == 32 && count == 4;
    if (found) std::memcpy(extents, data, 4 * sizeof(long));
    XFree(data);
    return found;
}

}  // namespace

// ---- Operations ----------------------------------------------------------------------

void SdlXTakeErrors() {
    if (x11.xlibHandler) return;
    // Before SDL connects: SDL's own handler, put in place as it connects,
    // hands every error on to the one it found, and puts that one back as
    // it disconnects, when the last errors of a lost window may still come.
    x11.xlibHandler = XSetErrorHandler(SdlXOnError);
}

void SdlXStart(volatile std::sig_atomic_t* endRequested) {
    if (x11.started) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    x11.started = true;
    x11.endRequested = endRequested;
    // Now, while SDL's queue is empty: setting a filter empties it.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_SetEventFilter(SdlXFilterEvent, nullptr);
}

void SdlXWatchWindow(SDL_Window* window) {
    Display* display;
    Window xwindow;
    if (!SdlXWindowOf(window, display, xwindow)) return;
    x11.display = display;
    x11.window = xwindow;
}

void SdlXWindowClosing() {
    if (x11.window == 0) return;
    // Errors of requests already made come in: a loss not yet noticed is now.
    XSync(x11.display, False);
    if (x11.lostWindow != x11.window) return;
    // SDL hides a window before it destroys it, and may wait for the server
    // to say it is unmapped, which of a window that is gone it never says
    // again: the word is put in front of it. Left unread, it later names a
    // window SDL no longer has, and goes by.
    XEvent event = {};
    event.xunmap.type = UnmapNotify;
    event.xunmap.send_event = True;
    event.xunmap.display = x11.display;
    event.xunmap.event = x11.window;
    event.xunmap.window = x11.window;
    XPutBackEvent(x11.display, &event);
}

void SdlXWindowClosed() { x11.window = 0; }

bool SdlXSetTitle(SDL_Window* window, const char* utf8) {
    Display* display;
    Window xwindow;
    if (!SdlXWindowOf(window, display, xwindow)) return false;
    Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    const std::string name = utf8, latin1 = SdlXLatin1(utf8);
    SdlXSetText(display, xwindow, XInternAtom(display, "_NET_WM_NAME", False), utf8String, name);
    SdlXSetText(display, xwindow, XInternAtom(display, "_NET_WM_ICON_NAME", False), utf8String, name);
    SdlXSetText(display, xwindow, XA_WM_NAME, XA_STRING, latin1);
    SdlXSetText(display, xwindow, XA_WM_ICON_NAME, XA_STRING, latin1);
    XFlush(display);
    return true;
}

bool SdlXFrameEstimate(SDL_Window* window, int& top, int& left, int& bottom, int& right) {
    Display* display;
    Window xwindow;
    if (!SdlXWindowOf(window, display, xwindow) || !SdlXAnswersFrameRequests(display)) return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    long extents[4];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FRAME_WAIT_MS);
    while (!SdlXReadFrame(display, xwindow, extents)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(FRAME_POLL_MS));
    }
    left = static_cast<int>(extents[0]);
    right = static_cast<int>(extents[1]);
    top = static_cast<int>(extents[2]);
    bottom = static_cast<int>(extents[3]);
    return true;
}
