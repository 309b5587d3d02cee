// What every program on the toolkit starts with, whatever it does: the
// numbers of its command line (the mode's depth, the choice of the five
// screen sizes), an argument quoted for an error line, the standard settings
// (object tables, title bar, colours), and the graphics start-up that sets
// the mode and fits those colours to it. The program keeps its own texts
// (usage, messages, its name in them); the pieces here are the ones that are
// the same in each.
//
// Builds on: kernel (the mode's pixel format and conversions), core (the
// object tables, the title bar and colour globals, the form trackers), svga
// (the mode set), xms, pointer and gfx (the outline loops) for the graphics
// start-up, platform (the colour table's ports). State: none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/kernel.h"

// ---- The command line ----------------------------------------------------------------------

// A depth the mode search takes: 8, 15, 16, 24 or 32 bits per pixel. False,
// and depth as it was, for anything else.
bool ProgramParseDepth(std::string_view text, int16_t& depth);

// The screen sizes a program offers, as choices 1 to PROGRAM_RESOLUTION_CHOICES:
// 1) 320x240  2) 640x480  3) 800x600  4) 1024x768  5) 1280x1024.
inline constexpr int PROGRAM_RESOLUTION_CHOICES = 5;
// A choice of a screen size, 1 to PROGRAM_RESOLUTION_CHOICES. False, and
// choice as it was, for anything else.
bool ProgramParseResolution(std::string_view text, int& choice);

// The options every program on the toolkit takes, as "--name value" or
// "--name=value": --depth N, --resolution N and --record FILE.
enum class ProgramOption {
    TAKEN,     // one of them, its value stored; i is on its last argument
    NOT_OURS,  // another argument, for the program itself; nothing changed
    REFUSED,   // one of them with a missing or bad value: error says so in one line
};
ProgramOption ProgramTakeOption(int count, const char* const* arguments, int& i, int16_t& depth, int& resolution,
                                std::string& record, std::string& error);

// An argument as an error line quotes it: in single quotes, control bytes as
// \xNN, so that the message stays one line whatever was typed.
std::string ProgramQuoted(std::string_view text);
// An argument as a shell takes it back: as it is when it holds only
// characters no shell treats specially, otherwise in single quotes.
std::string ProgramShellWord(std::string_view text);
// The first comment of a recording: "command line:" and the arguments as a
// shell takes them back.
std::string ProgramCommandLineComment(int count, const char* const* arguments);

// ---- The screen ----------------------------------------------------------------------------

// ScreenWidth and ScreenHeight of the choice; false, and both as they were,
// for a choice outside 1 to PROGRAM_RESOLUTION_CHOICES.
bool ProgramSetResolution(int choice);
// The choice of ScreenWidth x ScreenHeight; 0 for a size not offered.
int ProgramResolutionChoice();

// ---- Settings and colours ------------------------------------------------------------------
// The standard colours are set as 8-bit red, green and blue (00RRGGBBh).
// Once a mode is set they become that mode's colour values: unchanged at 24
// and 32 bits, scaled to the component widths at 15 and 16 bits, and at 8
// bits the index of the nearest entry of the adapter's colour table (as the
// mode set left it), so that the forms look as they do in the other modes.

// The object tables made, the title bar's standard height, and the standard
// colours: the blue active title, the grey face and field, white highlight,
// dark shadow.
void ProgramSetUpToolkit();
// The colour value of the mode for an 8-bit-per-component colour.
ColourValue ProgramColourForMode(uint32_t rgb);
// ColourFace, ColourHighlight, ColourShadow, ColourActiveTitle and
// ColourFieldFace through ProgramColourForMode; run after the mode set and
// before the objects are built, which take their colours from them.
void ProgramFitColoursToMode();

// ---- The graphics start-up -----------------------------------------------------------------

// The mode of ScreenWidth x ScreenHeight at depth bits per pixel (the program
// ends there when there is none), the standard colours fitted to it,
// extended memory, the pointer shown, and the outline loops that dragging
// and resizing a form follow the mouse in.
void ProgramGraphicsStartUp(int16_t depth);

// ---- The end of a pass ---------------------------------------------------------------------

// What ends every main-loop pass after the program's reactions: every marked
// object drawn, the pointer off the screen while anything is, RepaintPending
// cleared, and the pass's events (ClearEventFlags).
void ProgramPaintAndEndPass();
