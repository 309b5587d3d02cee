// Drawing pages, and the kernel's small services.
#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "kernel/kernel_machine.h"
#include "platform/machine.h"
#include "support/picture.h"

namespace {

// Checks page selection and a few kernel services by calling the kernel and comparing its answer,
// its state or video memory with values worked out beforehand. A test that needs the machine
// enters a mode first, which also resets what an earlier test left. The page test gives the
// machine memory for exactly four 640 x 480 pages of one byte per pixel, so page 3 is the last.
TEST(Pages, TheActivePageIsTheLowByteSignedAndClamped) {
    EnterTestMode(8, 640, 480, 64, 0, 4 * 640 * 480);
    ASSERT_EQ(GetPageCount(), 3);
    // 0x1FF has the low byte FFh, which is -1 and clamps to 0; 0x102 keeps only its 2; 80h is -128
    // and clamps as well.
    struct {
        int16_t asked, page;
    } const cases[] = {{1, 1}, {3, 3}, {7, 3}, {-1, 0}, {0x1FF, 0}, {0x102, 2}, {0x80, 0}};
    for (const auto& c : cases) {
        SetActivePage(c.asked);
        EXPECT_EQ(GetActivePage(), c.page) << c.asked;
        EXPECT_EQ(GraphicsState.OriginY, c.page * 480) << c.asked;
        EXPECT_EQ(GraphicsState.OriginX, 0);
    }
}

TEST(Services, RotateLeft16) {
    // Counts work modulo 16: 20 turns by 4, and -4 by 12, the same as 4 to the right.
    struct {
        uint16_t value;
        int16_t count;
        uint16_t result;
    } const cases[] = {{0x8001, 1, 0x0003}, {0x1234, 0, 0x1234}, {0x1234, 16, 0x1234},
                       {0x1234, 4, 0x2341}, {0x1234, 20, 0x2341}, {0x1234, -4, 0x4123}};
    for (const auto& c : cases) EXPECT_EQ(RotateLeft16(c.value, c.count), c.result) << c.value << " " << c.count;
}

TEST(Services, ReadTimer2TakesTheLowThenTheHighByte) {
    EnterTestMode(8, 320, 200);
    ClockAdvanceMicros(12345);
    const uint32_t count = ReadTimer2();
    const uint32_t low = PortIn(PORT_TIMER2);
    const uint32_t high = PortIn(PORT_TIMER2);
    EXPECT_EQ(count, low | (high << 8));
    EXPECT_EQ(count >> 16, 0u);
}

TEST(Services, WideStoresAreDetectedAndChangeNoPixel) {
#if defined(__x86_64__)
    EXPECT_EQ(DetectWideStores(), -1) << "every x86-64 processor has MMX";
#endif
    for (int16_t flag : {0, 1}) {
        EnterTestMode(16, 1280, 64, 4);
        SetWideStores(flag);
        EXPECT_EQ(GraphicsState.UseWideStores, flag);
        // Each row starts 2 bytes into its scan line, and row 25 crosses the 64 KB boundary at x =
        // 768.
        FillBox(1, 1, 1278, 60, 0x0A1B0C);
        std::vector<uint8_t> image(ImageSize(1278, 60));
        GetImage(1, 1, 1278, 60, image.data());
        // Emptying the screen first means the box compared below can only come from PutImage.
        ClearClipArea(0);
        PutImage(1, 1, image.data());
        EXPECT_TRUE(ScreenMatches({0, 0, 1280, 64}, [](int x, int y) {
            return x >= 1 && x <= 1278 && y >= 1 && y <= 60 ? TestPixelValue(16, 0x0A1B0C) : 0u;
        })) << "wide stores " << flag;
    }
}

}  // namespace
