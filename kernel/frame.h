// The kernel's own access to the frame buffer: pixel layouts, the write
// rules, rectangle clipping, and the walk of a run of pixels through the
// 64 KB window. The kernel's .cpp files include this, and so does any module
// that moves pixels through the window itself (the image slots): one walk,
// one belief of where the window is. It is not for drawing code above.
//
// A run of pixels at a linear address is cut where the window ends. Whole
// pixels inside one window go to a block routine in one call (a run under a
// write rule here, the plain fills and copies in frame_blocks.h); a pixel
// whose bytes cross the window end goes byte by byte, the bank switching
// between its bytes. Every operation, fast or pixel by pixel, walks through
// FrameWalk, so both touch the same banks in the same order and the window
// offset never leaves 0 ... 65535.
//
// Builds on: kernel.h, platform.h (VideoWindow).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "guest/layout.h"
#include "kernel/kernel.h"
#include "platform/platform.h"

inline constexpr uint32_t FRAME_WINDOW_BYTES = 65536;

// ---- Layouts and write rules ------------------------------------------------------------

// The layout BytesPerPixel and PixelShift describe; bits 0 when they describe
// none (then nothing is drawn or read, so no size can disagree with ImageSize).
// Four bytes, so it is passed and copied in one register.
struct FrameLayout {
    int16_t bits;   // 8, 15, 16, 24 or 32
    uint8_t bytes;  // BytesPerPixel
    uint8_t shift;  // PixelShift
};
// Inline, and each layout read whole from a table: a small struct put
// together field by field in memory and read back as one word stalls the
// processor on every call.
inline constexpr FrameLayout FRAME_LAYOUTS[] = {{0, 1, 0}, {8, 1, 0}, {15, 2, 1}, {16, 2, 1}, {24, 3, 1}, {32, 4, 2}};

inline FrameLayout FrameCurrentLayout() {
    const int16_t bytes = GraphicsState.BytesPerPixel;
    const uint8_t shift = GraphicsState.PixelShift;
    int index = 0;
    if (bytes == 1 && shift == 0) index = 1;
    if (bytes == 2 && shift == 1) index = GraphicsState.PixelFormat == PIXEL_FORMAT_15 ? 2 : 3;
    if (bytes == 3 && shift == 1) index = 4;
    if (bytes == 4 && shift == 2) index = 5;
    return FRAME_LAYOUTS[index];
}

// How a converted colour meets the pixel already there.
enum class WriteRule : uint8_t { Store, Table, Blend, Halves };
// The rows of the translucency table by operation.
enum class WriteRow : uint8_t { Pixel, Span, Image, Row, Clear };
// Opaque drawing (the usual case) is a plain store whatever the row: told
// in place, the rest by the table.
WriteRule FrameTranslucentRuleFor(int bits, WriteRow row);
inline WriteRule FrameRuleFor(int bits, WriteRow row) {
    if ((GraphicsState.TranslucencyLevel & 0xFF) == 0) return WriteRule::Store;
    return FrameTranslucentRuleFor(bits, row);
}

// Linear byte address of (x, y): origins added, the row a 16 x 16-bit product.
[[gnu::always_inline]] inline uint32_t FrameAddress(const FrameLayout& layout, int16_t x, int16_t y) {
    const uint16_t row = static_cast<uint16_t>(y + GraphicsState.OriginY);
    const uint16_t column = static_cast<uint16_t>(x + GraphicsState.OriginX);
    uint32_t address = static_cast<uint32_t>(row) * ReadLe16(GraphicsState.ModeInfo, MI_BYTES_PER_SCAN_LINE);
    address += static_cast<uint32_t>(column) << layout.shift;
    if (layout.bits == 24) address += column;
    return address;
}
uint32_t FramePack15(uint32_t colour);
uint32_t FramePack16(uint32_t colour);

// The pixel a colour value becomes (15/16 bits packed, 8 bits the low byte).
inline uint32_t FramePixelValue(int bits, ColourValue colour) {
    const uint32_t value = static_cast<uint32_t>(colour);
    switch (bits) {
        case 8: return value & 0xFF;
        case 15: return FramePack15(value);
        case 16: return FramePack16(value);
        case 24: return value & 0xFFFFFF;
        default: return value;
    }
}
inline bool FrameInsideClip(int32_t x, int32_t y) {
    return x >= GraphicsState.ClipLeft && x < GraphicsState.ClipRight && y >= GraphicsState.ClipTop &&
           y < GraphicsState.ClipBottom;
}

