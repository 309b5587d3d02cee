// The SDL window host under an X window manager: what SDL leaves undone or
// does wrongly there, done through Xlib on SDL's own connection.
//
// - The title: SDL converts it through the C library's locale, which a
//   program that never sets one has as plain ASCII, so the window manager
//   got UTF-8 bytes labelled Latin-1 and no UTF-8 name at all. The host
//   writes both names itself: _NET_WM_NAME in UTF-8, WM_NAME in Latin-1.
//
// Builds on: host_sdl.h, SDL2, Xlib. State: none.
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

#include "platform/host_sdl.h"

// ---- Helpers -------------------------------------------------------------------------

namespace {

// SDL's connection and the X window of an SDL window, when it is on X.
bool SdlXWindowOf(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr && xwindow != 0;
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

}  // namespace

// ---- Operations ----------------------------------------------------------------------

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
