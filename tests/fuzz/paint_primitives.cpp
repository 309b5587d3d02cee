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

int16_t Corner(FuzzBytes& in, bool across) { return across ? FuzzX(in) : FuzzY(in); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in{data, size};
    FuzzEnterMode(in);
    for (int step = 0; step < 16 && !in.Empty(); ++step) {
        const uint8_t op = in.Byte();
        const int16_t x1 = Corner(in, true), y1 = Corner(in, false), x2 = Corner(in, true), y2 = Corner(in, false);
        switch (op % 8) {
            case 0: FuzzClip(in); break;
            case 1: DrawBevelBox(x1, y1, x2, y2, FuzzColour(in), FuzzColour(in), FuzzColour(in)); break;
            case 2: DrawBevelFrame(x1, y1, x2, y2, FuzzColour(in), FuzzColour(in)); break;
            case 3: {
                const int16_t glyphSize = in.Byte() < 200 ? static_cast<int16_t>(in.Byte() % 40 - 4) : in.Int16();
                DrawGlyphButton(x1, y1, glyphSize, static_cast<int16_t>(in.Byte() % 14 - 1), FuzzColour(in),
                                FuzzColour(in), FuzzColour(in), FuzzColour(in));
                break;
            }
            case 4: DrawTextAt(x1, y1, AnyText(in), FuzzColour(in), FuzzColour(in)); break;
            default: {
                const std::string text = AnyText(in);
                const int16_t align = in.Byte() < 240 ? static_cast<int16_t>(in.Byte() & 1) : in.Int16();
                DrawTextInBox(x1, y1, x2, y2, text, align, FuzzColour(in), FuzzColour(in));
                break;
            }
        }
        FuzzCheckOnlyClipChanged();
    }
    return 0;
}
