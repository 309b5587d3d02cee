// Translucency by operation and pixel format: each drawing operation puts
// one new pixel over a known old one at levels 1 and 128, and the result is
// the plain new pixel, the blend table's entry, the component blend or the
// byte halves, as the kernel's translucency table gives for that operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/kernel_machine.h"
#include "platform/platform.h"

namespace {

// The order matters: OpName uses the value as an index into its names, and the main test counts
// from 0 up to Clear. Clear therefore has to stay last, and a new operation needs a name at the
// same position, a case in Draw and a rule in Expected.
enum class Op { PutPixel, DrawLine, DrawCircle, DrawText, DrawHLine, FillBox, FillCircle, DrawBox, PutImage, PutRow, Clear };
enum class Outcome { Plain, Table, Blend, Halves };

const char* OpName(Op op) {
    static const char* const names[] = {"PutPixel", "DrawLine", "DrawCircle", "DrawText", "DrawHLine", "FillBox",
                                        "FillCircle", "DrawBox", "PutImage", "PutRow", "ClearClipArea"};
    return names[static_cast<int>(op)];
}

// The table, row by row: what each operation does in each format.
Outcome Expected(Op op, int bits, int level) {
    // Clearing ignores the level in every format, so this comes before any look at the depth.
    if (op == Op::Clear) return Outcome::Plain;
    // These four share the halving rule in 24 bits, where the other operations store the new pixel
    // unchanged.
    const bool pixelRow = op == Op::PutPixel || op == Op::DrawLine || op == Op::DrawCircle || op == Op::DrawText;
    switch (bits) {
        case 8: return level == 1 && op != Op::PutRow ? Outcome::Table : Outcome::Plain;
        case 24: return level == 1 && pixelRow ? Outcome::Halves : Outcome::Plain;
        // 15, 16 and 32 bits blend at both tested levels, whichever operation draws.
        default: return Outcome::Blend;
    }
}

// The unequal factors make a swapped lookup show up. New 0x9C over old 0x21 gives 1192, which is
// 0xA8 in a byte; the other way round gives 0xBC.
uint8_t TableEntry(uint32_t newIndex, uint32_t oldIndex) {
    return static_cast<uint8_t>(newIndex * 7 + oldIndex * 3 + 1);
}

// Moves o towards n by level/256 of the distance, rounding down. Integer division rounds towards
// zero, so a falling component needs the +255: from 193 to 35 at level 1 the product is -158, the
// step is -1 and the result 192, not 193.
int32_t Mix(int32_t o, int32_t n, int32_t level) {
    const int32_t product = (n - o) * level;
    return o + (product >= 0 ? product / 256 : -((-product + 255) / 256));  // floor
}

uint32_t ExpectedPixel(Outcome outcome, int bits, int level, uint32_t oldPixel, uint32_t newPixel) {
    switch (outcome) {
        case Outcome::Plain: return newPixel;
        case Outcome::Table: return TableEntry(newPixel, oldPixel);
        case Outcome::Halves: {
            uint32_t result = 0;
            // Each byte is halved before the sum, so both low bits are lost: 0x23 over 0xC1 gives
            // 17 + 96 = 113, where halving the sum would give 114.
            for (int s = 0; s < 24; s += 8) result |= (((newPixel >> s) & 0xFF) / 2 + ((oldPixel >> s) & 0xFF) / 2) << s;
            return result;
        }
        case Outcome::Blend: break;
    }
    if (bits == 32) {
        uint32_t result = 0;
        for (int s = 0; s < 24; s += 8)
            result |= static_cast<uint32_t>(Mix((oldPixel >> s) & 0xFF, (newPixel >> s) & 0xFF, level)) << s;
        return result;
    }
    const int greenBits = bits == 15 ? 5 : 6, redShift = bits == 15 ? 10 : 11;
    // Red is the top field and is shifted down without a mask, so a 15-bit pixel must have bit 15
    // clear or it would count as red.
    const int32_t r = Mix(oldPixel >> redShift, newPixel >> redShift, level);
    const int32_t g = Mix((oldPixel >> 5) & ((1 << greenBits) - 1), (newPixel >> 5) & ((1 << greenBits) - 1), level);
    const int32_t b = Mix(oldPixel & 31, newPixel & 31, level);
    return static_cast<uint32_t>((r << redShift) | (g << 5) | b) & 0xFFFF;
}

// Draws `colour` with the operation so that it covers pixel (4, 4).
void Draw(Op op, ColourValue colour, uint32_t pixel, int bits) {
    // Four header bytes, then room for the widest pixel. The header holds width - 1 and height -
    // 1, so zeros mean a 1 x 1 image; PutRow has no header and starts at the pixel.
    std::vector<uint8_t> image(4 + 4, 0);
    WriteLe32(image.data(), 4, pixel);
    switch (op) {
        case Op::PutPixel: PutPixel(4, 4, colour); break;
        case Op::DrawLine: DrawLine(4, 4, 4, 4, colour, 0xFFFF); break;
        // With radius 1 around (4, 5), the circle's topmost point is (4, 4).
        case Op::DrawCircle: DrawCircle(4, 5, 1, colour); break;
        case Op::DrawText: {
            const uint8_t text[] = {0xDB, 0};  // the full block
            // The cell spans columns 0 to 7 from row 4 down, so its first row covers the pixel.
            DrawText(0, 4, text, colour, -1);
            break;
        }
        case Op::DrawHLine: DrawHLine(4, 0, 8, colour); break;
        case Op::FillBox: FillBox(2, 2, 6, 6, colour); break;
        case Op::FillCircle: FillCircle(4, 4, 2, colour); break;
        case Op::DrawBox: DrawBox(4, 2, 8, 6, colour); break;  // (4, 4) is a side pixel
        case Op::PutImage: PutImage(4, 4, image.data()); break;
        case Op::PutRow: PutRow(4, 4, 4, image.data() + 4); break;
        case Op::Clear:
            SetClipRect(4, 4, 5, 5);
            ClearClipArea(colour);
            break;
    }
    (void)bits;
}

struct FormatCase {
    int bits;
    ColourValue oldColour, newColour;
};

// In the rows above 8 bits some colour bytes rise from old to new and others fall, so blending is
// tried in both directions.
const FormatCase FORMATS[] = {
    {8, 0x21, 0x9C},
    {15, 0x03140A, 0x1C021E},
    {16, 0x03300A, 0x1C051E},
    {24, 0x2040C1, 0xC18023},
    {32, 0x2040C1, 0xC18023},
};

TEST(Translucency, EachOperationFollowsItsRowOfTheTable) {
    std::vector<uint8_t> table(BLEND_TABLE_BYTES);
    // The new index selects the row of 256 entries and the old one the place within it.
    for (uint32_t n = 0; n < 256; ++n)
        for (uint32_t o = 0; o < 256; ++o) table[n * 256 + o] = TableEntry(n, o);
    for (const FormatCase& format : FORMATS) {
        for (int level : {1, 128}) {
            for (int o = 0; o <= static_cast<int>(Op::Clear); ++o) {
                const Op op = static_cast<Op>(o);
                SCOPED_TRACE(testing::Message() << OpName(op) << ", " << format.bits << " bits, level " << level);
                EnterTestMode(format.bits, 64, 32);
                SelectFont(1);
                // Column 4 is bit 3 of the glyph row, hence 0x08. Without this check a different
                // font would look like a translucency failure in DrawText.
                ASSERT_EQ(BiosFontTable(0x06)[0xDB * 16] & 0x08, 0x08) << "the block glyph's row 0 covers column 4";
                SetBlendTable(table.data());
                const uint32_t oldPixel = TestPixelValue(format.bits, format.oldColour);
                const uint32_t newPixel = TestPixelValue(format.bits, format.newColour);
                SetVideoPixel(4, 4, oldPixel);
                SetTranslucency(static_cast<int16_t>(level));
                // Both forms of the new colour are passed because the image operations take pixel
                // bytes as stored, while the others take a colour.
                Draw(op, format.newColour, newPixel, format.bits);
                const Outcome outcome = Expected(op, format.bits, level);
                EXPECT_EQ(VideoPixel(4, 4), ExpectedPixel(outcome, format.bits, level, oldPixel, newPixel))
                    << "outcome " << static_cast<int>(outcome);
            }
        }
    }
}

TEST(Translucency, ThirtyTwoBitRedOverBlueAtLevel128) {
    EnterTestMode(32, 64, 32);
    SetVideoPixel(1, 1, 0x0000FF);
    SetTranslucency(128);
    PutPixel(1, 1, 0xFF0000);
    // Red climbs by 127.5, cut to 127; blue falls by 127.5, rounded down to -128, leaving 127.
    // Both end at 0x7F.
    EXPECT_EQ(GetPixel(1, 1), 0x7F007F);
}

TEST(Translucency, OnlyTheLowByteOfTheLevelCounts) {
    EnterTestMode(32, 64, 32);
    // 0x100 has a zero low byte, so the level becomes 0 and the red pixel replaces the blue one
    // outright.
    SetTranslucency(0x100);
    EXPECT_EQ(GraphicsState.TranslucencyLevel, 0);
    SetVideoPixel(1, 1, 0x0000FF);
    PutPixel(1, 1, 0xFF0000);
    EXPECT_EQ(GetPixel(1, 1), 0xFF0000);
}

TEST(Translucency, EightBitsWithoutABlendTableStorePlainly) {
    EnterTestMode(8, 64, 32);
    SetVideoPixel(1, 1, 0x21);
    SetTranslucency(1);
    PutPixel(1, 1, 0x9C);
    // The box covers (4, 4), so a filled area is checked as well as a single pixel.
    FillBox(3, 3, 5, 5, 0x9D);
    EXPECT_EQ(VideoPixel(1, 1), 0x9Cu);
    EXPECT_EQ(VideoPixel(4, 4), 0x9Du);
}

TEST(Translucency, HalvesAcrossAWindowBoundaryGoByteByByte) {
    // The 24-bit pixel at offset 65534 of bank 1: blue and green in bank 1,
    // red in bank 2, each byte halved with the one under it.
    EnterTestMode(24, 640, 480);
    int x, y;
    PixelAtBankOffset(1, 65534, 640, x, y);
    SetVideoPixel(x, y, 0x204060);
    SetTranslucency(1);
    // Read after the setup, so that only the calls made by PutPixel are counted.
    const uint32_t calls = MachineWindowCallCount();
    PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 0xA0C0E0);
    // By bytes: 0x10 + 0x50, 0x20 + 0x60 and 0x30 + 0x70.
    EXPECT_EQ(VideoPixel(x, y), 0x6080A0u);
    EXPECT_EQ(MachineWindowCallCount() - calls, 4u) << "one switch between the bytes";
}

}  // namespace