// ---- Clipping ------------------------------------------------------------------------------

// A rectangle by inclusive corners; it holds no pixel when right < left or bottom < top.
struct FrameRect {
    int32_t left, top, right, bottom;
};

inline FrameRect FrameClipArea() {
    return {GraphicsState.ClipLeft, GraphicsState.ClipTop, GraphicsState.ClipRight - 1, GraphicsState.ClipBottom - 1};
}

inline FrameRect FrameScreenArea() {
    return {0, 0, ReadLe16(GraphicsState.ModeInfo, MI_X_RESOLUTION) - 1,
            ReadLe16(GraphicsState.ModeInfo, MI_Y_RESOLUTION) - 1};
}

inline FrameRect FrameIntersect(const FrameRect& a, const FrameRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// What is left of a rectangle inside an area, and how many of its columns
// and rows were cut off at the left and the top: a buffer laid out for the
// whole rectangle is entered that far on. Every operation that clips a
// rectangle (or a row, a rectangle one pixel high) works it out here.
struct FrameClip {
    FrameRect rect;
    int32_t skipColumns, skipRows;
    int32_t Width() const { return rect.right - rect.left + 1; }
    int32_t Height() const { return rect.bottom - rect.top + 1; }
};

// False when nothing of the rectangle is left.
inline bool FrameClipRect(const FrameRect& rect, const FrameRect& area, FrameClip& clip) {
    clip.rect = FrameIntersect(rect, area);
    clip.skipColumns = clip.rect.left - rect.left;
    clip.skipRows = clip.rect.top - rect.top;
    return clip.rect.left <= clip.rect.right && clip.rect.top <= clip.rect.bottom;
}

// Pixels x1 ... x2 of row y in either order, from the smaller x.
inline bool FrameClipRow(int32_t y, int32_t x1, int32_t x2, const FrameRect& area, FrameClip& clip) {
    return FrameClipRect({std::min(x1, x2), y, std::max(x1, x2), y}, area, clip);
}

ColourValue FrameUnpack15(uint32_t pixel);
ColourValue FrameUnpack16(uint32_t pixel);

template <int Bits>
struct PixelBits {
    static constexpr int bits = Bits;
    static constexpr uint32_t bytes = Bits == 8 ? 1 : Bits <= 16 ? 2 : Bits == 24 ? 3 : 4;
};

// Runs f with PixelBits<n> for the layout's format; nothing for an invalid layout.
template <typename F>
void FrameDispatch(int bits, F&& f) {
    switch (bits) {
        case 8: f(PixelBits<8>{}); break;
        case 15: f(PixelBits<15>{}); break;
        case 16: f(PixelBits<16>{}); break;
        case 24: f(PixelBits<24>{}); break;
        case 32: f(PixelBits<32>{}); break;
        default: break;
    }
}

// Pixels are little-endian whatever the host: assembled byte by byte.
template <int Bits>
inline uint32_t FrameLoadPixel(const uint8_t* p) {
    constexpr uint32_t n = PixelBits<Bits>::bytes;
    uint32_t v = p[0];
    if constexpr (n > 1) v |= static_cast<uint32_t>(p[1]) << 8;
    if constexpr (n > 2) v |= static_cast<uint32_t>(p[2]) << 16;
    if constexpr (n > 3) v |= static_cast<uint32_t>(p[3]) << 24;
    return v;
}

template <int Bits>
inline void FrameStorePixel(uint8_t* p, uint32_t v) {
    constexpr uint32_t n = PixelBits<Bits>::bytes;
    p[0] = static_cast<uint8_t>(v);
    if constexpr (n > 1) p[1] = static_cast<uint8_t>(v >> 8);
    if constexpr (n > 2) p[2] = static_cast<uint8_t>(v >> 16);
    if constexpr (n > 3) p[3] = static_cast<uint8_t>(v >> 24);
}

// old + floor((new - old) x level / 256); the shift of a negative product floors.
inline int32_t FrameBlendComponent(int32_t oldValue, int32_t newValue, int32_t level) {
    return oldValue + (((newValue - oldValue) * level) >> 8);
}

template <int Bits>
inline uint32_t FrameCombine(WriteRule rule, uint32_t oldPixel, uint32_t newPixel) {
    const int32_t level = GraphicsState.TranslucencyLevel & 0xFF;
    if constexpr (Bits == 8) {
        if (rule == WriteRule::Table)
            return GraphicsState.BlendTable[(newPixel & 0xFF) * 256 + (oldPixel & 0xFF)];
        return newPixel;
    } else if constexpr (Bits == 15 || Bits == 16) {
        if (rule != WriteRule::Blend) return newPixel;
        const ColourValue o = Bits == 15 ? FrameUnpack15(oldPixel) : FrameUnpack16(oldPixel);
        const ColourValue n = Bits == 15 ? FrameUnpack15(newPixel) : FrameUnpack16(newPixel);
        const uint32_t r = static_cast<uint32_t>(FrameBlendComponent((o >> 16) & 0xFF, (n >> 16) & 0xFF, level));
        const uint32_t g = static_cast<uint32_t>(FrameBlendComponent((o >> 8) & 0xFF, (n >> 8) & 0xFF, level));
        const uint32_t b = static_cast<uint32_t>(FrameBlendComponent(o & 0xFF, n & 0xFF, level));
        const uint32_t colour = ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
        return Bits == 15 ? FramePack15(colour) : FramePack16(colour);
    } else {
        if (rule == WriteRule::Halves) return ((newPixel >> 1) & 0x7F7F7F) + ((oldPixel >> 1) & 0x7F7F7F);
        if (rule != WriteRule::Blend) return newPixel;
        uint32_t result = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int32_t o = static_cast<int32_t>((oldPixel >> shift) & 0xFF);
            const int32_t n = static_cast<int32_t>((newPixel >> shift) & 0xFF);
            result |= (static_cast<uint32_t>(FrameBlendComponent(o, n, level)) & 0xFF) << shift;
        }
        return result;  // the fourth byte of a 32-bit pixel is stored as 0
    }
}

