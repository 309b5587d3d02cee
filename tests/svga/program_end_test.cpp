// The mode set's two ends of the program, seen from outside the process:
// what it wrote on the terminal, whether it waited for a key, its exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "forked_child.h"
#include "svga_test_support.h"

namespace {

// The caller's bits variable, for the report written as the process ends.
int16_t requestedBits = 0;

// Runs as the process ends: the state the program leaves behind, after its message.
void ReportAtExit() {
    // Graphics 0, 80 columns and handler mask 0 together mean that the program has gone back to
    // the text screen and removed its mouse handler.
    auto display = MachineDisplayState();
    std::printf("[exit: graphics %d, columns %d, handler %d, bits %d]\n", display.graphics ? 1 : 0,
                display.textColumns, MachineMouseHandlerMask(), requestedBits);
}

// SetGraphicsMode on the given machine in a child process.
std::function<void()> SetModeOn(MachineConfig config, int16_t width, int16_t height, int16_t bits) {
    // Captures by value, since the body runs after this function has returned; mutable, since the
    // mode set takes width and height by reference and the captured copies would otherwise be
    // const.
    return [=]() mutable {
        TestReset(config);
        // A global and not a capture: the exit handler takes no arguments and still has to see
        // what the mode set wrote into the caller's variable.
        requestedBits = bits;
        std::atexit(ReportAtExit);
        SetGraphicsMode(width, height, requestedBits);
    };
}

MachineConfig NoVbe() {
    MachineConfig config;
    config.vbePresent = false;
    return config;
}

// With this one mode, 320 x 200 x 8 can be met only by the fallback to mode 13h.
MachineConfig NoSmallModes() { return ConfigWithModes({MachineMakeMode(0x101, 640, 480, 8)}); }

TEST(ProgramEnd, NoVesaWritesItsLineWaitsForAKeyAndFails) {
    ForkedResult result = RunForked(SetModeOn(NoVbe(), 640, 480, 32), "k");
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, SVGA_EXIT_NO_VESA);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(result.out, "VESA not supported\n[exit: graphics 0, columns 80, handler 0, bits 32]\n");
}

TEST(ProgramEnd, TheKeyWaitHoldsUntilAKeyArrives) {
    // Nothing is written yet but the pipe stays open, so the wait sees neither a key nor end of
    // input, and the child should still be alive after 300 ms.
    ForkedChild child = ForkedStart(SetModeOn(NoVbe(), 640, 480, 32));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(ForkedStillRunning(child));
    ForkedWrite(child, "x");
    ForkedResult result = ForkedFinish(child);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, SVGA_EXIT_NO_VESA);
    EXPECT_EQ(result.out.rfind("VESA not supported\n", 0), 0u);
}

TEST(ProgramEnd, TheKeyWaitEndsAtEndOfInput) {
    // The pipe is closed at once with nothing in it. If the wait ignored end of input, the child
    // would run into the 20-second limit and come back as timedOut.
    ForkedResult result = RunForked(SetModeOn(NoVbe(), 640, 480, 32), "");
    EXPECT_FALSE(result.timedOut);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, SVGA_EXIT_NO_VESA);
    EXPECT_EQ(result.out.rfind("VESA not supported\n", 0), 0u);
}

TEST(ProgramEnd, DescribeModeWithoutVesaEndsTheSameWay) {
    ForkedResult result = RunForked([] {
        TestReset(NoVbe());
        DescribeMode(0);
    });
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, SVGA_EXIT_NO_VESA);
    EXPECT_EQ(result.out, "VESA not supported\n");
}

// The no-mode end: its line, no key wait (the input stays open and empty), a failure status.
struct NoModeCase {
    const char* name;
    MachineConfig config;
    int16_t width, height, bits;
    // -1 for the depths the search refuses outright, here 12 and 4; the other depths stay as the
    // caller set them even though no mode was found.
    int16_t bitsAtEnd;
};

