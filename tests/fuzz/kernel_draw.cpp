// The graphics kernel's drawing and image operations with extreme
// coordinates and sizes, in every pixel format, window granularity, scan
// line padding and page, with any clip rectangle, transparent colour and
// translucency level. After every operation nothing outside the clip
// rectangle of the active page has changed (scan line padding, other pages,
// the rest of video memory and the guard behind it); captured images and
// rows hold exactly the screen's visible pixels and leave the rest of the
// caller's buffer alone; every buffer is exactly as large as its image,
// so the sanitizers catch a byte read or written past it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "fuzz/fuzz_screen.h"
#include "kernel/kernel.h"

namespace {

// Buffers the target makes for a caller: larger images go through the
// dynamic-array forms with too short an array, which must do nothing.
constexpr uint64_t kBufferLimit = 4u << 20;

std::vector<uint8_t> blendTable(BLEND_TABLE_BYTES);
FuzzScreen& screen = fuzzScreen;

// Bytes of the pixel at screen (x, y) of the active page.
const uint8_t* ScreenPixel(int x, int y) {
    return FuzzVideo() + FuzzRowStart(y + GraphicsState.OriginY) + FuzzColumnByte(x);
}

bool OnScreen(int x, int y) { return x >= 0 && y >= 0 && x < screen.width && y < screen.height; }

void CaptureImage(FuzzBytes& in) {
    const auto [x1, y1, x2, y2] = FuzzBox(in);
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    const uint64_t width = static_cast<uint64_t>(std::abs(x2 - x1)) + 1, height = static_cast<uint64_t>(std::abs(y2 - y1)) + 1;
    const uint64_t size = IMAGE_HEADER_BYTES + width * height * static_cast<uint64_t>(screen.bytes);
    if (size > kBufferLimit) {
        std::vector<uint8_t> tooShort(static_cast<size_t>(in.Below(4096)), 0x5A);
        const std::vector<uint8_t> before = tooShort;
        GetImage(x1, y1, x2, y2, tooShort);
        FUZZ_CHECK(tooShort == before);
        return;
    }
    std::vector<uint8_t> buffer = FuzzPattern(static_cast<size_t>(size), 3);
    const std::vector<uint8_t> before = buffer;
    GetImage(x1, y1, x2, y2, buffer.data());
    if (!screen.formatMatchesMode || in.Byte() < 128) return;
    // Header and pixels as the screen holds them; off-screen pixels untouched.
    // Nothing at all for a rectangle wholly left of or above the screen, or
    // one whose ImageSize cannot be stated (a side of more than 65,535 bytes).
    const uint64_t sideLimit = 0xFFFF / static_cast<uint64_t>(screen.bytes);
    const bool nothing = left + static_cast<int>(width) - 1 < 0 || top + static_cast<int>(height) - 1 < 0 ||
                         width > sideLimit || height > sideLimit;
    if (nothing) {
        FUZZ_CHECK(buffer == before);
        return;
    }
    FUZZ_CHECK(ReadLe16(buffer.data(), 0) == static_cast<uint16_t>(width - 1));
    FUZZ_CHECK(ReadLe16(buffer.data(), 2) == static_cast<uint16_t>(height - 1));
    for (uint64_t row = 0; row < height; ++row) {
        for (uint64_t column = 0; column < width; ++column) {
            const size_t at = IMAGE_HEADER_BYTES + (row * width + column) * screen.bytes;
            const int x = left + static_cast<int>(column), y = top + static_cast<int>(row);
            const uint8_t* expected = OnScreen(x, y) ? ScreenPixel(x, y) : before.data() + at;
            FUZZ_CHECK(std::memcmp(buffer.data() + at, expected, screen.bytes) == 0);
        }
    }
}

void DrawImage(FuzzBytes& in) {
    const int16_t x = FuzzX(in), y = FuzzY(in);
    const uint16_t widthMinusOne = static_cast<uint16_t>(in.Byte() < 200 ? in.Byte() % 80 : in.Word());
    const uint16_t heightMinusOne = static_cast<uint16_t>(in.Byte() < 200 ? in.Byte() % 80 : in.Word());
    const uint64_t size = IMAGE_HEADER_BYTES + (widthMinusOne + 1ull) * (heightMinusOne + 1ull) * screen.bytes;
    std::vector<uint8_t> buffer = FuzzPattern(size > kBufferLimit ? in.Below(4096) + IMAGE_HEADER_BYTES : size, in.Byte());
    WriteLe16(buffer.data(), 0, widthMinusOne);
    WriteLe16(buffer.data(), 2, heightMinusOne);
    if (size > kBufferLimit || in.Byte() < 64) {
        PutImage(x, y, buffer);  // the array form: too short an array draws nothing
    } else {
        PutImage(x, y, buffer.data());
    }
}

void Row(FuzzBytes& in, bool put) {
    const int16_t y = FuzzY(in), x1 = FuzzX(in), x2 = FuzzX(in);
    const size_t size = (static_cast<size_t>(std::abs(x2 - x1)) + 1) * screen.bytes;
    std::vector<uint8_t> buffer = FuzzPattern(size, in.Byte());
    if (put) return PutRow(y, x1, x2, buffer.data());
    const std::vector<uint8_t> before = buffer;
    GetRow(y, x1, x2, buffer.data());
    if (!screen.formatMatchesMode) return;
    const int first = std::min(x1, x2);
    for (size_t column = 0; column * screen.bytes < size; ++column) {
        const int x = first + static_cast<int>(column);
        const uint8_t* expected = OnScreen(x, y) ? ScreenPixel(x, y) : before.data() + column * screen.bytes;
        FUZZ_CHECK(std::memcmp(buffer.data() + column * screen.bytes, expected, screen.bytes) == 0);
    }
}

void Convert(FuzzBytes& in) {
    const int16_t count = in.Byte() < 200 ? static_cast<int16_t>(in.Byte() - 16) : in.Int16();
    const size_t pixels = count > 0 ? static_cast<size_t>(count) : 0;
    const std::vector<uint8_t> table = FuzzPattern(1024, 9), nibbleTable = FuzzPattern(64, 11);
    switch (in.Byte() % 3) {
        case 0: {
            std::vector<uint8_t> out(pixels * screen.bytes);
            const std::vector<uint8_t> source = FuzzPattern(pixels * 3, 1);
            ConvertRgbRow(out.data(), source.data(), count);
            break;
        }
        case 1: {
            std::vector<uint8_t> out(pixels * screen.bytes);
            const std::vector<uint8_t> source = FuzzPattern(pixels, 2);
            ConvertIndexedRow(table.data(), out.data(), source.data(), count);
            break;
        }
        default: {
            std::vector<uint8_t> out(pixels / 2 * 2 * screen.bytes);
            const std::vector<uint8_t> source = FuzzPattern(pixels / 2, 4);
            ConvertNibbleRow(nibbleTable.data(), out.data(), source.data(), count);
            break;
        }
    }
}

std::vector<uint8_t> AnyImage(FuzzBytes& in) {
    const uint16_t w = static_cast<uint16_t>(in.Byte() < 220 ? in.Byte() % 40 : in.Word() % 2048);
    const uint16_t h = static_cast<uint16_t>(in.Byte() < 220 ? in.Byte() % 40 : in.Word() % 2048);
    std::vector<uint8_t> image = FuzzPattern(IMAGE_HEADER_BYTES + (w + 1ull) * (h + 1ull) * screen.bytes, in.Byte());
    WriteLe16(image.data(), 0, w);
    WriteLe16(image.data(), 2, h);
    return image;
}

// B is read as an image of A's size, whatever its own header says.
void Blend(FuzzBytes& in) {
    std::vector<uint8_t> a = AnyImage(in);
    std::vector<uint8_t> b = FuzzPattern(a.size(), in.Byte());
    WriteLe32(b.data(), 0, in.Dword());
    BlendImages(in.Int16(), a.data(), b.data());
}

void Text(FuzzBytes& in) {
    std::string text = in.Text(in.Byte() % 24);
    const int16_t x = FuzzX(in), y = FuzzY(in);
    const ColourValue ink = FuzzColour(in), paper = FuzzColour(in);
    if (in.Byte() & 1) return PrintText(x, y, text, ink, paper);
    text.push_back('\0');
    DrawText(x, y, reinterpret_cast<const uint8_t*>(text.data()), ink, paper);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in{data, size};
    FuzzEnterMode(in);
    for (int step = 0; step < 32 && !in.Empty(); ++step) {
        const uint8_t op = in.Byte();
        switch (op % 24) {
            case 0: FuzzClip(in); break;
            case 1: SetTransparentColour(FuzzColour(in)); break;
            case 2: SetTranslucency(in.Byte() < 128 ? 0 : in.Int16()); break;
            case 3: SetActivePage(in.Int16() % 4); break;
            case 4: SetBlendTable(in.Byte() & 1 ? blendTable.data() : nullptr); break;
            case 5: SelectFont(in.Int16() % 4); break;
            case 6: {
                const int16_t x = FuzzX(in), y = FuzzY(in);
                PutPixel(x, y, FuzzColour(in));
                break;
            }
            case 7: {
                const int16_t x = FuzzX(in), y = FuzzY(in);
                const GraphicsRecord& g = GraphicsState;
                const bool inside = x >= g.ClipLeft && x < g.ClipRight && y >= g.ClipTop && y < g.ClipBottom;
                const ColourValue pixel = GetPixel(x, y);
                if (!inside) FUZZ_CHECK(pixel == -1);
                break;
            }
            case 8: {
                const int16_t y = FuzzY(in), x1 = FuzzX(in), x2 = FuzzX(in);
                DrawHLine(y, x1, x2, FuzzColour(in));
                break;
            }
            case 9: {
                const FuzzCorners c = FuzzBox(in);
                const ColourValue colour = FuzzColour(in);
                DrawLine(c.x1, c.y1, c.x2, c.y2, colour, in.Word());
                break;
            }
            case 10: {
                const FuzzCorners c = FuzzBox(in);
                DrawBox(c.x1, c.y1, c.x2, c.y2, FuzzColour(in));
                break;
            }
            case 11: {
                const FuzzCorners c = FuzzBox(in);
                FillBox(c.x1, c.y1, c.x2, c.y2, FuzzColour(in));
                break;
            }
            case 12:
            case 13: {
                const int16_t x = FuzzX(in), y = FuzzY(in), r = in.Coordinate(64);
                const ColourValue colour = FuzzColour(in);
                if (op % 24 == 12) DrawCircle(x, y, r, colour); else FillCircle(x, y, r, colour);
                break;
            }
            case 14: ClearClipArea(FuzzColour(in)); break;
            case 15: CaptureImage(in); break;
            case 16: case 17: DrawImage(in); break;
            case 18: Row(in, false); break;
            case 19: Row(in, true); break;
            case 20: Convert(in); break;
            case 21: Blend(in); break;
            case 22: Text(in); break;
            default:
                // The format changed under the mode: pixels then land anywhere
                // in video memory, but never outside it and its guard.
                if (in.Byte() < 16) {
                    const PixelFormatCode code = static_cast<PixelFormatCode>(in.Below(6));
                    SetPixelFormat(code);
                    screen.formatMatchesMode = false;
                    screen.bytes = GraphicsState.BytesPerPixel;
                }
                break;
        }
        FuzzCheckOnlyClipChanged();
    }
    return 0;
}
