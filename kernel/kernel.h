// The graphics kernel: the adapter's banked frame buffer in five pixel
// formats, and everything drawn into it.
//
// All drawing reaches video memory through one 64 KB window (segment A000h
// on the PC). A pixel's linear byte address picks a 64 KB bank and an offset
// in the window; the kernel moves the window only when the bank changes and
// never touches a byte outside it, so no argument can reach past the window
// or past a caller's buffer of the documented size.
//
//   SetModeNumber (svga) --KernelEnterMode--> GraphicsState <--reads-- drawing, images, text, pages
//                                        |
//                       SelectBank --> VbeSetWindow (platform)
//
// Builds on: platform.h (VBE window and display start, BIOS fonts, ports,
// processor identification),
// layout.h (the VBE blocks it keeps, little-endian words).
// State: GraphicsState, one record for the whole run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "guest/layout.h"

// ---- Colours and pixel formats -------------------------------------------------------

// Red in bits 16-23, green 8-15, blue 0-7, in the mode's component widths;
// the palette index in 8-bit modes; -1 is "no colour" where an operation allows it.
using ColourValue = int32_t;
// 0 = 8 bits, 1 = 15, 2 = 16, 3 = 32, 4 = 24 (not in order of size).
using PixelFormatCode = int16_t;

inline constexpr PixelFormatCode PIXEL_FORMAT_8 = 0;
inline constexpr PixelFormatCode PIXEL_FORMAT_15 = 1;
inline constexpr PixelFormatCode PIXEL_FORMAT_16 = 2;
inline constexpr PixelFormatCode PIXEL_FORMAT_32 = 3;
inline constexpr PixelFormatCode PIXEL_FORMAT_24 = 4;

inline constexpr ColourValue COLOUR_NONE = -1;
// Width - 1 and height - 1, two words ahead of an image's pixel rows.
inline constexpr uint32_t IMAGE_HEADER_BYTES = 4;
// Row = new index, column = old index.
inline constexpr uint32_t BLEND_TABLE_BYTES = 256 * 256;

// ---- The kernel's state -----------------------------------------------------------------

struct GraphicsRecord {
    uint8_t ControllerInfo[VBE_BLOCK_BYTES];  // VBE 00h block; signature "ASEV" until a VBE answers
    uint8_t ModeInfo[VBE_BLOCK_BYTES];        // VBE 01h block of the current mode
    int16_t BytesPerPixel;                   // 1, 2, 3 or 4
    uint8_t PixelShift;                      // 0, 1 or 2: x shifted by it (plus x in 24 bits)
    // The 15- and 16-bit layouts share BytesPerPixel and PixelShift, so the
    // code SetPixelFormat was given is kept as well: it picks the packing,
    // and it is the one copy the mode set and the screenshot read.
    PixelFormatCode PixelFormat;
    int16_t ClipLeft, ClipTop;       // inclusive
    int16_t ClipRight, ClipBottom;   // exclusive
    uint16_t OriginX, OriginY;       // added to x, y for addresses only, never to clip tests
    uint16_t DisplayStartX, DisplayStartY;  // where the adapter shows the displayed page
    int16_t ActivePage, DisplayedPage;
    uint16_t WindowShift;     // log2(64 / WinGranularity)
    uint16_t WindowPosition;  // last position given to VBE 05h, granularity units
    int32_t TransparentColour;   // pixel value PutImage/PutRow skip; negative: none
    uint16_t TranslucencyLevel;  // 0 opaque, 1..255
    const uint8_t* BlendTable;   // BLEND_TABLE_BYTES, or null (8-bit level 1 then stores plainly)
    uint16_t UseWideStores;      // 1: 8-byte stores asked for (on this host the library's wider ones run either way)
    const uint8_t* FontGlyphs;   // 256 glyphs of FontHeight bytes, bit 7 leftmost; null: no font yet
    int16_t FontWidth, FontHeight;
};
extern GraphicsRecord GraphicsState;

// Back to the state at program start (for tests; a program never needs it).
void KernelReset();

// ---- Entering a mode, and the drawing state -------------------------------------------
// The kernel is the only writer of GraphicsState: the mode set, the pointer
// and everything that draws for itself go through these calls.