// ---- The window ------------------------------------------------------------------------------

// The window as one operation sees it: moved through SelectBank, its address
// fetched again after every move. Lives only for one operation, because a
// mode set or reset elsewhere may move the adapter's window in between.
struct FrameCursor {
    uint32_t bank = 0x10000;  // none yet
    uint8_t* window = nullptr;

    uint8_t* At(uint32_t wantedBank) {
        wantedBank &= 0xFFFF;
        if (wantedBank != bank) [[unlikely]] Move(wantedBank);
        return window;
    }
    // Out of line, with the bank switch in it, so that each access's test
    // stays in line and a move is one call.
    void Move(uint32_t wantedBank);
};

// The bytes from address on, moving the window there, when all `bytes` of
// them lie in that one window; null when they cross its end. Most rows do
// lie in one: then one test and one block move.
inline uint8_t* FrameWholeRow(FrameCursor& cursor, uint32_t address, uint32_t bytes) {
    const uint32_t offset = address & 0xFFFF;
    if (offset + bytes > FRAME_WINDOW_BYTES) return nullptr;
    return cursor.At(address >> 16) + offset;
}

// Whole pixels of `bytes` bytes (1 to 4) in `room` bytes, dividing by a
// constant: a division by a size known only at run time takes longer than
// many a row's whole copy.
inline uint32_t FramePixelsIn(uint32_t room, uint32_t bytes) {
    switch (bytes) {
        case 1: return room;
        case 2: return room / 2;
        case 3: return room / 3;
        default: return room / 4;
    }
}

// Walks count pixels of `bytes` bytes each from a linear address:
//   whole(windowPointer, firstIndex, n)  n whole pixels inside the window;
//   split(bank, offset, index)           the pixel at offset runs past the window end.
// The bank moves only before a byte of the next bank is touched.
template <typename Whole, typename Split>
inline void FrameWalk(FrameCursor& cursor, uint32_t address, uint32_t bytes, int32_t count,
                      Whole&& whole, Split&& split) {
    uint32_t bank = address >> 16;
    uint32_t offset = address & 0xFFFF;
    int32_t index = 0;
    while (index < count) {
        uint8_t* window = cursor.At(bank);
        const int32_t fit = static_cast<int32_t>(FramePixelsIn(FRAME_WINDOW_BYTES - offset, bytes));
        const int32_t n = std::min(fit, count - index);
        if (n > 0) {
            whole(window + offset, index, n);
            index += n;
            offset += static_cast<uint32_t>(n) * bytes;
        }
        if (index == count) return;
        if (offset < FRAME_WINDOW_BYTES) {
            split(bank, offset, index);
            ++index;
            offset = offset + bytes - FRAME_WINDOW_BYTES;
        } else {
            offset = 0;
        }
        ++bank;
    }
}

