// The SDL window host's service routine: the input gate, which lets the
// program see one change of keys or buttons at a time, and the pacing, which
// holds a program that has seen everything until something is new for it.
//
// Everything happens on the main thread, inside HostService, which the
// devices call whenever the program reads an input. The program polls: it
// never waits, so the host takes input at most once a millisecond and
// presents at most 60 times a second; once the program has seen everything
// and only goes round its loop, the host holds it in its next read until
// there is something new for it: input, a tick of the clock it watches, or
// a frame to show of what it drew. A pass runs because something happened.
//
// Builds on: host_sdl_events.h (one event into the devices), host_sdl_window.h
// (presenting, the window for a new mode, the end), host_sdl_record.h (the
// recording's count of passes and its clock), pacing.h (the rules of the
// gate and the pacing, shared with the browser host), host.h, machine.h,
// SDL2. State: none of its own (the gate's and the pacing's counts are kept
// in SdlState.pacing).
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/host.h"
#include "platform/host_sdl_events.h"
#include "platform/host_sdl_record.h"
#include "platform/host_sdl_window.h"
#include "platform/machine.h"
#include "platform/pacing.h"

namespace {

constexpr uint64_t PUMP_MICROS = 1000;    // input is taken at most once a millisecond
constexpr uint64_t FRAME_MICROS = 16667;  // the page is presented at most 60 times a second
// A signal does not end a wait for events (the wait goes on after it), so a
// long wait is cut into pieces this long, after each of which Ctrl+C is seen.
constexpr uint64_t WAIT_SLICE_MICROS = 100000;

// ---- The input gate ------------------------------------------------------------------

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
        if (SdlWindowLostItsPicture(events[i].window)) SdlState.redrawNeeded = true;
    }
}

// Events of keys, which PacingKeysWelcome keeps from entering at a read of the keyboard buffer.
bool SdlEventIsKey(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
}

// Events that change what the program reads, or (F12) what a recording
// writes: while the host records, they are taken only where a pass starts.
bool SdlEventReachesTheProgram(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return true;
        case SDL_WINDOWEVENT: return event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
        default: return false;
    }
}

// Takes the waiting events into the devices in their order, up to a key or
// button event the gate holds back (see PacingGateOpen), up to a key when
// keys are not welcome at this read, or, when no input is (a recording
// between pass starts), up to the first event that would reach the program;
// the pointer's movements before a held-back event go through at once.
// SdlState.inputWaiting then says that such an event waits. The text a key
// press produces follows its press at once, so the keystroke is in the
// buffer by the time the program sees the make code. Returns true when what
// the program reads changed.
//
// The desktop's events are pumped in even while the gate holds them back:
// a key's text is looked up in the keyboard map as it stands when its event
// is pumped, and a map that changes meanwhile (a layout switch, a tool that
// types through a spare key) would otherwise turn a held-back key into the
// wrong character or none.
bool SdlTakeInput(bool keysWelcome, bool inputWelcome) {
    SDL_PumpEvents();
    bool open = PacingGateOpen(SdlState.pacing);
    bool changed = false;
    SdlState.inputWaiting = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if ((!open && SdlEventWaitsForTheGate(event)) || (!keysWelcome && SdlEventIsKey(event)) ||
            (!inputWelcome && SdlEventReachesTheProgram(event))) {
            SdlState.inputWaiting = SdlEventReachesTheProgram(event);
            SdlLookBehindTheGate();
            break;
        }
        // A button where the pointer is not yet: the pointer goes there
        // first, and the button waits behind that move.
        if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
            SdlMouseAt(event.button.x, event.button.y)) {
            changed = true;
            PacingCloseGate(SdlState.pacing);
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
        PacingCloseGate(SdlState.pacing);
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
// gate stands open. While the host records, the clock the program reads is
// the hand-moved one, held at the desktop's time of day: the tick waited for
// is the desktop's, and input that may not be taken here (inputWelcome
// false: no pass starts at this read) ends the wait untaken, so that the
// program runs on to where it may.
void SdlWaitForSomethingNew(bool inputWelcome) {
    const bool watchesClock = PacingWatchesClock(SdlState.pacing);
    const bool recording = SdlRecording();
    const uint64_t tickAt = recording ? SdlNowMicros() + SdlRecordMicrosToNextTick()
                                      : ClockMicros() + ClockMicrosToNextTick();
    PacingOpenGate(SdlState.pacing);
    for (;;) {
        if (SdlQuitRequested) SdlEndProgram();
        uint64_t now = SdlNowMicros();
        const bool pictureDue = SdlState.pictureBehind || SdlState.redrawNeeded;
        if (pictureDue) SdlPresentIfDue(now, FRAME_MICROS);
        uint64_t wait = WAIT_SLICE_MICROS;
        if (SdlState.pictureBehind || SdlState.redrawNeeded) {
            wait = std::min(wait, FRAME_MICROS - std::min(FRAME_MICROS, now - SdlState.lastFrameMicros));
        }
        if (watchesClock) {
            const uint64_t clock = recording ? SdlNowMicros() : ClockMicros();
            if (clock >= tickAt) break;
            wait = std::min(wait, tickAt - clock);
        }
        const int waitMs = static_cast<int>((wait + 999) / 1000);
        const bool ready = SDL_WaitEventTimeout(nullptr, waitMs) == 1;
        SdlState.lastPumpMicros = SdlNowMicros();
        if (ready && (SdlTakeInput(true, inputWelcome) || (recording && SdlState.inputWaiting))) break;
    }
    PacingNoteChange(SdlState.pacing);
}

}  // namespace

// ---- Host services ---------------------------------------------------------------------

void HostService(HostRead read) {
    HostStart();
    if (SdlState.servicing) return;
    SdlState.servicing = true;  // until it returns, the devices' calls back into it return at once
    // While recording, input reaches the devices only where a pass starts,
    // and then at once when it waits (host_sdl_record.h).
    const bool recording = SdlRecording();
    const bool passStart = SdlRecordRead();
    const bool inputWelcome = !recording || passStart;
    if (SdlQuitRequested) SdlEndProgram();
    // The program ran since its last read, and may have drawn.
    SdlState.pictureBehind = true;
    PacingCountRead(SdlState.pacing, read);
    if (PacingSettled(SdlState.pacing, read) && !(recording && SdlState.inputWaiting)) {
        SdlWaitForSomethingNew(inputWelcome);
    } else if (SdlNowMicros() - SdlState.lastPumpMicros >= PUMP_MICROS || (passStart && SdlState.inputWaiting)) {
        const uint64_t now = SdlNowMicros();
        SdlState.lastPumpMicros = now;
        if (SdlTakeInput(PacingKeysWelcome(SdlState.pacing, read), inputWelcome)) PacingNoteChange(SdlState.pacing);
        SdlPresentIfDue(now, FRAME_MICROS);
    }
    // A new time of day is a change for the program as input is.
    if (passStart && SdlRecordPassStart()) PacingNoteChange(SdlState.pacing);
    SdlRecordFlush();
    SdlState.servicing = false;
}

void HostDisplayModeChanged() {
    HostStart();
    MachineDisplay display = MachineDisplayState();
    PacingNoteChange(SdlState.pacing);
    if (display.graphics && display.width > 0 && display.height > 0) {
        SdlShowMode(display);
        return;
    }
    SdlCloseWindow();
}