// How the adapter stands when the kernel takes a mode over.
struct ModeEntry {
    bool windowAtStart;    // the mode was set just now, which puts the adapter's window at 0
    bool keepWindowShift;  // a screen inside one 64 KB window (mode 13h): the shift stays as it was
};
// Takes a mode over: modeInfo (VBE_BLOCK_BYTES, laid out as VBE 01h answers)
// becomes ModeInfo, the window shift follows its granularity, origins and
// display start go to 0 and the clip rectangle to the whole screen. Pixel
// format, pages, font and drawing state otherwise stay.
void KernelEnterMode(const uint8_t* modeInfo, ModeEntry entry);
// log2(64 / granularity); a granularity no halving of 64 reaches counts as
// the power of two below it (0 as 1 KB, above 64 as 64 KB), so 0 ... 6.
uint16_t WindowShiftFor(uint16_t granularityKb);
// VBE 00h into ControllerInfo; a BIOS without VBE leaves it as it was.
void QueryControllerInfo();

// What drawing reads besides the mode: clip rectangle, origin, transparent
// colour (as stored) and translucency level. Code that draws for itself in
// between (the pointer, the outline) saves it first and puts it back after.
struct DrawState {
    int16_t clipLeft, clipTop, clipRight, clipBottom;
    uint16_t originX, originY;
    int32_t transparentColour;
    uint16_t translucencyLevel;
};
DrawState SaveDrawState();
// The clip goes through SetClipRect, so a state saved in another mode still
// stays on the screen; the other fields are put back as saved.
void RestoreDrawState(const DrawState& state);
// The drawing origin on its own (the pointer works on the displayed page);
// SetActivePage sets it for a page.
void SetDrawOrigin(uint16_t x, uint16_t y);
// The key PutImage and PutRow skip, stored unconverted: a raw pixel value,
// negative for none (SetTransparentColour converts a colour first).
void SetTransparentPixel(int32_t pixel);

// ---- Frame buffer, pixel formats, colour values --------------------------------------

// Codes outside 0-4 (low byte) change nothing.
void SetPixelFormat(PixelFormatCode code);
// Moves windows A and B to bank x 64 KB, only when the position changes.
void SelectBank(uint16_t bank);
void PutPixel(int16_t x, int16_t y, ColourValue colour);
// -1 outside the clip rectangle.
ColourValue GetPixel(int16_t x, int16_t y);
// x2, y2 exclusive; clamped to the screen, swapped when reversed.
void SetClipRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Packed in 15/16-bit modes (-1 becomes 0x1FFFFF, which no pixel equals).
void SetTransparentColour(int32_t colour);
void SetTranslucency(int16_t level);
// Supplies the 8-bit translucency table (BLEND_TABLE_BYTES, row = new index,
// column = old); the caller keeps it alive. Null: level 1 stores plainly.
void SetBlendTable(const uint8_t* table);
uint32_t RgbToPixel(int16_t r, int16_t g, int16_t b);
ColourValue PixelToColour(uint32_t pixel);
ColourValue RgbToColour(int16_t r, int16_t g, int16_t b);
// Each component scaled to 8 bits, modulo 256.
void ColourToRgb(ColourValue colour, int16_t& red, int16_t& green, int16_t& blue);
int16_t GetBitsPerPixel();
// TotalMemory x 65536 bytes.
uint32_t GetVideoMemory();
uint16_t GetBytesPerLine();
int16_t GetScreenWidth();
int16_t GetScreenHeight();

// ---- Lines, rectangles, circles, fills ----------------------------------------------------
// Both end points included; everything clipped to the clip rectangle.

void DrawHLine(int16_t y, int16_t x1, int16_t x2, ColourValue colour);
// Bresenham from (x1, y1) to (x2, y2); bit 15 of the rotating style decides each pixel.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour, uint16_t style);
void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour);
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour);
void DrawCircle(int16_t cx, int16_t cy, int16_t r, ColourValue colour);
void FillCircle(int16_t cx, int16_t cy, int16_t r, ColourValue colour);
// The whole clip rectangle, ignoring translucency.
void ClearClipArea(ColourValue colour);