void PrintTo(const NoModeCase& c, std::ostream* os) { *os << c.name; }

class ProgramEndNoMode : public ::testing::TestWithParam<NoModeCase> {};

TEST_P(ProgramEndNoMode, WritesItsLineAndFailsWithoutWaiting) {
    const NoModeCase& c = GetParam();
    ForkedChild child = ForkedStart(SetModeOn(c.config, c.width, c.height, c.bits));
    // The input pipe is closed only after the child's output has ended, so a key wait here would
    // last until the 10-second limit and show as timedOut.
    ForkedResult result = ForkedFinish(child, 10000);
    EXPECT_FALSE(result.timedOut);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, SVGA_EXIT_NO_MODE);
    EXPECT_NE(result.exitCode, 0);
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "VESA: Mode not found\n[exit: graphics 0, columns 80, handler 0, bits %d]\n", c.bitsAtEnd);
    EXPECT_EQ(result.out, expected);
}

// On the NoSmallModes adapter 320 x 200 x 32 fails because the fallback to mode 13h needs 8 bits,
// and 320 x 240 x 8 because it needs exactly 200 lines.
INSTANTIATE_TEST_SUITE_P(
    Adapters, ProgramEndNoMode,
    ::testing::Values(
        NoModeCase{"OnlyThreeTwentyByTwoHundredFallsBack", NoSmallModes(), 320, 240, 8, 8},
        NoModeCase{"TwelveBitsBecomeMinusOne", MachineConfig{}, 640, 480, 12, -1},
        NoModeCase{"FourBitsAreNeverSet", MachineConfig{}, 640, 480, 4, -1},
        NoModeCase{"ThirteenFallbackIsForEightBitsOnly", NoSmallModes(), 320, 200, 32, 32},
        NoModeCase{"FiveFiveFiveIsNoSixteenBitMode",
                   ConfigWithModes({ModeWithMasks(0x110, 640, 480, 16, 5, 5, 5)}), 640, 480, 16, 16},
        NoModeCase{"ModesPastFourHundredAreNotProbed",
                   ConfigWithModes({MachineMakeMode(0x401, 640, 480, 32)}), 640, 480, 32, 32},
        NoModeCase{"NoNearestModeIsTaken", NoSmallModes(), 640, 400, 8, 8}),
    [](const ::testing::TestParamInfo<NoModeCase>& info) { return std::string(info.param.name); });

TEST(ProgramEnd, AFailedSearchAfterAModeSetLeavesTheTextScreen) {
    ForkedResult result = RunForked([] {
        TestReset(NoSmallModes());
        std::atexit(ReportAtExit);
        int16_t width = 640, height = 480;
        requestedBits = 8;
        SetGraphicsMode(width, height, requestedBits);
        std::printf("[set: graphics %d, handler %d]\n", MachineDisplayState().graphics ? 1 : 0,
                    MachineMouseHandlerMask());
        width = 320;
        height = 240;
        // The first set has switched to graphics and installed the mouse handler with mask 127;
        // this one finds no 320 x 240 mode, and both must be undone by the time the exit report is
        // printed.
        SetGraphicsMode(width, height, requestedBits);
    });
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, SVGA_EXIT_NO_MODE);
    EXPECT_EQ(result.out,
              "[set: graphics 1, handler 127]\nVESA: Mode not found\n"
              "[exit: graphics 0, columns 80, handler 0, bits 8]\n");
}

TEST(ProgramEnd, AFoundModeEndsNothingAndWritesNothing) {
    ForkedResult result = RunForked(SetModeOn(NoSmallModes(), 320, 200, 8));
    ASSERT_TRUE(result.exited);
    // The body returned, so the child left through _exit, which skips exit handlers: ReportAtExit
    // is registered but never runs, and the output stays empty.
    EXPECT_EQ(result.exitCode, FORKED_BODY_RETURNED);
    EXPECT_EQ(result.out, "");
}

}  // namespace
