// The SDL window host's recording: what the person gives the program,
// written as a headless script that the headless host replays exactly
// (vesademo --record FILE).
//
// A replay gives the same screens only if the program sees every input at
// the same point of its run and reads the same clock there. So, while it
// records, the window host runs the machine the way the headless host runs
// a script: input reaches the devices only where a pass starts as the
// headless host counts them (a read of port 60h, or HEADLESS_POLLS_PER_PASS
// reads without one, as in the drag loop), the clock is the hand-moved one,
// moved HEADLESS_POLL_MICROS at every read, and the DOS time of day is held
// at the desktop's own time, taken again at every pass start. The script
// says exactly that: "clock manual 0" and "time ..." at its top, then every
// change of input, and of the time of day, after "wait N" passes. Nothing is
// judged by the host's time, so however busy the machine, the replay agrees.
//
//   HostService --> SdlRecordRead (count the read, move the clock: a pass starts?)
//               --> at a pass start: input into the devices --> SdlRecordMove / Buttons / KeyScan / Keystroke
//                                    SdlRecordPassStart (the time of day)
//               --> SdlRecordFlush (every line on disk as it comes)
//   SdlEndProgram --> SdlRecordEnd ("wait N", "quit")
//
// Builds on: machine.h, headless.h (the script's counts). Calls nothing of
// the host's other files. State: the recording, in this file.
#pragma once

#include <cstdint>
#include <string>

// Opens the recording (once): 0, or the error number of a file that cannot be made.
int SdlRecordOpen(const char* path);
// A comment line ("# text") at the recording's top; control bytes show as \xNN.
void SdlRecordComment(const char* text);
// A recording is being written.
bool SdlRecording();

// Each of the program's reads that the host serves, before anything else:
// counts it as the replay will, moves the clock, and says whether a pass
// starts here, where input may reach the devices. At the first read the
// clock becomes the hand-moved one and the time of day is held.
bool SdlRecordRead();
// At a pass start, after the input: the time of day is held at the desktop's
// time now; true when that changed what the program reads.
bool SdlRecordPassStart();
// Host time until the held time of day is next due to change.
uint64_t SdlRecordMicrosToNextTick();

// What the host gives the devices, as it gives it.
void SdlRecordMove(int x, int y);
void SdlRecordButtons(uint16_t before, uint16_t after);
void SdlRecordKeyScan(uint8_t make, bool down);
void SdlRecordKeystroke(uint8_t character, uint8_t scan);
// The host wrote the displayed page to this file: the replay writes it too.
void SdlRecordScreenshot(const std::string& file);

// After each service: what was written goes to the disk.
void SdlRecordFlush();
// The host ends the program (the window closed, Ctrl+C): the replay ends it at the same pass.
void SdlRecordEnd();
