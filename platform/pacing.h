// How an interactive host paces a program that polls: when the program has
// taken in what changed and only goes round its loop (so the host may hold
// it in its read until something is new for it), when the next key or
// button may go in (the input gate), and at which reads keys are welcome.
// The window host and the browser host keep one record each.
//
// The rules count the program's own reads (port 60h, interrupt points,
// reads in a row), never time: a busy machine only makes them later.
//
// Builds on: host.h (the kinds of read), machine.h (the read counts).
// State: the caller's HostPacing.
#pragma once

#include <cstdint>

#include "platform/host.h"

struct HostPacing {
    // The program's reads since the last change of what it can see (input
    // taken, a tick of the clock it watched, a new mode), by kind; and the
    // kind of its last read with how many of that kind came in a row.
    uint32_t readsSinceChange[static_cast<int>(HostRead::RETRACE) + 1];
    HostRead runKind;
    uint32_t runLength;
    // Key and button events after a change wait for the program to see it:
    // the port reads and interrupt points counted when it came.
    bool gateClosed;
    uint32_t gatePortReads;
    uint32_t gateInterruptPoints;
};

// What the program can see changed: it needs its passes again to take it in.
void PacingNoteChange(HostPacing& pacing);
// The program reads this input (call at each service of a read).
void PacingCountRead(HostPacing& pacing, HostRead read);
// Whether the program, now reading this, has taken in the last change and
// only goes round its loop: its main loop by its passes; a loop that reads
// one kind of input alone by that run. A wait for the retrace ends within a
// frame by itself, and is never settled.
bool PacingSettled(const HostPacing& pacing, HostRead read);
// Whether the program read the DOS clock since the last change (a held key
// or button repeats by it): a host holding it wakes it at the next tick.
bool PacingWatchesClock(const HostPacing& pacing);
// The main loop reads the keyboard buffer right after port 60h, and a key
// read takes the key away: a key that came in between would be taken before
// its make code was seen, and lost. So keys enter only at other reads, or at
// a buffer read once the program reads the buffer alone long enough (a wait
// for a key; a pass reads it at most ten times).
bool PacingKeysWelcome(const HostPacing& pacing, HostRead read);
// After a key or button change the next key or button waits until the
// program has had its look at it, however long its passes take: until port
// 60h has been read twice since (the first read may be the one whose
// service brought the change; the whole pass up to the second saw it, the
// mouse words included), or, for a loop that watches only the mouse words,
// until it has passed enough interrupt points. A press and its release that
// arrive together (a quick tap, a tool's click) so show one after the
// other, each to at least one pass. A move of the pointer is such a change
// too: the program reads the position before the buttons, and a press taken
// in the same service as the move that led to it (a move and a click that
// arrive together, or a busy program that serviced neither) would otherwise
// be seen at the old position, on whatever lay there.
bool PacingGateOpen(HostPacing& pacing);
void PacingCloseGate(HostPacing& pacing);
// A settled program has seen every change: the gate stands open.
void PacingOpenGate(HostPacing& pacing);
