// What the emulated devices ask of the host that shows the machine.
//
// Exactly one host is linked into a program: the headless host (tests and
// scripted runs) or the SDL window host (real use). The devices call these
// from the main thread; nothing here runs at interrupt time.
//
// Builds on: machine.h.
#pragma once

#include <cstdint>

// The program starts (PlatformStart), or reads its first input without having
// said so: the host sets itself up, once (the window host connects to the display).
void HostStart();
// The program reads an input (port 60h, the keyboard buffer, the retrace
// bit, the clock, the mouse position). The host takes pending input into
// the devices (at most about once a millisecond), presents the displayed
// page (at most about 60 times a second), and when the program spins on
// reads with nothing happening waits briefly instead of burning the core.
void HostService();
// A graphics mode or the text screen was just set (MachineDisplayState tells which).
void HostDisplayModeChanged();
// The program moved the mouse position itself (service 04h): a host with a
// real pointer moves it there too.
void HostMouseWarped(int x, int y);
