// Every drawing and copying operation against a plain model of the kernel's
// rules, on random arguments: the model walks each operation pixel by pixel
// over a copy of video memory, straight from the address rule, the packing
// rules, the write rules and the clipping of each operation. After every
// operation video memory (and any buffer the operation filled) must equal the
// model byte for byte, and where an operation walks its pixels in a fixed
// order (all but the circles), the window must have moved exactly as often
// as a walk over the bytes of the pixels it passes, drawn or keyed out,
// moves it. Run in every pixel format, on every power-of-two granularity, on
// plain and padded scan lines, on page 0 and a later page; one test per
// operation, each over the same random sequence of all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/kernel_machine.h"
#include "platform/machine.h"
#include "platform/platform.h"

namespace {

// Runs random drawing operations through the kernel and through Model, a slow pixel-by-pixel
// counterpart, and compares the results. For a checked step ExpectMatchesTheModel copies video
// memory into the model, calls the kernel, runs the model on the same arguments, then compares
// memory and any filled buffer. Model reads the clip rectangle, origin, translucency level and key
// from the kernel's GraphicsState, so both work under the same settings, and these must not change
// between the two calls. The byte addresses the model records in touched go to ModelWindowCalls,
// which turns them into the expected number of window calls.
constexpr uint32_t MODEL_MEMORY_BYTES = 1u << 20;
// A plain 32-bit page takes 320 * 4 * 150 = 192000 bytes and so spans three 64 KB windows, while
// page 0 at 8 bits takes 48000 and stays in one.
constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 150;

// Chooses the write rule in Combine. Pixel blends in every format; Span and Image do not blend at
// 24 bits; PutRow also skips the 8-bit table; Clear ignores translucency altogether.
enum class Row { Pixel, Span, Image, PutRow, Clear };

// ---- The model ---------------------------------------------------------------------

struct Model {
    int bits = 32;
    uint32_t bytes = 4;
    std::vector<uint8_t> memory;  // what video memory must hold
    // Borrowed from the caller and indexed up to 255 * 256 + 255 = 65535. While it is null, 8-bit
    // pixels are stored unblended.
    const uint8_t* table = nullptr;
    // Bytes touched, in order, for the window count; off when the order is not fixed.
    std::vector<uint32_t> touched;

    uint32_t Address(int32_t x, int32_t y) const {
        // Origin and coordinate are added first and the sum is cut to 16 bits, so a negative
        // result would wrap to a large row. Callers therefore clip before asking for an address.
        // On page 1 at 8 bits without padding, (5, 2) is row 152 and address 152 * 320 + 5 =
        // 48645.
        const uint32_t row = static_cast<uint16_t>(y + GraphicsState.OriginY);
        const uint32_t column = static_cast<uint16_t>(x + GraphicsState.OriginX);
        uint32_t address = row * GetBytesPerLine();
        address += column << GraphicsState.PixelShift;
        // Three bytes per pixel are not a power of two: the shift gives two of them and this adds
        // the third, so column 10 starts at byte 30.
        if (bits == 24) address += column;
        return address;
    }

    static bool Inside(int32_t x, int32_t y) {
        // Left and top belong to the clip area, right and bottom lie just outside it. A rectangle
        // whose right is not past its left contains nothing.
        return x >= GraphicsState.ClipLeft && x < GraphicsState.ClipRight && y >= GraphicsState.ClipTop &&
               y < GraphicsState.ClipBottom;
    }

    // Reads are left out of touched, since the Store that follows in Write records the same bytes.
    // Bytes beyond the pixel's size come back as zero.
    uint32_t Load(uint32_t address) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(memory[address + i]) << (8 * i);
        return value;
    }

    void Store(uint32_t address, uint32_t value) {
        for (uint32_t i = 0; i < bytes; ++i) {
            memory[address + i] = static_cast<uint8_t>(value >> (8 * i));
            // Bytes are recorded one at a time because a pixel can straddle two windows: a 24-bit
            // pixel at 65535 has one byte in the first and two in the second.
            touched.push_back(address + i);
        }
    }

    // Records the walk over pixels that are read out or passed over, leaving the model's memory as
    // it is.
    void Touch(uint32_t address) {
        for (uint32_t i = 0; i < bytes; ++i) touched.push_back(address + i);
    }

    static uint32_t Pack(int format, uint32_t colour) {
        // Components are used as they stand and wrap when too large; they are not scaled down from
        // 8 bits. At 15 bits red is not cut to five bits, so a red of 33 gives 33 * 1024 = 0x8400
        // and sets the top bit.
        const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
        if (format == 15) return (r * 1024 + (g % 32) * 32 + b % 32) % 65536;
        return (r % 32) * 2048 + (g % 64) * 32 + b % 32;
    }

    static void Unpack(int format, uint32_t p, int32_t& r, int32_t& g, int32_t& b) {
        // Mirrors Pack: at 15 bits red keeps the top bit and ranges up to 63, where masking it to
        // five bits would change the blended result.
        p &= 0xFFFF;
        b = static_cast<int32_t>(p % 32);
        g = static_cast<int32_t>(format == 15 ? (p / 32) % 32 : (p / 32) % 64);
        r = static_cast<int32_t>(format == 15 ? p / 1024 : p / 2048);
    }

