// The mode set: VESA detection, the search for a mode of a given size and
// depth, entering it, and the way back to the text screen.
//
// Modes are found by probing every VBE mode number from 100h to 400h and
// comparing the mode information exactly; no nearest mode is ever taken.
// Entering a mode sets the adapter, hands the mode's information block to
// the kernel (which takes over its state from it), selects the 8 x 16 font
// and hands the mouse driver to the mouse module. When no mode can be set the program
// ends here, with one line on the terminal.
//
//   SetGraphicsMode --> DetectVesa, probe 100h..400h --> SetModeNumber --> KernelEnterMode
//                                                                     \--> MouseSetUpForMode
//
// Builds on: kernel.h (entering a mode, the VBE blocks, pixel formats, fonts),
// mouse.h (handler set-up and removal, CursorShapeStale), platform.h (VBE, the console's key wait).
// State: none of its own; the pixel format code SelectPixelFormat chooses is
// kept by the kernel (GraphicsState.PixelFormat), the one copy of it.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/kernel.h"

// ---- Limits and program ends ---------------------------------------------------------

inline constexpr uint16_t SVGA_FIRST_PROBED_MODE = 0x100;
inline constexpr uint16_t SVGA_LAST_PROBED_MODE = 0x400;  // inclusive
// The standard VGA 320 x 200 x 256 mode, taken when no VESA mode of that size exists.
inline constexpr uint16_t SVGA_MODE_VGA_256 = 0x13;

// The process's exit status when the mode set ends the program: both ends are failures.
inline constexpr int SVGA_EXIT_NO_VESA = 1;
inline constexpr int SVGA_EXIT_NO_MODE = 1;

// ---- Detection, search and mode set ----------------------------------------------------

// -1 when a VBE answered with its signature, 0 otherwise.
int16_t DetectVesa();
// "640x480 8 Bits (101h)" for the index-th usable mode (counted from 0 in
// ascending mode number); empty past the last. Without VESA the program ends.
std::string DescribeMode(int16_t index);
// Finds and sets the mode, then selects the 8 x 16 font. A bits value other
// than 8, 15, 16, 24, 32 is rewritten to -1. Without VESA, or without a
// matching mode (320 x 200 x 8 falls back to mode 13h), the program ends.
void SetGraphicsMode(int16_t& width, int16_t& height, int16_t& bits);
// Enters a VBE mode (or 13h) and reinitialises the kernel state, keeping the pixel format.
void SetModeNumber(uint16_t mode);
// 8, 15, 16, 32, 24 -> codes 0 to 4, remembered and given to the kernel; others change nothing.
void SelectPixelFormat(int16_t& bits);
// The PixelFormatCode in force (the kernel's), not a bit count.
PixelFormatCode GetPixelFormatCode();
// Removes the mouse handler and returns to the 80 x 25 text screen.
void RestoreTextMode();

// Back to the pixel format of program start (code 0, in the kernel), for tests.
void SvgaResetState();

// ---- Preset entry points ------------------------------------------------------------------
// Each sets its own size with the caller's bits; 320 x 200, 320 x 240 and
// 320 x 400 then switch to the 8 x 8 font.

void SetMode320x200(int16_t& bits);
void SetMode320x240(int16_t& bits);
void SetMode320x400(int16_t& bits);
void SetMode320x480(int16_t& bits);
void SetMode400x300(int16_t& bits);
void SetMode512x384(int16_t& bits);
void SetMode640x350(int16_t& bits);
void SetMode640x400(int16_t& bits);
void SetMode640x480(int16_t& bits);
void SetMode720x480(int16_t& bits);
void SetMode720x576(int16_t& bits);
void SetMode800x600(int16_t& bits);
void SetMode1024x768(int16_t& bits);
void SetMode1152x864(int16_t& bits);
void SetMode1280x960(int16_t& bits);
void SetMode1280x1024(int16_t& bits);
void SetMode1600x1200(int16_t& bits);
void SetMode1920x1080(int16_t& bits);
void SetMode1920x1200(int16_t& bits);
void SetMode1920x1440(int16_t& bits);
void SetMode2048x1536(int16_t& bits);
