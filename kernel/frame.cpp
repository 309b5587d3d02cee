// The frame buffer: the kernel's state, pixel formats, colour values, bank
// switching, the clip rectangle and the one-pixel operations.
#include <cstring>

#include "kernel/frame.h"
#include "kernel/frame_blocks.h"
#include "guest/layout.h"
#include "kernel/kernel.h"
#include "platform/platform.h"

namespace {

// The signature reads "ASEV" until a VESA BIOS writes "VESA" over it, so a
// BIOS that ignores the call leaves a value the detection can tell apart.
constexpr GraphicsRecord INITIAL_STATE = {
    {'A', 'S', 'E', 'V'},  // ControllerInfo
    {},                    // ModeInfo
    1,                     // BytesPerPixel
    0,                     // PixelShift
    PIXEL_FORMAT_8,        // PixelFormat
    0, 0, 0, 0,            // ClipLeft, ClipTop, ClipRight, ClipBottom
    0, 0,                  // OriginX, OriginY
    0, 0,                  // DisplayStartX, DisplayStartY
    0, 0,                  // ActivePage, DisplayedPage
    0,                     // WindowShift
    0,                     // WindowPosition
    -1,                    // TransparentColour
    0,                     // TranslucencyLevel
    nullptr,               // BlendTable
    0,                     // UseWideStores
    nullptr,               // FontGlyphs
    0, 0,                  // FontWidth, FontHeight
};

uint8_t ColourRed(uint32_t colour) { return static_cast<uint8_t>(colour >> 16); }
uint8_t ColourGreen(uint32_t colour) { return static_cast<uint8_t>(colour >> 8); }
uint8_t ColourBlue(uint32_t colour) { return static_cast<uint8_t>(colour); }

uint32_t MakeColour(uint32_t red, uint32_t green, uint32_t blue) {
    return ((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF);
}

int16_t ClampToScreen(int16_t value, uint16_t limit) {
    if (value < 0) return 0;
    const int32_t top = limit > 0x7FFF ? 0x7FFF : limit;
    return value > top ? static_cast<int16_t>(top) : value;
}

}  // namespace

GraphicsRecord GraphicsState = INITIAL_STATE;

// ---- Helpers shared by the kernel (frame.h) ---------------------------------------------

WriteRule FrameTranslucentRuleFor(int bits, WriteRow row) {
    const uint16_t level = GraphicsState.TranslucencyLevel & 0xFF;
    if (level == 0 || row == WriteRow::Clear) return WriteRule::Store;
    switch (bits) {
        case 8:
            // Without a table there is nothing to blend through.
            if (level == 1 && row != WriteRow::Row && GraphicsState.BlendTable != nullptr)
                return WriteRule::Table;
            return WriteRule::Store;
        case 24:
            return level == 1 && row == WriteRow::Pixel ? WriteRule::Halves : WriteRule::Store;
        default:
            return WriteRule::Blend;
    }
}

uint32_t FramePack15(uint32_t colour) {
    return (ColourRed(colour) * 1024u + (ColourGreen(colour) % 32u) * 32u + ColourBlue(colour) % 32u) % 65536u;
}

uint32_t FramePack16(uint32_t colour) {
    return (ColourRed(colour) % 32u) * 2048u + (ColourGreen(colour) % 64u) * 32u + ColourBlue(colour) % 32u;
}

// Bit 15 of a 15-bit word reads back as red + 32.
ColourValue FrameUnpack15(uint32_t pixel) {
    pixel &= 0xFFFF;
    return static_cast<ColourValue>(MakeColour(pixel / 1024, (pixel / 32) % 32, pixel % 32));
}

ColourValue FrameUnpack16(uint32_t pixel) {
    pixel &= 0xFFFF;
    return static_cast<ColourValue>(MakeColour(pixel / 2048, (pixel / 32) % 64, pixel % 32));
}

// ---- Operations -------------------------------------------------------------------------

void KernelReset() { GraphicsState = INITIAL_STATE; }

uint16_t WindowShiftFor(uint16_t granularityKb) {
    // Counting the halvings from 64 down to the granularity ends only on a
    // power of two; the bound makes any other value end too. Such a window
    // is not on 64 KB banks, so drawing lands in the wrong place there, but
    // never outside the window.
    uint16_t shift = 0;
    for (uint16_t size = 64; size > 1 && size > granularityKb; size /= 2) shift++;
    return shift;
}

void KernelEnterMode(const uint8_t* modeInfo, ModeEntry entry) {
    std::memcpy(GraphicsState.ModeInfo, modeInfo, VBE_BLOCK_BYTES);
    if (!entry.keepWindowShift)
        GraphicsState.WindowShift = WindowShiftFor(ReadLe16(GraphicsState.ModeInfo, MI_WIN_GRANULARITY));
    // The kernel skips window calls for the position it believes current, so
    // that belief must follow the adapter, or the bank the last mode left
    // selected would be drawn through the window at 0.
    if (entry.windowAtStart) GraphicsState.WindowPosition = 0;
    GraphicsState.OriginX = 0;
    GraphicsState.OriginY = 0;
    GraphicsState.DisplayStartX = 0;
    GraphicsState.DisplayStartY = 0;
    SetClipRect(0, 0, GetScreenWidth(), GetScreenHeight());
}

void QueryControllerInfo() { VbeControllerInfo(GraphicsState.ControllerInfo); }

DrawState SaveDrawState() {
    return {GraphicsState.ClipLeft,         GraphicsState.ClipTop,     GraphicsState.ClipRight,
            GraphicsState.ClipBottom,       GraphicsState.OriginX,     GraphicsState.OriginY,
            GraphicsState.TransparentColour, GraphicsState.TranslucencyLevel};
}

void RestoreDrawState(const DrawState& state) {
    SetClipRect(state.clipLeft, state.clipTop, state.clipRight, state.clipBottom);
    GraphicsState.OriginX = state.originX;
    GraphicsState.OriginY = state.originY;
    GraphicsState.TransparentColour = state.transparentColour;
    GraphicsState.TranslucencyLevel = state.translucencyLevel;
}

void SetDrawOrigin(uint16_t x, uint16_t y) {
    GraphicsState.OriginX = x;
    GraphicsState.OriginY = y;
}

void SetTransparentPixel(int32_t pixel) { GraphicsState.TransparentColour = pixel; }

void SetPixelFormat(PixelFormatCode code) {
    switch (code & 0xFF) {
        case PIXEL_FORMAT_8: GraphicsState.PixelShift = 0; GraphicsState.BytesPerPixel = 1; break;
        case PIXEL_FORMAT_15:
        case PIXEL_FORMAT_16: GraphicsState.PixelShift = 1; GraphicsState.BytesPerPixel = 2; break;
        case PIXEL_FORMAT_32: GraphicsState.PixelShift = 2; GraphicsState.BytesPerPixel = 4; break;
        case PIXEL_FORMAT_24: GraphicsState.PixelShift = 1; GraphicsState.BytesPerPixel = 3; break;
        default: return;
    }
    GraphicsState.PixelFormat = static_cast<PixelFormatCode>(code & 0xFF);
}

void SelectBank(uint16_t bank) {
    // A shift past 15 leaves no position bits; masking keeps the shift defined.
    const uint16_t position = static_cast<uint16_t>(static_cast<uint32_t>(bank) << (GraphicsState.WindowShift & 31));
    if (position == GraphicsState.WindowPosition) return;
    GraphicsState.WindowPosition = position;
    // Both windows show the same position, so whichever of them the adapter
    // uses for reading and which for writing, A000h reaches the same bytes.
    VbeSetWindow(0, position);
    VbeSetWindow(1, position);
}

void FrameCursor::Move(uint32_t wantedBank) {
    SelectBank(static_cast<uint16_t>(wantedBank));
    window = VideoWindow();
    bank = wantedBank;
}

void PutPixel(int16_t x, int16_t y, ColourValue colour) {
    const FrameLayout layout = FrameCurrentLayout();
    if (!FrameInsideClip(x, y)) return;
    FrameDispatch(layout.bits, [&](auto format) {
        constexpr int bits = decltype(format)::bits;
        FrameCursor cursor;
        FrameWritePixel<bits>(cursor, FrameAddress(layout, x, y), FrameRuleFor(bits, WriteRow::Pixel),
                              FramePixelValue(bits, colour));
    });
}

ColourValue GetPixel(int16_t x, int16_t y) {
    const FrameLayout layout = FrameCurrentLayout();
    if (!FrameInsideClip(x, y) || layout.bits == 0) return -1;
    uint8_t pixel[4] = {0, 0, 0, 0};
    FrameCursor cursor;
    FrameCopyOut(cursor, FrameAddress(layout, x, y), layout.bytes, 1, pixel);
    const uint32_t value = ReadLe32(pixel, 0);
    switch (layout.bits) {
        case 8: return static_cast<ColourValue>(value & 0xFF);
        case 15: return FrameUnpack15(value);
        case 16: return FrameUnpack16(value);
        case 24: return static_cast<ColourValue>(value & 0xFFFFFF);
        default: return static_cast<ColourValue>(value);
    }
}

void SetClipRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const uint16_t width = ReadLe16(GraphicsState.ModeInfo, MI_X_RESOLUTION);
    const uint16_t height = ReadLe16(GraphicsState.ModeInfo, MI_Y_RESOLUTION);
    GraphicsState.ClipLeft = ClampToScreen(x1, width);
    GraphicsState.ClipTop = ClampToScreen(y1, height);
    GraphicsState.ClipRight = ClampToScreen(x2, width);
    GraphicsState.ClipBottom = ClampToScreen(y2, height);
    if (GraphicsState.ClipBottom < GraphicsState.ClipTop) std::swap(GraphicsState.ClipBottom, GraphicsState.ClipTop);
    if (GraphicsState.ClipRight < GraphicsState.ClipLeft) std::swap(GraphicsState.ClipRight, GraphicsState.ClipLeft);
}