    uint32_t Convert(ColourValue colour) const {
        const uint32_t c = static_cast<uint32_t>(colour);
        switch (bits) {
            case 8: return c & 0xFF;
            case 15:
            case 16: return Pack(bits, c);
            // At 32 bits the top byte of the colour stays and is stored; at 24 bits Store drops it
            // by writing three bytes.
            default: return c;
        }
    }

    static int32_t Mix(int32_t o, int32_t n, int32_t level) {
        const int32_t product = (n - o) * level;
        // Rounds the step down, also when it is negative, where plain division would round toward
        // zero. At level 128, going from 9 to 10 gives 9 + 0, and from 10 to 9 gives 10 - 1 = 9.
        // Level 255 does not quite reach a higher target: 0 to 255 ends at 254.
        return o + (product >= 0 ? product / 256 : -((-product + 255) / 256));
    }

    uint32_t Combine(Row row, uint32_t oldPixel, uint32_t newPixel) const {
        const int32_t level = GraphicsState.TranslucencyLevel;
        // Level 0 means opaque, and clearing replaces pixels whatever the level.
        if (level == 0 || row == Row::Clear) return newPixel;
        switch (bits) {
            case 8:
                // The new pixel picks the row of 256 entries and the old one the column: new 2
                // over old 5 reads entry 517. Levels above 1 store the new pixel unchanged at 8
                // bits.
                if (level == 1 && row != Row::PutRow && table != nullptr)
                    return table[(newPixel & 0xFF) * 256 + (oldPixel & 0xFF)];
                return newPixel;
            case 24:
                // Only single points blend at 24 bits, and only at level 1. Each component is
                // halved before the addition, so no carry reaches its neighbour, and the
                // remainders are lost: 255 with 255 gives 254, 3 with 1 gives 1.
                if (level == 1 && row == Row::Pixel) {
                    uint32_t result = 0;
                    for (int s = 0; s < 24; s += 8)
                        result |= (((newPixel >> s) & 0xFF) / 2 + ((oldPixel >> s) & 0xFF) / 2) << s;
                    return result;
                }
                return newPixel;
            case 32: {
                uint32_t result = 0;
                // Stops after three components, so a blended 32-bit pixel has a zero top byte even
                // if both inputs had one.
                for (int s = 0; s < 24; s += 8)
                    result |= (static_cast<uint32_t>(Mix((oldPixel >> s) & 0xFF, (newPixel >> s) & 0xFF, level)) & 0xFF)
                              << s;
                return result;
            }
            default: {
                int32_t orr, og, ob, nr, ng, nb;
                // Mixing happens on the narrow components, so its rounding works in steps of the
                // pixel format and not of 8-bit colour.
                Unpack(bits, oldPixel, orr, og, ob);
                Unpack(bits, newPixel, nr, ng, nb);
                const uint32_t r = static_cast<uint32_t>(Mix(orr, nr, level)) & 0xFF;
                const uint32_t g = static_cast<uint32_t>(Mix(og, ng, level)) & 0xFF;
                const uint32_t b = static_cast<uint32_t>(Mix(ob, nb, level)) & 0xFF;
                return Pack(bits, (r << 16) | (g << 8) | b);
            }
        }
    }

    // One pixel by the write rules, already known to be inside.
    void Write(Row row, int32_t x, int32_t y, uint32_t pixel) {
        const uint32_t address = Address(x, y);
        Store(address, Combine(row, Load(address), pixel));
    }

    void Point(Row row, int32_t x, int32_t y, uint32_t pixel) {
        if (Inside(x, y)) Write(row, x, y, pixel);
    }

    void HLine(Row row, int32_t y, int32_t x1, int32_t x2, uint32_t pixel) {
        if (x2 < x1) std::swap(x1, x2);
        // Both ends are inclusive, hence the -1: with a right clip edge of 320, a span from 310 to
        // 330 ends at 319. The rejection test below still works on clamped ends, as a span wholly
        // outside keeps its far end on the wrong side, and an empty clip area leaves x2 below
        // ClipLeft.
        if (x2 >= GraphicsState.ClipRight) x2 = GraphicsState.ClipRight - 1;
        if (x1 < GraphicsState.ClipLeft) x1 = GraphicsState.ClipLeft;
        if (x2 < GraphicsState.ClipLeft || x1 >= GraphicsState.ClipRight || y < GraphicsState.ClipTop ||
            y >= GraphicsState.ClipBottom)
            return;
        for (int32_t x = x1; x <= x2; ++x) Write(row, x, y, pixel);
    }

