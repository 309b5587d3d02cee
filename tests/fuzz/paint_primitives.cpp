// The painter's primitives with any text and box: DrawTextInBox above all
// (any bytes, carriage returns and zeros among them, any length, any box,
// narrower than a cell or reversed, any alignment), and the bevels and
// glyph buttons with extreme corners and sizes, in every pixel format and
// clip. Every call ends (the wrapping walk always moves on) and nothing
// outside the clip rectangle changes.
#include <string>

#include "fuzz/fuzz.h"
#include "fuzz/fuzz_screen.h"
#include "gfx/paint.h"

namespace {

std::string AnyText(FuzzBytes& in) {
    std::string text = in.Text(in.Byte() % 64);
    // Now and then a long one: many lines of a narrow box, or one that cannot fit.
    if (in.Byte() >= 240) {
        const size_t length = in.Word() % 20000;
        const char filler = in.Byte() & 1 ? '\r' : 'W';
        text.resize(length, filler);
    }
    return text;
}

// The colours of one call, read in order.
struct Colours {
    ColourValue a, b, c, d;
};
Colours AnyColours(FuzzBytes& in) { return {FuzzColour(in), FuzzColour(in), FuzzColour(in), FuzzColour(in)}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in{data, size};
    FuzzEnterMode(in);
    for (int step = 0; step < 16 && !in.Empty(); ++step) {
        const uint8_t op = in.Byte();
        const auto [x1, y1, x2, y2] = FuzzBox(in);
        switch (op % 8) {
            case 0: FuzzClip(in); break;
            case 1: {
                const Colours c = AnyColours(in);
                DrawBevelBox(x1, y1, x2, y2, c.a, c.b, c.c);
                break;
            }
            case 2: {
                const Colours c = AnyColours(in);
                DrawBevelFrame(x1, y1, x2, y2, c.a, c.b);
                break;
            }
            case 3: {
                const int16_t glyphSize = in.Byte() < 200 ? static_cast<int16_t>(in.Byte() % 40 - 4) : in.Int16();
                const int16_t glyph = static_cast<int16_t>(in.Byte() % 14 - 1);
                const Colours c = AnyColours(in);
                DrawGlyphButton(x1, y1, glyphSize, glyph, c.a, c.b, c.c, c.d);
                break;
            }
            case 4: {
                const std::string text = AnyText(in);
                const Colours c = AnyColours(in);
                DrawTextAt(x1, y1, text, c.a, c.b);
                break;
            }
            default: {
                const std::string text = AnyText(in);
                const int16_t align = in.Byte() < 240 ? static_cast<int16_t>(in.Byte() & 1) : in.Int16();
                const Colours c = AnyColours(in);
                DrawTextInBox(x1, y1, x2, y2, text, align, c.a, c.b);
                break;
            }
        }
        FuzzCheckOnlyClipChanged();
    }
    return 0;
}