// ---- Images and rows -----------------------------------------------------------------------
// An image is IMAGE_HEADER_BYTES of header (width - 1, height - 1) then the
// rows in the screen's pixel layout; its documented size is ImageSize.
// Images whose ImageSize cannot be stated (width or height x BytesPerPixel
// above 65535) are not captured or drawn at all.

// a x (b x BytesPerPixel) + 4, with b x BytesPerPixel taken as 16 bits.
uint32_t ImageSize(int16_t a, int16_t b);
// Inclusive corners in any order; clipped against the screen, not the clip rectangle.
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer);
void PutImage(int16_t x, int16_t y, const uint8_t* buffer);
// The dynamic-array forms: nothing happens when the array is shorter than the image.
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::vector<uint8_t>& buffer);
void PutImage(int16_t x, int16_t y, const std::vector<uint8_t>& buffer);
// Row buffers hold (|x2 - x1| + 1) x BytesPerPixel bytes, the smaller x first.
void GetRow(int16_t y, int16_t x1, int16_t x2, uint8_t* destination);
void PutRow(int16_t y, int16_t x1, int16_t x2, const uint8_t* source);
// The pixels GetRow reads, as blue, green, red bytes, 3 a pixel: 5-bit
// components as value x 8, the 6-bit green of 16-bit modes as value x 4, a
// 32-bit pixel's fourth byte dropped. Read and converted where they lie, in
// one pass, with the window moving as for GetRow; 8-bit modes have no
// colours to give and write nothing.
void GetRowRgb(int16_t y, int16_t x1, int16_t x2, uint8_t* destination);
// The converters write count pixels (count x BytesPerPixel bytes) and read
// no byte of source or table beyond what count and the indices name.
// count pixels of blue, green, red bytes into the screen format; 8-bit
// modes have no palette to map them onto and write nothing.
void ConvertRgbRow(uint8_t* destination, const uint8_t* source, int16_t count);
// count index bytes through a table of 4 pixel bytes per index (1,024
// bytes), each pixel the first BytesPerPixel bytes of its entry.
void ConvertIndexedRow(const uint8_t* table, uint8_t* destination, const uint8_t* source,
                       int16_t count);
// count / 2 bytes of two 4-bit indices each (high half first) through a
// table of 16 entries (64 bytes); 8-bit modes write the indices themselves.
void ConvertNibbleRow(const uint8_t* table, uint8_t* destination, const uint8_t* source,
                      int16_t count);
// A = B + (A - B) x level / 256 byte by byte, in place, for the (16-bit)
// pixel count of A's header; level clamped to 0-256. B is read as an image
// of A's size: its own header is not read.
void BlendImages(int16_t level, uint8_t* imageA, const uint8_t* imageB);

// ---- Text with the video BIOS font ------------------------------------------------------------

// 0 = 8 x 8, 1 = 8 x 16, 2 = 8 x 14; other values keep the font.
void SelectFont(int16_t which);
// A zero-terminated byte string; ink or paper -1 leaves those pixels alone.
void DrawText(int16_t x, int16_t y, const uint8_t* text, ColourValue ink, ColourValue paper);
void PrintText(int16_t x, int16_t y, const std::string& text, ColourValue ink, ColourValue paper);

// ---- Display pages and auxiliary services --------------------------------------------------------
// Page p starts at frame-buffer row p x YResolution.
// Showing a page (ShowPage) hands the pointer over, so it is the pointer's
// (pointer/pointer.h).

// Low byte as a signed number, clamped to 0 ... NumberOfImagePages.
void SetActivePage(int16_t page);
int16_t GetActivePage();
// Pages beyond the first.
int16_t GetPageCount();
// The kernel's half of showing a page (ShowPage): DisplayedPage and the
// display start (0, page x YResolution) the adapter is then given. False,
// changing nothing, for a page out of range or the page on display.
bool SetDisplayedPage(int16_t page);
// Stored for programs that read it back: 4- and 8-byte stores leave the same pixels.
void SetWideStores(int16_t flag);
// -1 when the processor has 8-byte (MMX) stores, else 0.
int16_t DetectWideStores();
// Timer channel 2's count in the low word.
uint32_t ReadTimer2();
uint16_t RotateLeft16(uint16_t value, int16_t count);