void SetTransparentColour(int32_t colour) {
    const int bits = FrameCurrentLayout().bits;
    if (bits != 15 && bits != 16) {
        GraphicsState.TransparentColour = colour;
        return;
    }
    // Packed without the final reduction to 16 bits, so a colour whose
    // components overflow the word (and "none", -1) equals no pixel word
    // rather than aliasing one; the key test stays on but never matches.
    if (colour < 0) {
        GraphicsState.TransparentColour = 0x1FFFFF;
        return;
    }
    const uint32_t value = static_cast<uint32_t>(colour);
    const uint32_t red = ColourRed(value), green = ColourGreen(value), blue = ColourBlue(value);
    GraphicsState.TransparentColour = static_cast<int32_t>(
        bits == 15 ? red * 1024u + (green % 32u) * 32u + blue % 32u : red * 2048u + (green % 64u) * 32u + blue % 32u);
}

void SetTranslucency(int16_t level) { GraphicsState.TranslucencyLevel = static_cast<uint16_t>(level & 0xFF); }

void SetBlendTable(const uint8_t* table) { GraphicsState.BlendTable = table; }

ColourValue RgbToColour(int16_t r, int16_t g, int16_t b) {
    uint32_t red = r & 0xFF, green = g & 0xFF, blue = b & 0xFF;
    switch (FrameCurrentLayout().bits) {
        case 15: red /= 8; green /= 8; blue /= 8; break;
        case 16: red /= 8; green /= 4; blue /= 8; break;
        default: break;
    }
    return static_cast<ColourValue>(MakeColour(red, green, blue));
}