    void Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel, bool filled) {
        // Corners may come in any order. The rows run from top to bottom afterwards, which the
        // window count relies on.
        if (x2 < x1) std::swap(x1, x2);
        if (y2 < y1) std::swap(y1, y2);
        if (filled) {
            for (int32_t y = y1; y <= y2; ++y) HLine(Row::Span, y, x1, x2, pixel);
            return;
        }
        HLine(Row::Span, y1, x1, x2, pixel);
        // The sides leave out the top and bottom rows, and the tests for equal corners skip a
        // second side or row. A pixel drawn twice would be blended twice and come out wrong under
        // translucency.
        for (int32_t y = y1 + 1; y < y2; ++y) {
            Point(Row::Span, x1, y, pixel);
            if (x2 != x1) Point(Row::Span, x2, y, pixel);
        }
        if (y2 != y1) HLine(Row::Span, y2, x1, x2, pixel);
    }

    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel, uint16_t style) {
        // Walks from the first point to the second without swapping them, because the direction
        // decides how ties fall, where the style starts and in what order windows are visited.
        // Equal distances count as y-major.
        const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        const bool xMajor = dy < dx;
        const int32_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
        int32_t d = 2 * minor - major, x = x1, y = y1;
        // Plots major + 1 pixels, both ends included, so a line of no length is one pixel. From
        // (0, 0) to (4, 2), d starts at 0 and takes the diagonal, giving (0, 0), (1, 1), (2, 1),
        // (3, 2), (4, 2).
        for (int32_t i = 0; i <= major; ++i) {
            const bool top = (style & 0x8000) != 0;
            // The style turns for each step, also for pixels that are clipped or left blank, so
            // clipping does not shift the pattern. A style of 0x8000 draws pixels 0, 16, 32 and so
            // on.
            style = static_cast<uint16_t>((style << 1) | (style >> 15));
            if (top) Point(Row::Pixel, x, y, pixel);
            if (d < 0) {
                d += 2 * minor;
                if (xMajor) x += x1 > x2 ? -1 : 1; else y += y1 > y2 ? -1 : 1;
            } else {
                d += 2 * (minor - major);
                x += x1 > x2 ? -1 : 1;
                y += y1 > y2 ? -1 : 1;
            }
        }
    }

    static std::set<std::pair<int32_t, int32_t>> CirclePoints(int32_t cx, int32_t cy, int32_t r) {
        // The eight mirrored points coincide on the axes and diagonals; the set keeps each once,
        // so that a translucent circle blends each of its pixels a single time. Radius 2 gives 12
        // points: 4 on the axes and the 8 mirrors of (1, 2).
        std::set<std::pair<int32_t, int32_t>> points;
        int32_t x = 0, y = r, d = -2 * r;
        for (;;) {
            for (int sx : {-1, 1})
                for (int sy : {-1, 1}) {
                    points.insert({cx + sx * x, cy + sy * y});
                    points.insert({cx + sx * y, cy + sy * x});
                }
            // Tested after the insertion, so the point where the octants meet is part of the
            // circle.
            if (x >= y) break;
            // The error term needs y as it was before the step inward. For radius 2, d goes from
            // -4 to 0 at x = 1, and only the next step lowers y.
            const int32_t oldY = y;
            ++x;
            if (d < 0) {
                d += 4 * x;
            } else {
                d += 4 * (x - oldY);
                --y;
            }
        }
        return points;
    }

    void Circle(int32_t cx, int32_t cy, int32_t r, uint32_t pixel, bool filled) {
        // A zero or negative radius draws nothing, not even the centre.
        if (r <= 0) return;
        const auto points = CirclePoints(cx, cy, r);
        if (!filled) {
            for (const auto& [x, y] : points) Point(Row::Pixel, x, y, pixel);
            return;
        }
        // Collects the leftmost and rightmost outline point of each row, then draws the row once
        // as a span. The disc thus has the same edge as the circle, but follows the Span rule,
        // which does not blend at 24 bits.
        std::map<int32_t, std::pair<int32_t, int32_t>> rows;
        for (const auto& [x, y] : points) {
            // try_emplace leaves an existing row alone and returns it, so the two lines below
            // widen it instead of starting over.
            auto [it, fresh] = rows.try_emplace(y, x, x);
            it->second.first = std::min(it->second.first, x);
            it->second.second = std::max(it->second.second, x);
        }
        for (const auto& [y, ends] : rows) HLine(Row::Span, y, ends.first, ends.second, pixel);
    }

    void Clear(uint32_t pixel) {
        // Covers the clip area only, not the whole page.
        for (int32_t y = GraphicsState.ClipTop; y < GraphicsState.ClipBottom; ++y)
            for (int32_t x = GraphicsState.ClipLeft; x < GraphicsState.ClipRight; ++x) Write(Row::Clear, x, y, pixel);
    }

    uint32_t SourcePixel(const uint8_t* p, bool lowThree) const {
        uint32_t value = 0;
        for (uint32_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
        // PutRow drops the top byte of a 32-bit source pixel before both the key comparison and
        // the write; in the narrower formats the mask changes nothing.
        return lowThree ? value & 0xFFFFFF : value;
    }

    // One source pixel by the PutImage / PutRow rules. A keyed pixel is
    // passed over, but the walk still goes through its bytes' window.
    void Put(Row row, int32_t x, int32_t y, const uint8_t* source) {
        const uint32_t value = SourcePixel(source, row == Row::PutRow);
        const int32_t key = GraphicsState.TransparentColour;
        // A negative key switches keying off, so a 32-bit value with its top bit set cannot serve
        // as one. The comparison is on the whole pixel, so a PutRow pixel, cut to three bytes,
        // does not match a key with a top byte.
        if (key >= 0 && static_cast<uint32_t>(key) == value) {
            Touch(Address(x, y));
            return;
        }
        Write(row, x, y, value);
    }

    void Image(int32_t x, int32_t y, const uint8_t* buffer) {
        // The header holds width - 1 and height - 1 as 16-bit words, so zeros describe an image of
        // one pixel.
        const int32_t width = ReadLe16(buffer, 0) + 1, height = ReadLe16(buffer, 2) + 1;
        int32_t right = x + width - 1, bottom = y + height - 1;
        // The distance between source rows comes from the full width, before clipping. Deriving it
        // from the clipped width would slant the image.
        const uint32_t rowBytes = static_cast<uint32_t>(width) * bytes;
        if (right < GraphicsState.ClipLeft || bottom < GraphicsState.ClipTop) return;
        if (right >= GraphicsState.ClipRight) right = GraphicsState.ClipRight - 1;
        uint32_t skip = 0;
        if (x < GraphicsState.ClipLeft) {
            // Hidden columns are skipped in the source as well: at 16 bits, x = -3 with a left
            // edge of 0 starts 6 bytes into each row.
            skip = static_cast<uint32_t>(GraphicsState.ClipLeft - x) * bytes;
            x = GraphicsState.ClipLeft;
        }
        if (x >= GraphicsState.ClipRight || y >= GraphicsState.ClipBottom) return;
        const uint8_t* source = buffer + 4 + skip;
        if (y < GraphicsState.ClipTop) {
            source += static_cast<uint32_t>(GraphicsState.ClipTop - y) * rowBytes;
            y = GraphicsState.ClipTop;
        }
        if (bottom >= GraphicsState.ClipBottom) bottom = GraphicsState.ClipBottom - 1;
        for (int32_t row = y; row <= bottom; ++row, source += rowBytes)
            for (int32_t column = x; column <= right; ++column)
                Put(Row::Image, column, row, source + static_cast<uint32_t>(column - x) * bytes);
    }

    void ImageOut(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<uint8_t>& buffer) {
        const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
        const int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
        // Left of or above the screen, the buffer stays untouched, header included. Past the right
        // or bottom edge, the header is still written and only the pixels are missing.
        if (right < 0 || bottom < 0) return;
        WriteLe16(buffer.data(), 0, static_cast<uint16_t>(right - left));
        WriteLe16(buffer.data(), 2, static_cast<uint16_t>(bottom - top));
        // Reading out is limited by the screen, not by the clip rectangle.
        const int32_t first = std::max(left, 0), last = std::min(right, SCREEN_WIDTH - 1);
        if (first >= SCREEN_WIDTH || top >= SCREEN_HEIGHT) return;
        const uint32_t rowBytes = static_cast<uint32_t>(right - left + 1) * bytes;
        for (int32_t y = top; y <= bottom; ++y) {
            if (y < 0 || y >= SCREEN_HEIGHT) continue;
            for (int32_t x = first; x <= last; ++x) {
                const uint32_t address = Address(x, y);
                Touch(address);
                // Offsets count from the unclipped corner, so pixels off the screen leave gaps in
                // the buffer that keep their former contents.
                std::memcpy(buffer.data() + 4 + static_cast<uint32_t>(y - top) * rowBytes +
                                static_cast<uint32_t>(x - left) * bytes,
                            memory.data() + address, bytes);
            }
        }
    }

    void RowOut(int32_t y, int32_t x1, int32_t x2, std::vector<uint8_t>& destination) {
        if (x2 < x1) std::swap(x1, x2);
        uint32_t skip = 0;
        if (x2 > SCREEN_WIDTH - 1) x2 = SCREEN_WIDTH - 1;
        if (x1 < 0) {
            // The destination has no header and begins at the unclipped x1: at 24 bits, x1 = -2
            // leaves the first 6 bytes as they were.
            skip = static_cast<uint32_t>(-x1) * bytes;
            x1 = 0;
        }
        if (x2 < 0 || x1 >= SCREEN_WIDTH || y < 0 || y >= SCREEN_HEIGHT) return;
        for (int32_t x = x1; x <= x2; ++x) {
            const uint32_t address = Address(x, y);
            Touch(address);
            std::memcpy(destination.data() + skip + static_cast<uint32_t>(x - x1) * bytes, memory.data() + address,
                        bytes);
        }
    }

    void RowIn(int32_t y, int32_t x1, int32_t x2, const uint8_t* source) {
        if (x2 < x1) std::swap(x1, x2);
        if (x2 >= GraphicsState.ClipRight) x2 = GraphicsState.ClipRight - 1;
        if (x1 < GraphicsState.ClipLeft) {
            // The source moves along with the clipped left end, so each pixel keeps its column.
            // Unlike RowOut, this follows the clip rectangle.
            source += static_cast<uint32_t>(GraphicsState.ClipLeft - x1) * bytes;
            x1 = GraphicsState.ClipLeft;
        }
        if (x2 < GraphicsState.ClipLeft || x1 >= GraphicsState.ClipRight || y < GraphicsState.ClipTop ||
            y >= GraphicsState.ClipBottom)
            return;
        for (int32_t x = x1; x <= x2; ++x) Put(Row::PutRow, x, y, source + static_cast<uint32_t>(x - x1) * bytes);
    }

    void Text(int32_t x, int32_t y, const std::string& text, ColourValue ink, ColourValue paper) {
        // -1 means transparent in every format. Other negative colours are transparent too, except
        // at 15 and 16 bits, where they are packed and drawn.
        auto skipped = [&](ColourValue c) { return c == -1 || (c < 0 && bits != 15 && bits != 16); };
        // With nothing to draw, the text does not even move the window; with one visible colour,
        // the walk passes through the pixels of the other as well.
        if (skipped(ink) && skipped(paper)) return;
        const uint8_t* glyphs = GraphicsState.FontGlyphs;
        const int32_t height = GraphicsState.FontHeight;
        // Goes along each scan line through the whole string before the next one, not glyph by
        // glyph. The order decides how often the window moves.
        for (int32_t r = 0; r < height; ++r)
            for (size_t i = 0; i < text.size(); ++i)
                for (int32_t k = 0; k < 8; ++k) {
                    // A glyph is FontHeight bytes, one per row, with the leftmost pixel in the top
                    // bit: in a font of height 8, row 3 of character 65 is byte 523. The cast
                    // keeps characters above 127 from giving a negative index.
                    const uint8_t glyphRow = glyphs[static_cast<uint8_t>(text[i]) * height + r];
                    const ColourValue colour = (glyphRow >> (7 - k)) & 1 ? ink : paper;
                    const int32_t px = x + static_cast<int32_t>(8 * i) + k, py = y + r;
                    if (!skipped(colour))
                        Point(Row::Pixel, px, py, Convert(colour));
                    else if (Inside(px, py))
                        Touch(Address(px, py));
                }
    }
};

