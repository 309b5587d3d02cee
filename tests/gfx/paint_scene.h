// What the painting tests share: a mode entered through the mode set in any
// pixel format, colours that every format can hold, and an expected picture
// built from the drawing rules (filled boxes, bevel edges, BIOS-font text,
// glyph buttons from their written-out pictures) to compare with the screen.
//
//   class MyTest : public PaintTest {};
//   TEST_P(MyTest, Something) {
//       ... draw ...
//       Expected want(x, y, w, h, colours.background);
//       want.Bevel(...); want.Text(...);
//       EXPECT_TRUE(Matches(want));
//   }
//   INSTANTIATE_TEST_SUITE_P(Formats, MyTest, ::testing::ValuesIn(PAINT_FORMATS), FormatName);
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/forms.h"
#include "core/globals.h"
#include "core/objects.h"
#include "kernel/kernel.h"
#include "platform/platform.h"
#include "support/picture.h"
#include "support/test_reset.h"
#include "svga/svga.h"

#include "gfx/glyph_pictures.h"

// ---- Formats and colours ------------------------------------------------------------------

struct PaintFormat {
    int bits;
    uint16_t granularityKb;
};

// Every pixel format, and one at a 4 KB window granularity, where a row of
// the screen crosses many window positions.
inline const PaintFormat PAINT_FORMATS[] = {{8, 64}, {15, 64}, {16, 64}, {24, 64}, {32, 64}, {16, 4}};

inline std::string FormatName(const ::testing::TestParamInfo<PaintFormat>& info) {
    return std::to_string(info.param.bits) + "bits" + std::to_string(info.param.granularityKb) + "kb";
}

// The toolkit's colour globals and the colours tests draw with, all
// different from each other so that every pixel tells which one it is: in
// 8-bit modes palette indices, in 15 and 16 bits components of five bits, in
// 24 and 32 bits the demonstration's own colours.
struct PaintColours {
    ColourValue face, highlight, shadow, activeTitle, fieldFace;
    ColourValue text;        // what tests give PR_TEXTCOLOR
    ColourValue background;  // the screen before the paint
    ColourValue other;       // a further colour for edges and fills
};

inline PaintColours ColoursFor(int bits) {
    if (bits == 8) return {7, 15, 8, 1, 3, 4, 2, 5};
    if (bits == 15 || bits == 16) return {0x101010, 0x1F1F1F, 0x070707, 0x00001F, 0x0C0C0C, 0x1F0000, 0x001F00, 0x1F001F};
    return {0x808080, 0xFFFFFF, 0x3C3C3C, 0x0000FF, 0x707070, 0xFF0000, 0x00A000, 0xFF00FF};
}

// The pixel a colour value becomes in video memory, by the packing rules.
inline uint32_t PackColour(int bits, ColourValue colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    switch (bits) {
    case 8: return c & 0xFF;
    case 15: return (r * 1024 + (g % 32) * 32 + b % 32) % 65536;
    case 16: return (r % 32) * 2048 + (g % 64) * 32 + b % 32;
    case 24: return c & 0xFFFFFF;
    default: return c;
    }
}

// ---- The expected picture ------------------------------------------------------------------

// A rectangle of the screen as it must look, in colour values.
// Everything outside it is out of the comparison; drawing operations here
// are cut at its edges.
class Expected {
public:
    Expected(int left, int top, int width, int height, ColourValue background)
        : left_(left), top_(top), width_(width), height_(height),
          pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), background) {}

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }

    ColourValue At(int x, int y) const { return pixels_[Index(x, y)]; }

    void Pixel(int x, int y, ColourValue c) {
        if (x >= left_ && x < left_ + width_ && y >= top_ && y < top_ + height_) pixels_[Index(x, y)] = c;
    }
    // Both corners included, in any order.
    void Fill(int x1, int y1, int x2, int y2, ColourValue c) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
            for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) Pixel(x, y, c);
        }
    }
    // Edges of a box whose corners are in order: top and left light, then
    // bottom and right dark, which so take the corners (x2, y1) and (x1, y2).
    void Frame(int x1, int y1, int x2, int y2, ColourValue light, ColourValue dark) {
        Fill(x1, y1, x2, y1, light);
        Fill(x1, y1, x1, y2, light);
        Fill(x1, y2, x2, y2, dark);
        Fill(x2, y1, x2, y2, dark);
    }
    // The inside filled first (nothing when the box is two pixels or less across).
    void Bevel(int x1, int y1, int x2, int y2, ColourValue light, ColourValue fill, ColourValue dark) {
        if (x2 - x1 >= 2 && y2 - y1 >= 2) Fill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, fill);
        Frame(x1, y1, x2, y2, light, dark);
    }
    // Text in the 8 x 16 BIOS font: each cell's pixel is the ink where the
    // glyph's bit is set, else the paper.
    void Text(int x, int y, const std::string& text, ColourValue ink, ColourValue paper) {
        const uint8_t* font = BiosFontTable(0x06);
        for (size_t i = 0; i < text.size(); ++i) {
            const uint8_t* glyph = font + static_cast<uint8_t>(text[i]) * 16;
            for (int row = 0; row < 16; ++row) {
                for (int k = 0; k < 8; ++k) {
                    const bool ink_ = (glyph[row] >> (7 - k)) & 1;
                    Pixel(x + static_cast<int>(i) * 8 + k, y + row, ink_ ? ink : paper);
                }
            }
        }
    }
    // An ASCII picture at (x, y); characters the legend lacks are left as they are.
    void Picture(int x, int y, const std::vector<std::string>& rows,
                 const std::vector<std::pair<char, ColourValue>>& legend) {
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t k = 0; k < rows[r].size(); ++k) {
                for (const auto& [ch, colour] : legend) {
                    if (rows[r][k] == ch) Pixel(x + static_cast<int>(k), y + static_cast<int>(r), colour);
                }
            }
        }
    }
    // A glyph button of the written-out table.
    void GlyphButton(int x, int y, int size, int16_t glyph, ColourValue light, ColourValue fill,
                     ColourValue glyphColour, ColourValue dark) {
        Picture(x, y, GlyphPicture(glyph, size), {{'L', light}, {'.', fill}, {'#', glyphColour}, {'D', dark}});
    }