uint32_t RgbToPixel(int16_t r, int16_t g, int16_t b) {
    const int bits = FrameCurrentLayout().bits;
    switch (bits) {
        case 8: return static_cast<uint32_t>(b & 0xFF);
        case 15:
        case 16: return FramePixelValue(bits, RgbToColour(r, g, b));
        default: return MakeColour(r & 0xFF, g & 0xFF, b & 0xFF);
    }
}

ColourValue PixelToColour(uint32_t pixel) {
    switch (FrameCurrentLayout().bits) {
        case 8: return static_cast<ColourValue>(pixel & 0xFF);
        case 15: return FrameUnpack15(pixel);
        case 16: return FrameUnpack16(pixel);
        default: return static_cast<ColourValue>(pixel & 0xFFFFFF);
    }
}

void ColourToRgb(ColourValue colour, int16_t& red, int16_t& green, int16_t& blue) {
    const uint32_t value = static_cast<uint32_t>(colour);
    uint32_t r = ColourRed(value), g = ColourGreen(value), b = ColourBlue(value);
    switch (FrameCurrentLayout().bits) {
        case 15: r *= 8; g *= 8; b *= 8; break;
        case 16: r *= 8; g *= 4; b *= 8; break;
        default: break;
    }
    red = static_cast<int16_t>(r % 256);
    green = static_cast<int16_t>(g % 256);
    blue = static_cast<int16_t>(b % 256);
}

int16_t GetBitsPerPixel() { return ReadLe8(GraphicsState.ModeInfo, MI_BITS_PER_PIXEL); }

uint32_t GetVideoMemory() { return static_cast<uint32_t>(ReadLe16(GraphicsState.ControllerInfo, CI_TOTAL_MEMORY)) << 16; }

uint16_t GetBytesPerLine() { return ReadLe16(GraphicsState.ModeInfo, MI_BYTES_PER_SCAN_LINE); }

int16_t GetScreenWidth() { return static_cast<int16_t>(ReadLe16(GraphicsState.ModeInfo, MI_X_RESOLUTION)); }

int16_t GetScreenHeight() { return static_cast<int16_t>(ReadLe16(GraphicsState.ModeInfo, MI_Y_RESOLUTION)); }