// Window calls a walk over the touched bytes makes from the kernel's position.
uint32_t ModelWindowCalls(const std::vector<uint32_t>& touched, uint16_t position) {
    uint32_t calls = 0;
    for (uint32_t address : touched) {
        // The position counts in granularity units, so the 64 KB bank number is shifted up: with a
        // WindowShift of 4, address 0x1ABCD wants position 16.
        const uint16_t wanted = static_cast<uint16_t>((address >> 16) << GraphicsState.WindowShift);
        if (wanted != position) {
            position = wanted;
            calls += 2;
        }
    }
    return calls;
}

// ---- Random arguments -----------------------------------------------------------------

struct Dice : TestDice {
    using TestDice::TestDice;
    // Reaches 40 pixels past each edge of the screen, so that clipping is exercised on every side.
    int16_t X() { return static_cast<int16_t>(In(-40, SCREEN_WIDTH + 40)); }
    int16_t Y() { return static_cast<int16_t>(In(-40, SCREEN_HEIGHT + 40)); }
};

ColourValue RandomColour(Dice& dice, int bits) {
    // -1 is the transparent colour for text; for the other operations it is a colour with all bits
    // set.
    if (dice.OneIn(8)) return -1;
    // In works on signed numbers, so 31 random bits are doubled and a last one added to reach all
    // 32.
    const uint32_t raw = static_cast<uint32_t>(dice.In(0, 0x7FFFFFFF)) * 2u + static_cast<uint32_t>(dice.In(0, 1));
    // Now and then components past the mode's widths and a top byte.
    if (dice.OneIn(4)) return static_cast<ColourValue>(raw);
    switch (bits) {
        case 8: return static_cast<ColourValue>(raw & 0xFF);
        case 15: return static_cast<ColourValue>(raw & 0x1F1F1F);
        case 16: return static_cast<ColourValue>(raw & 0x1F3F1F);
        default: return static_cast<ColourValue>(raw & 0xFFFFFF);
    }
}

