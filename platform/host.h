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
// Which input the program is reading when it calls the host.
enum class HostRead {
    KEYBOARD_PORT,  // port 60h: the toolkit's main loop reads it once a pass
    KEY_BUFFER,     // the BIOS type-ahead buffer (INT 16h)
    MOUSE,          // the mouse words or the driver's position (the handler's interrupt points)
    CLOCK,          // the DOS time of day
    RETRACE,        // the VGA input status port
};
// The program reads an input. The host takes pending input into the devices
// (at most about once a millisecond), presents the displayed page (at most
// about 60 times a second), and when the program spins on its reads with
// nothing new to see, waits for input or for the next thing due instead of
// burning the core.
void HostService(HostRead read);
// A graphics mode or the text screen was just set (MachineDisplayState tells which).
void HostDisplayModeChanged();
// The program moved the mouse position itself (service 04h): a host with a
// real pointer moves it there too.
void HostMouseWarped(int x, int y);
// The program asks for its input to be recorded (PlatformRecordInput):
// 0, or the error number that says why not. A host that cannot record
// answers ENOTSUP.
int HostRecordInput(const char* path);
// A comment line for the top of the recording (PlatformRecordComment).
void HostRecordComment(const char* text);
