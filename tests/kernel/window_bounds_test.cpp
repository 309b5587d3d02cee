// Every drawing operation through a window that the adapter places past the
// end of video memory, where it shows its own scratch buffer of exactly the
// window's 65,536 bytes: under the sanitizer build any access that leaves
// the window, at either end, stops the test. Wide screens, every format,
// every granularity, odd and even pitches, random clips, origins,
// translucency and keys. No pixel is checked here (the reference tests do
// that), only that nothing reaches past the window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/kernel_machine.h"
#include "platform/machine.h"
#include "platform/platform.h"

namespace {

TEST(WindowBounds, NoOperationReachesPastTheWindowItDrawsThrough) {
    constexpr int WIDTH = 1600, HEIGHT = 64;
    std::vector<uint8_t> table(BLEND_TABLE_BYTES, 0x33);
    for (int bits : {8, 15, 16, 24, 32}) {
        for (uint16_t granularity : {1, 4, 16, 64}) {
            for (uint16_t padding : {0, 1, 2, 3, 6, 61}) {
                SCOPED_TRACE(testing::Message() << bits << " bits, " << granularity << " KB, padding " << padding);
                const int bytes = BytesForBits(bits);
                const uint16_t pitch = static_cast<uint16_t>(WIDTH * bytes + padding);
                // Room for one screen; rows past it put the window past video memory.
                const uint32_t memory = (static_cast<uint32_t>(pitch) * HEIGHT + 0xFFFFu) & ~0xFFFFu;
                EnterTestMode(bits, WIDTH, HEIGHT, granularity, padding ? pitch : 0, memory);
                SelectFont(1);
                SetBlendTable(table.data());
                const uint32_t rowsInMemory = memory / pitch;
                TestDice dice(static_cast<uint32_t>(bits * 977 + granularity * 31 + padding));
                std::vector<uint8_t> buffer;
                // Moves the window off video memory before the first operation.
                SetDrawOrigin(0, static_cast<uint16_t>(rowsInMemory + 1));
                PutPixel(0, 0, 0);
                for (int step = 0; step < 400; ++step) {
                    // Every row of the screen lies past video memory (none near the 16-bit wrap).
                    const uint16_t originY = static_cast<uint16_t>(
                        dice.In(static_cast<int32_t>(rowsInMemory) + 1,
                                std::min<int32_t>(0xFFFF - HEIGHT, static_cast<int32_t>(rowsInMemory) + 3000)));
                    SetDrawOrigin(static_cast<uint16_t>(dice.In(0, 3)), originY);
                    if (dice.OneIn(2))
                        SetClipRect(0, 0, WIDTH, HEIGHT);
                    else
                        SetClipRect(static_cast<int16_t>(dice.In(-5, WIDTH)), static_cast<int16_t>(dice.In(-5, HEIGHT)),
                                    static_cast<int16_t>(dice.In(-5, WIDTH + 5)),
                                    static_cast<int16_t>(dice.In(-5, HEIGHT + 5)));
                    const int16_t levels[] = {0, 0, 1, 128};
                    SetTranslucency(levels[dice.In(0, 3)]);
                    SetTransparentPixel(dice.OneIn(2) ? -1 : dice.In(0, 3));
                    const ColourValue colour = dice.OneIn(2) ? 0x123456 : static_cast<ColourValue>(dice.In(0, 0x7FFFFFFF));
                    const int16_t x1 = static_cast<int16_t>(dice.In(-50, WIDTH + 50));
                    const int16_t x2 = static_cast<int16_t>(dice.In(-50, WIDTH + 50));
                    const int16_t y1 = static_cast<int16_t>(dice.In(-20, HEIGHT + 20));
                    const int16_t y2 = static_cast<int16_t>(dice.In(-20, HEIGHT + 20));
                    switch (dice.In(0, 10)) {
                        case 0: FillBox(x1, y1, x2, y2, colour); break;
                        case 1: DrawBox(x1, y1, x2, y2, colour); break;
                        case 2: DrawLine(x1, y1, x2, y2, colour, dice.OneIn(2) ? 0xFFFF : 0xF0F0); break;
                        case 3: DrawHLine(y1, x1, x2, colour); break;
                        case 4: ClearClipArea(colour); break;
                        case 5: {
                            std::string text;
                            for (int i = dice.In(1, 220); i > 0; --i) text += static_cast<char>(dice.In(1, 255));
                            PrintText(x1, y1, text, colour, dice.OneIn(3) ? -1 : 0x654321);
                            break;
                        }
                        case 6:
                        case 7: {
                            const int w = std::abs(x2 - x1) + 1, h = std::abs(y2 - y1) + 1;
                            buffer.assign(ImageSize(static_cast<int16_t>(w), static_cast<int16_t>(h)), 0x5A);
                            GetImage(x1, y1, x2, y2, buffer.data());
                            // GetImage leaves the header alone when it captures nothing.
                            WriteLe16(buffer.data(), 0, static_cast<uint16_t>(w - 1));
                            WriteLe16(buffer.data(), 2, static_cast<uint16_t>(h - 1));
                            PutImage(static_cast<int16_t>(dice.In(-50, WIDTH)), static_cast<int16_t>(dice.In(-20, HEIGHT)),
                                     buffer.data());
                            break;
                        }
                        case 8: {
                            buffer.assign((static_cast<size_t>(std::abs(x2 - x1)) + 1) * 4, 0x11);
                            GetRow(y1, x1, x2, buffer.data());
                            PutRow(y1, x2, x1, buffer.data());
                            break;
                        }
                        case 9: {
                            buffer.assign((static_cast<size_t>(std::abs(x2 - x1)) + 1) * 3, 0x11);
                            GetRowRgb(y1, x1, x2, buffer.data());
                            break;
                        }
                        default:
                            FillCircle(x1, y1, static_cast<int16_t>(dice.In(1, 200)), colour);
                            DrawCircle(x2, y2, static_cast<int16_t>(dice.In(1, 200)), colour);
                            break;
                    }
                    const uint8_t* window = VideoWindow();
                    ASSERT_TRUE(window < MachineVideoMemory() || window >= MachineVideoMemory() + memory + 65536)
                        << "the window should show the scratch buffer, step " << step;
                }
            }
        }
    }
}

}  // namespace