// A key that the images' pixels sometimes equal.
uint32_t ImagePixel(Dice& dice, uint32_t bytes, uint32_t key) {
    if (dice.OneIn(4)) return key;
    uint32_t value = static_cast<uint32_t>(dice.In(0, 0x7FFFFFFF)) * 2u + static_cast<uint32_t>(dice.In(0, 1));
    // Cuts the value to what the format stores. Four-byte pixels are left out, since a shift by 32
    // is undefined.
    if (bytes < 4) value &= (1u << (8 * bytes)) - 1;
    return value;
}

enum class Op {
    PutPixel, HLine, FillBox, DrawBox, Line, Circle, Disc, Clear, PutImage, GetImage, GetRow, PutRow, Text
};
// Must equal the number of Op values, as a random number below it is cast to Op. With a smaller
// count the last operations would not come up, and the check at the end of their tests would fail.
constexpr int OP_COUNT = 13;
// The granularity is in KB, the padding in bytes added to each scan line.
struct Screen {
    int bits;
    uint16_t granularity;
    uint16_t padding;
    int16_t page;
};

// GoogleTest finds this by its argument type and prints the screen readably in a failure, not as
// raw bytes.
void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.bits << " bits, " << s.granularity << " KB, padding " << s.padding << ", page " << s.page;
}

