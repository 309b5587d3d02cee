// The demonstration's command line.
//
//   vesademo [--depth N] [--resolution N] [--record FILE] [--help]
//
// --depth sets the bits per pixel asked of the mode search (8, 15, 16, 24
// or 32; 32 without it); --resolution answers the menu with choice N (1 to
// 5), so the menu is not shown; --record writes the person's input to FILE
// as a headless script (the window host only). Without options the program
// runs as it always has: the menu, then 32 bits per pixel. "--depth=N" is
// the same as "--depth N"; the last of a repeated option counts.
//
// Builds on: program (the depth and resolution numbers, the quoting of an
// argument, the colours for the mode), kernel (the colour value). State:
// none; the parsed options are the caller's.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/kernel.h"

struct DemoOptions {
    int16_t depth = 32;    // bits per pixel asked of the mode search
    int resolution = 0;    // the menu's choice, 1 to 5; 0: the menu asks
    std::string record;    // --record: the file the input is recorded to; empty: none
    bool help = false;     // --help: print DemoUsage and end
};

// The program's exit status for a bad option or value (as for any usage error).
inline constexpr int DEMO_EXIT_BAD_OPTION = 2;

// The options the program runs with: the start-up reads the resolution,
// the graphics start-up the depth. Defaults until DemoRun parses a command line.
extern DemoOptions DemoCommandLine;

// The --help text for a program of this name, ending in a newline.
std::string DemoUsage(const std::string& program);
// Parses the arguments after the program's name. False for a bad option
// or value, with one line (without newline) in error saying what is wrong.
bool DemoParseOptions(int count, const char* const* arguments, DemoOptions& options, std::string& error);
// The comments a recording starts with: the command line as typed (each
// argument quoted for a shell where it needs it), and, once the menu has
// been answered, that choice and the command that replays the recording.
std::string DemoCommandLineComment(int count, const char* const* arguments);
std::string DemoMenuChoiceComment(int choice);
std::string DemoReplayComment(const DemoOptions& options, int choice);

// ---- The demonstration in every pixel format -----------------------------------------------
// The program's colours are the standard ones (program/program.h), which
// the graphics start-up fits to the mode it set (ProgramFitColoursToMode).

// The colour value of the mode for an 8-bit-per-component colour (ProgramColourForMode).
ColourValue DemoColourForMode(uint32_t rgb);