private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y - top_) * static_cast<size_t>(width_) + static_cast<size_t>(x - left_);
    }
    int left_, top_, width_, height_;
    std::vector<ColourValue> pixels_;
};

// ---- The fixture ------------------------------------------------------------------------------

// A fresh machine in a 640 x 480 mode of the parameter's format, set by the
// mode set (so the 8 x 16 font is selected), the screen filled with the
// background colour, fresh toolkit tables and the test colours in the globals.
class PaintTest : public ::testing::TestWithParam<PaintFormat> {
protected:
    static constexpr int16_t kWidth = 640;
    static constexpr int16_t kHeight = 480;

    PaintColours colours{};
    int bits = 32;

    void SetUp() override { EnterMode(GetParam(), kWidth, kHeight); }

    void EnterMode(const PaintFormat& format, int16_t width, int16_t height) {
        MachineConfig config = TestMachineConfig();
        config.windowGranularityKb = format.granularityKb;
        TestReset(config);
        int16_t w = width, h = height, b = static_cast<int16_t>(format.bits);
        SetGraphicsMode(w, h, b);
        bits = format.bits;
        colours = ColoursFor(bits);
        FillBox(0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1), colours.background);

        CreateObjectTables();
        ScreenWidth = width;
        ScreenHeight = height;
        TitleHeight = DEFAULT_TITLE_HEIGHT;
        ColourFace = colours.face;
        ColourHighlight = colours.highlight;
        ColourShadow = colours.shadow;
        ColourActiveTitle = colours.activeTitle;
        ColourFieldFace = colours.fieldFace;
    }

    uint8_t desktopRecord[PROPERTY_RECORD_BYTES] = {};
    uint8_t formRecord[PROPERTY_RECORD_BYTES] = {};
    uint8_t controlRecord[PROPERTY_RECORD_BYTES] = {};

    // On a background screen and fresh tables, the desktop (1), a form over
    // the whole screen (2) and one control of it (3), placed at (x, y) as a
    // layout would place it, shown, its text colour the test's.
    ObjectHandle PlaceControl(int16_t type, int16_t x, int16_t y, int16_t w, int16_t h,
                              const std::string& caption = "") {
        FillBox(0, 0, kWidth - 1, kHeight - 1, colours.background);
        CreateObjectTables();
        CreateForm(desktopRecord, 1, 0, 0, 0, 0, "Main Form");
        CreateForm(formRecord, 1, 0, 0, kWidth - 1, kHeight - 1, "Form");
        CreateControl(controlRecord, formRecord, type, 1, 0, 0, w, h, caption);
        const ObjectHandle control = 3;
        SetProp(control, PR_ABSLEFT, x);
        SetProp(control, PR_ABSTOP, y);
        SetProp(control, PR_SHOWN, 1);
        SetPropLong(control, PR_TEXTCOLOR, colours.text);
        return control;
    }

    Expected Background(int left, int top, int width, int height) const {
        return Expected(left, top, width, height, colours.background);
    }

    ::testing::AssertionResult Matches(const Expected& want) const {
        const int b = bits;
        return ScreenMatches({want.left(), want.top(), want.width(), want.height()},
                             [&want, b](int x, int y) { return PackColour(b, want.At(x, y)); });
    }
};