class Reference : public ::testing::TestWithParam<Screen> {
protected:
    void ExpectMatchesTheModel(Op tested);
};

// Runs the screen's one random sequence of operations and states, the same
// for every tested operation, and checks the tested one at each of its
// steps: the model starts each such step from video memory as the other
// operations left it, so a fault in one of them shows in its own test.
void Reference::ExpectMatchesTheModel(Op tested) {
    const Screen setup = GetParam();
    const int bytes = BytesForBits(setup.bits);
    const uint16_t pitch = static_cast<uint16_t>(SCREEN_WIDTH * bytes + setup.padding);
    // A pitch of 0 is passed for plain scan lines; a padded 24-bit screen with one extra byte gets
    // 961.
    EnterTestMode(setup.bits, SCREEN_WIDTH, SCREEN_HEIGHT, setup.granularity, setup.padding ? pitch : 0,
                  MODEL_MEMORY_BYTES);
    // The page count is the number of the last page. Without this check, a page too high would be
    // clamped and another one tested unnoticed. The largest setup needs 2 * 1286 * 150 = 385800
    // bytes.
    ASSERT_GE(GetPageCount(), setup.page);
    SetActivePage(setup.page);
    SelectFont(1);
    std::vector<uint8_t> table(BLEND_TABLE_BYTES);
    // The entries follow no symmetry between old and new pixel, which lets a swapped index show.
    // The model keeps a pointer to the table, so it has to live until the last step.
    for (uint32_t i = 0; i < BLEND_TABLE_BYTES; ++i) table[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    SetBlendTable(table.data());

    Model model;
    model.bits = setup.bits;
    model.bytes = static_cast<uint32_t>(bytes);
    model.table = table.data();
    uint8_t* video = MachineVideoMemory();
    // Gives blends and reads varied old contents. The second term breaks the repeat every 256
    // bytes: byte 0 holds 0 but byte 65536 holds 128, so an access through the wrong window is
    // noticed.
    for (uint32_t i = 0; i < MODEL_MEMORY_BYTES; ++i) video[i] = static_cast<uint8_t>(i * 7 + (i >> 9));

    // The seed depends on the screen alone, not on the tested operation, so every test of a screen
    // replays the same steps.
    Dice dice(static_cast<uint32_t>(setup.bits * 1000 + setup.granularity * 10 + setup.padding + setup.page * 7));
    // Opaque drawing gets two chances in five. Level 1 selects the 8-bit table and the 24-bit
    // average, the others the weighted mix.
    const int16_t levels[] = {0, 0, 1, 128, 255};
    int mismatches = 0;
    int checks = 0;
    // Gives up after three mismatches to keep a systematic failure readable.
    for (int step = 0; step < 200 && mismatches < 3; ++step) {
        // A clip rectangle stays for the following steps until another is set. The corners can be
        // reversed or off the screen; the model uses whatever limits the kernel stored for them.
        if (dice.OneIn(3)) {
            const int16_t x1 = static_cast<int16_t>(dice.In(-10, SCREEN_WIDTH));
            const int16_t y1 = static_cast<int16_t>(dice.In(-10, SCREEN_HEIGHT));
            const int16_t x2 = static_cast<int16_t>(dice.In(-10, SCREEN_WIDTH + 10));
            const int16_t y2 = static_cast<int16_t>(dice.In(-10, SCREEN_HEIGHT + 10));
            if (dice.OneIn(2))
                SetClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
            else
                SetClipRect(x1, y1, x2, y2);
        }
        SetTranslucency(levels[dice.In(0, 4)]);
        // Passing 0 as the key makes 0 itself the new key in about a quarter of the steps.
        const uint32_t key = ImagePixel(dice, static_cast<uint32_t>(bytes), 0);
        SetTransparentPixel(dice.OneIn(2) ? -1 : static_cast<int32_t>(key));
        const Op op = static_cast<Op>(dice.In(0, OP_COUNT - 1));
        const ColourValue colour = RandomColour(dice, setup.bits);
        const uint32_t pixel = model.Convert(colour);
        // The arguments are drawn for every step, so the sequence is the
        // same whichever operation is tested; only the tested one runs the model.
        const bool checked = op == tested;
        if (checked) {
            // Has to happen before the kernel draws, so that both start from the same bytes.
            model.memory.assign(video, video + MODEL_MEMORY_BYTES);
            ++checks;
        }
        // Position and call count are taken before the operation as well; the model's walk starts
        // from this position.
        const uint16_t positionBefore = GraphicsState.WindowPosition;
        const uint32_t callsBefore = MachineWindowCallCount();
        model.touched.clear();
        // Whether every byte the operation reaches is touched in a fixed order.
        bool ordered = true;
        // Both stay empty, and so equal, for operations that fill no buffer.
        std::vector<uint8_t> got, want;
        std::string detail;

        switch (op) {
            case Op::PutPixel: {
                // Drawn in separate declarators, which run in order; as arguments of a call their
                // order would be unspecified.
                const int16_t x = dice.X(), y = dice.Y();
                PutPixel(x, y, colour);
                if (checked) model.Point(Row::Pixel, x, y, pixel);
                break;
            }
            case Op::HLine: {
                const int16_t y = dice.Y(), x1 = dice.X(), x2 = dice.X();
                DrawHLine(y, x1, x2, colour);
                if (checked) model.HLine(Row::Span, y, x1, x2, pixel);
                break;
            }
            case Op::FillBox:
            case Op::DrawBox: {
                const int16_t x1 = dice.X(), y1 = dice.Y(), x2 = dice.X(), y2 = dice.Y();
                if (op == Op::FillBox) FillBox(x1, y1, x2, y2, colour); else DrawBox(x1, y1, x2, y2, colour);
                if (checked) model.Box(x1, y1, x2, y2, pixel, op == Op::FillBox);
                break;
            }
            case Op::Line: {
                const int16_t x1 = dice.X(), y1 = dice.Y(), x2 = dice.X(), y2 = dice.Y();
                // Half of the lines are solid; a random style may have gaps anywhere.
                const uint16_t style = dice.OneIn(2) ? 0xFFFF : static_cast<uint16_t>(dice.In(0, 0xFFFF));
                DrawLine(x1, y1, x2, y2, colour, style);
                if (checked) model.Line(x1, y1, x2, y2, pixel, style);
                break;
            }
            case Op::Circle:
            case Op::Disc: {
                // Includes radii of zero and below, for which nothing may be drawn.
                const int16_t cx = dice.X(), cy = dice.Y(), r = static_cast<int16_t>(dice.In(-2, 90));
                if (op == Op::Circle) DrawCircle(cx, cy, r, colour); else FillCircle(cx, cy, r, colour);
                if (checked) model.Circle(cx, cy, r, pixel, op == Op::Disc);
                ordered = false;  // the points and rows come in an order of the kernel's choosing
                break;
            }
            case Op::Clear:
                ClearClipArea(colour);
                if (checked) model.Clear(pixel);
                break;
            case Op::PutImage:
            case Op::GetImage: {
                const int16_t x1 = dice.X(), y1 = dice.Y();
                // The second corner may lie on either side of the first, which GetImage has to
                // sort out. PutImage uses only the first corner and the size.
                const int16_t x2 = static_cast<int16_t>(x1 + dice.In(-60, 60));
                const int16_t y2 = static_cast<int16_t>(y1 + dice.In(-40, 40));
                const uint32_t width = static_cast<uint32_t>(std::abs(x2 - x1) + 1);
                const uint32_t height = static_cast<uint32_t>(std::abs(y2 - y1) + 1);
                std::vector<uint8_t> image(ImageSize(static_cast<int16_t>(width), static_cast<int16_t>(height)));
                ASSERT_EQ(image.size(), 4 + width * height * bytes);
                if (op == Op::GetImage) {
                    // Random contents reveal a write to bytes that GetImage must leave alone, such
                    // as those of pixels off the screen.
                    for (uint8_t& b : image) b = static_cast<uint8_t>(dice.In(0, 255));
                    got = want = image;
                    GetImage(x1, y1, x2, y2, got.data());
                    if (checked) model.ImageOut(x1, y1, x2, y2, want);
                    break;
                }
                WriteLe16(image.data(), 0, static_cast<uint16_t>(width - 1));
                WriteLe16(image.data(), 2, static_cast<uint16_t>(height - 1));
                for (uint32_t i = 0; i < width * height; ++i) {
                    // About one pixel in four equals this step's key, whether or not keying is
                    // switched on.
                    const uint32_t value = ImagePixel(dice, static_cast<uint32_t>(bytes), key);
                    for (int b = 0; b < bytes; ++b) image[4 + i * bytes + b] = static_cast<uint8_t>(value >> (8 * b));
                }
                PutImage(x1, y1, image.data());
                if (checked) model.Image(x1, y1, image.data());
                break;
            }
            case Op::GetRow:
            case Op::PutRow: {
                const int16_t y = dice.Y(), x1 = dice.X(), x2 = dice.X();
                // Sized for the whole span before clipping, because offsets into the buffer count
                // from its unclipped left end.
                std::vector<uint8_t> row((static_cast<uint32_t>(std::abs(x2 - x1)) + 1) * bytes);
                for (uint8_t& b : row) b = static_cast<uint8_t>(dice.In(0, 255));
                if (op == Op::GetRow) {
                    got = want = row;
                    GetRow(y, x1, x2, got.data());
                    if (checked) model.RowOut(y, x1, x2, want);
                } else {
                    // Plants the key in about a quarter of the pixels; random bytes alone would
                    // rarely match it in the wider formats.
                    for (size_t i = 0; i + bytes <= row.size(); i += bytes)
                        if (dice.OneIn(4)) std::memcpy(row.data() + i, &key, bytes);
                    PutRow(y, x1, x2, row.data());
                    if (checked) model.RowIn(y, x1, x2, row.data());
                }
                break;
            }
            case Op::Text: {
                std::string text;
                // Gives 0 to 12 characters, so empty text occurs, and leaves out the zero
                // character.
                for (int i = dice.In(0, 12); i > 0; --i) text += static_cast<char>(dice.In(1, 255));
                const ColourValue paper = RandomColour(dice, setup.bits);
                const int16_t x = dice.X(), y = dice.Y();
                PrintText(x, y, text, colour, paper);
                if (checked) model.Text(x, y, text, colour, paper);
                detail = "text of " + std::to_string(text.size());
                break;
            }
        }
        // An unchecked operation has still changed video memory and perhaps the window position,
        // which later steps start from.
        if (!checked) continue;
        SCOPED_TRACE(testing::Message() << "step " << step << ": level " << GraphicsState.TranslucencyLevel << " key "
                                        << GraphicsState.TransparentColour << " clip " << GraphicsState.ClipLeft << ","
                                        << GraphicsState.ClipTop << " " << GraphicsState.ClipRight << ","
                                        << GraphicsState.ClipBottom << " " << detail);
        if (std::memcmp(video, model.memory.data(), MODEL_MEMORY_BYTES) != 0) {
            uint32_t first = 0;
            while (video[first] == model.memory[first]) ++first;
            ADD_FAILURE() << "video memory differs first at byte " << first << ": " << int(video[first]) << " not "
                          << int(model.memory[first]);
            ++mismatches;
        }
        if (got != want) {
            ADD_FAILURE() << "the filled buffer differs from the model";
            ++mismatches;
        }
        // A blended 15/16-bit word across the window end is read whole before it is written.
        const bool revisits = (setup.bits == 15 || setup.bits == 16) && setup.padding % 2 == 1 &&
                              GraphicsState.TranslucencyLevel != 0;
        if (ordered && !revisits) {
            EXPECT_EQ(MachineWindowCallCount() - callsBefore, ModelWindowCalls(model.touched, positionBefore));
        }
    }
    // Every operation comes up in every screen's sequence.
    EXPECT_GT(checks, 0);
}

// Each test enters the mode anew and replays the full sequence, so none depends on another having
// run.
TEST_P(Reference, PutPixel) { ExpectMatchesTheModel(Op::PutPixel); }
TEST_P(Reference, DrawHLine) { ExpectMatchesTheModel(Op::HLine); }
TEST_P(Reference, FillBox) { ExpectMatchesTheModel(Op::FillBox); }
TEST_P(Reference, DrawBox) { ExpectMatchesTheModel(Op::DrawBox); }
TEST_P(Reference, DrawLine) { ExpectMatchesTheModel(Op::Line); }
TEST_P(Reference, DrawCircle) { ExpectMatchesTheModel(Op::Circle); }
TEST_P(Reference, FillCircle) { ExpectMatchesTheModel(Op::Disc); }
TEST_P(Reference, ClearClipArea) { ExpectMatchesTheModel(Op::Clear); }
TEST_P(Reference, PutImage) { ExpectMatchesTheModel(Op::PutImage); }
TEST_P(Reference, GetImage) { ExpectMatchesTheModel(Op::GetImage); }
TEST_P(Reference, GetRow) { ExpectMatchesTheModel(Op::GetRow); }
TEST_P(Reference, PutRow) { ExpectMatchesTheModel(Op::PutRow); }
TEST_P(Reference, DrawText) { ExpectMatchesTheModel(Op::Text); }

// Gives 11 screens for each of the 5 formats, 55 in all, and every operation is tested on each of
// them.
std::vector<Screen> Screens() {
    std::vector<Screen> setups;
    // The granularity only changes where the window is put: every one on
    // plain scan lines, two on padded ones; some draw on page 1.
    for (int bits : {8, 15, 16, 24, 32}) {
        for (uint16_t granularity : {1, 2, 4, 8, 16, 32, 64})
            setups.push_back({bits, granularity, 0, granularity == 32 ? int16_t{1} : int16_t{0}});
        for (uint16_t granularity : {4, 64}) {
            // One byte of padding starts every second scan line at an odd address; six bytes keep
            // 16-bit pixels even but leave 32-bit rows off a multiple of four.
            setups.push_back({bits, granularity, 1, 0});
            setups.push_back({bits, granularity, 6, 1});
        }
    }
    return setups;
}

INSTANTIATE_TEST_SUITE_P(Formats, Reference, ::testing::ValuesIn(Screens()),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             // GoogleTest needs distinct names of letters, digits and underscores,
                             // such as 16Bits4KbPad1. The page can be left out because no two
                             // screens differ in it alone.
                             return std::to_string(info.param.bits) + "Bits" + std::to_string(info.param.granularity) +
                                    "Kb" + "Pad" + std::to_string(info.param.padding);
                         });

}  // namespace
