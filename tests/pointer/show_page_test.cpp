// Showing pages: the display start moves to the shown page, and the pointer with it.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/kernel.h"
#include "kernel/kernel_machine.h"
#include "mouse/mouse.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "pointer/pointer.h"

namespace {

TEST(Pages, AModeWithoutSparePagesHasOnlyPageZero) {
    // Video memory holds exactly one 640 x 480 page at one byte per pixel. GetPageCount gives the
    // highest page number, not how many pages there are, so one page reads as 0.
    EnterTestMode(8, 640, 480, 64, 0, 640 * 480);
    ASSERT_EQ(GetPageCount(), 0);
    // A page past the last leaves page 0 active, so drawing never gets an origin beyond video
    // memory.
    SetActivePage(3);
    EXPECT_EQ(GetActivePage(), 0);
    EXPECT_EQ(GraphicsState.OriginY, 0);
    const uint32_t calls = MachineBiosCallCount();
    ShowPage(1);
    EXPECT_EQ(MachineBiosCallCount(), calls);
    EXPECT_EQ(GraphicsState.DisplayedPage, 0);
}

TEST(Pages, DrawingGoesToTheActivePageAndShowPageShowsIt) {
    // Room for four pages of 640 * 480 * 4 = 1228800 bytes; page 1 begins at row 480.
    EnterTestMode(32, 640, 480, 64, 0, 4 * 640 * 480 * 4);
    SetActivePage(1);
    PutPixel(0, 0, 0x123456);
    EXPECT_EQ(ReadLe32(MachineVideoMemory(), 480 * 640 * 4), 0x123456u) << "row YResolution of the frame buffer";
    EXPECT_EQ(ReadLe32(MachineVideoMemory(), 0), 0u);
    EXPECT_EQ(GetPixel(0, 0), 0x123456) << "reads come from the active page too";
    EXPECT_EQ(MachineDisplayState().startY, 0) << "not visible before it is shown";
    ShowPage(1);
    EXPECT_EQ(MachineDisplayState().startY, 480);
    EXPECT_EQ(MachineDisplayState().startX, 0);
    EXPECT_EQ(GraphicsState.DisplayStartY, 480);
    EXPECT_EQ(GraphicsState.DisplayedPage, 1);
    const uint32_t calls = MachineBiosCallCount();
    ShowPage(1);
    EXPECT_EQ(MachineBiosCallCount(), calls) << "the page already shown: not even a BIOS call";
    // Page 1 is on display here, so neither number can pass as the page already shown: both are
    // turned down for being out of range.
    ShowPage(-1);
    ShowPage(GetPageCount() + 1);
    EXPECT_EQ(MachineBiosCallCount(), calls);
    ShowPage(0);
    EXPECT_EQ(MachineDisplayState().startY, 0);
}

TEST(Pages, ThePointerMovesToTheShownPage) {
    EnterTestMode(32, 640, 480, 64, 0, 2 * 640 * 480 * 4);
    ASSERT_EQ(GetPageCount(), 1);
    const uint32_t pageBytes = 640 * 480 * 4;
    // The division is 0 on page 0 and 1 on page 1, so the fills differ in the lowest byte, 0x80
    // against 0x81.
    for (uint32_t i = 0; i < 2 * pageBytes; i += 4) WriteLe32(MachineVideoMemory(), i, 0x00406080 + i / pageBytes);
    // Both copies must be taken before ShowCursor, which draws the arrow into video memory itself.
    const std::vector<uint8_t> page0(MachineVideoMemory(), MachineVideoMemory() + pageBytes);
    const std::vector<uint8_t> page1(MachineVideoMemory() + pageBytes, MachineVideoMemory() + 2 * pageBytes);
    MouseSetUpForMode(640, 480);
    MachineMouseMoveTo(100, 50);
    ShowCursor();
    ASSERT_EQ(VideoPixel(100, 50), 0u) << "the arrow's black tip on page 0";

    ShowPage(1);
    EXPECT_EQ(MachineDisplayState().startY, 480);
    EXPECT_EQ(std::vector<uint8_t>(MachineVideoMemory(), MachineVideoMemory() + pageBytes), page0)
        << "the old page shows no pointer";
    // VideoPixel counts rows from the start of video memory: 480 + 50 = 530.
    EXPECT_EQ(VideoPixel(100, 530), 0u) << "the tip at the pointer position on the new page";
    EXPECT_EQ(VideoPixel(99, 530), 0x00406081u);
    // Hiding must put back page 1's own pixels; any saved from page 0 would end in 0x80 and fail
    // the comparison.
    HideCursor();
    EXPECT_EQ(std::vector<uint8_t>(MachineVideoMemory() + pageBytes, MachineVideoMemory() + 2 * pageBytes), page1);
}

}  // namespace