// A pixel across the window end: the bytes below it, the switch, the rest.
inline void FrameSplitStore(FrameCursor& cursor, uint32_t bank, uint32_t offset,
                            const uint8_t* pixel, uint32_t bytes) {
    const uint32_t first = FRAME_WINDOW_BYTES - offset;
    std::memcpy(cursor.At(bank) + offset, pixel, first);
    std::memcpy(cursor.At(bank + 1), pixel + first, bytes - first);
}

inline void FrameSplitLoad(FrameCursor& cursor, uint32_t bank, uint32_t offset, uint8_t* pixel,
                           uint32_t bytes) {
    const uint32_t first = FRAME_WINDOW_BYTES - offset;
    std::memcpy(pixel, cursor.At(bank) + offset, first);
    std::memcpy(pixel + first, cursor.At(bank + 1), bytes - first);
}

// Read-modify-write of a pixel across the window end. In 24 and 32 bits every
// byte is its own component, so the bytes go one at a time with a single
// switch; a 15/16-bit word needs both halves before either is written.
template <int Bits, typename Modify>
inline void FrameSplitModify(FrameCursor& cursor, uint32_t bank, uint32_t offset, Modify&& modify) {
    constexpr uint32_t bytes = PixelBits<Bits>::bytes;
    const uint32_t first = FRAME_WINDOW_BYTES - offset;
    uint8_t pixel[4] = {0, 0, 0, 0};
    if constexpr (Bits == 15 || Bits == 16) {
        FrameSplitLoad(cursor, bank, offset, pixel, bytes);
        FrameStorePixel<Bits>(pixel, modify(FrameLoadPixel<Bits>(pixel)));
        FrameSplitStore(cursor, bank, offset, pixel, bytes);
    } else {
        uint8_t* window = cursor.At(bank);
        std::memcpy(pixel, window + offset, first);
        FrameStorePixel<Bits>(pixel, modify(FrameLoadPixel<Bits>(pixel)));
        std::memcpy(window + offset, pixel, first);
        uint8_t rest[4] = {0, 0, 0, 0};
        window = cursor.At(bank + 1);
        std::memcpy(rest + first, window, bytes - first);
        FrameStorePixel<Bits>(rest, modify(FrameLoadPixel<Bits>(rest)));
        std::memcpy(window, rest + first, bytes - first);
    }
}

// ---- Runs of pixels ---------------------------------------------------------------------------

// Pixel by pixel: source(index, value) gives the new pixel, or false to leave
// the pixel untouched; the rule combines it with the old one.
template <int Bits, typename Source>
inline void FrameWriteRun(FrameCursor& cursor, uint32_t address, int32_t count, WriteRule rule,
                          Source&& source) {
    constexpr uint32_t bytes = PixelBits<Bits>::bytes;
    FrameWalk(
        cursor, address, bytes, count,
        [&](uint8_t* p, int32_t first, int32_t n) {
            for (int32_t i = 0; i < n; ++i, p += bytes) {
                uint32_t value;
                if (!source(first + i, value)) continue;
                if (rule != WriteRule::Store) value = FrameCombine<Bits>(rule, FrameLoadPixel<Bits>(p), value);
                FrameStorePixel<Bits>(p, value);
            }
        },
        [&](uint32_t bank, uint32_t offset, int32_t index) {
            uint32_t value;
            if (!source(index, value)) return;
            if (rule == WriteRule::Store) {
                uint8_t pixel[4];
                FrameStorePixel<Bits>(pixel, value);
                FrameSplitStore(cursor, bank, offset, pixel, bytes);
            } else {
                FrameSplitModify<Bits>(cursor, bank, offset, [&](uint32_t old) {
                    return FrameCombine<Bits>(rule, old, value);
                });
            }
        });
}

// One pixel by the rule: directly when its bytes lie in one window, else
// as a run of one pixel (byte by byte across the window end).
template <int Bits>
inline void FrameWritePixel(FrameCursor& cursor, uint32_t address, WriteRule rule, uint32_t value) {
    constexpr uint32_t bytes = PixelBits<Bits>::bytes;
    const uint32_t offset = address & 0xFFFF;
    if (offset + bytes <= FRAME_WINDOW_BYTES) {
        uint8_t* p = cursor.At(address >> 16) + offset;
        if (rule != WriteRule::Store) value = FrameCombine<Bits>(rule, FrameLoadPixel<Bits>(p), value);
        FrameStorePixel<Bits>(p, value);
        return;
    }
    FrameWriteRun<Bits>(cursor, address, 1, rule, [value](int32_t, uint32_t& v) {
        v = value;
        return true;
    });
}
