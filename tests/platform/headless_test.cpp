// The headless host: scripted input delivered at the start of each pass, and
// the displayed page read back as RGB in every pixel format.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/machine_fixture.h"

namespace {

class HeadlessTest : public MachineTest {
protected:
    // One pass of a program: the port read that starts it.
    static uint8_t Pass() { return PortIn(PORT_KEYBOARD_DATA); }

    static void Load(const std::string& script) {
        std::string error;
        ASSERT_TRUE(HeadlessLoadScript(script, &error)) << error;
    }
};

std::vector<uint16_t> buttonsSeen;
void RecordButtons(uint16_t, uint16_t buttons, int16_t, int16_t) { buttonsSeen.push_back(buttons); }

TEST_F(HeadlessTest, KeysReachThePortAndTheBufferAtPassStarts) {
    Load("keydown 0x1E a\n"
         "wait 2\n"
         "keyup 0x1E\n"
         "wait 1\n"
         "keydown 0x2A   # Shift only shows on the port\n"
         "wait 1\n"
         "key 0x3F       # F5: no character\n");
    EXPECT_EQ(Pass(), 0x1E);
    uint8_t character, scan;
    ASSERT_TRUE(BiosReadKey(character, scan));
    EXPECT_EQ(character, 'a');
    EXPECT_EQ(scan, 0x1E);
    EXPECT_EQ(Pass(), 0x1E);  // held
    EXPECT_EQ(Pass(), 0x9E);
    EXPECT_EQ(Pass(), 0x2A);
    EXPECT_FALSE(BiosReadKey(character, scan));
    EXPECT_EQ(Pass(), 0x3F);
    ASSERT_TRUE(BiosReadKey(character, scan));
    EXPECT_EQ(character, 0);
    EXPECT_EQ(scan, 0x3F);
    EXPECT_EQ(Pass(), 0xBF);
    EXPECT_FALSE(HeadlessScriptFinished());  // the last wait
    Pass();
    EXPECT_TRUE(HeadlessScriptFinished());
    EXPECT_EQ(HeadlessPassCount(), 7u);  // the key reads are not passes
}

TEST_F(HeadlessTest, MouseStepsCallTheHandler) {
    MouseDriverSetRangeX(0, 640);
    MouseDriverSetRangeY(0, 480);
    buttonsSeen.clear();
    MouseDriverSetHandler(MOUSE_EVENT_ALL, RecordButtons);
    Load("move 100 200\n"
         "press left\n"
         "wait 1\n"
         "release left\n"
         "click right\n"
         "move 9999 -3\n"
         "press middle\n");
    Pass();
    int16_t x, y;
    uint16_t buttons;
    MouseDriverPosition(x, y, buttons);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(buttons, MOUSE_BUTTON_LEFT);
    Pass();  // release, press right
    Pass();  // release right
    Pass();  // move (clamped), press middle
    MouseDriverPosition(x, y, buttons);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(buttonsSeen, (std::vector<uint16_t>{0, 1, 0, 2, 0, 0, 4}));
}

// Numbers too big for the host's integers go as far as they can, not round to the other side.
TEST_F(HeadlessTest, HugeNumbersClampInsteadOfWrapping) {
    MouseDriverSetRangeX(0, 640);
    MouseDriverSetRangeY(0, 480);
    Load("move 100 100\nwait 1\nmove 0x7FFFFFFFFFFF -99999999999\n");
    Pass();
    Pass();
    int16_t x, y;
    uint16_t buttons;
    MouseDriverPosition(x, y, buttons);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 0);
}

// The two ways a recording gives keys that "keydown SCAN CHAR" cannot say:
// a key that enters no keystroke at all (the Windows key; a key whose text
// the DOS character set lacks), and text that came without a key of its own.
TEST_F(HeadlessTest, AKeyWithoutAKeystrokeAndAKeystrokeWithoutAKey) {
    Load("keydown 0x5B none\n"
         "wait 1\n"
         "keystroke 0x82\n"
         "keystroke 0x23 0x2B  # a # by its number: the character would start a comment\n"
         "wait 1\n"
         "keydown 0x5B\n");
    EXPECT_EQ(Pass(), 0x5B);
    uint8_t character, scan;
    EXPECT_FALSE(BiosReadKey(character, scan));
    EXPECT_EQ(Pass(), 0x5B);  // the port shows the key still
    ASSERT_TRUE(BiosReadKey(character, scan));
    EXPECT_EQ(character, 0x82);
    EXPECT_EQ(scan, 0);
    ASSERT_TRUE(BiosReadKey(character, scan));
    EXPECT_EQ(character, '#');
    EXPECT_EQ(scan, 0x2B);
    EXPECT_EQ(Pass(), 0x5B);
    ASSERT_TRUE(BiosReadKey(character, scan));  // without none: 0 and the scan code
    EXPECT_EQ(character, 0);
    EXPECT_EQ(scan, 0x5B);
}

uint32_t Hundredths(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t hundredths) {
    return ((hours * 60u + minutes) * 60u + seconds) * 100u + hundredths;
}

uint32_t DosTimeNow() {
    uint8_t hours, minutes, seconds, hundredths;
    DosTimeOfDay(hours, minutes, seconds, hundredths);
    return Hundredths(hours, minutes, seconds, hundredths);
}

// The clock and time lines at the top of a script hold from the first read,
// before any pass; a time line further down holds from its pass on, however
// far the clock moves, while the retrace bit goes on following the clock.
TEST_F(HeadlessTest, TheTimeOfDayIsHeldWhereTheScriptSaysFromTheFirstRead) {
    ClockAdvanceMicros(7777);
    Load("clock manual 5000\n"
         "time 23:59:59.95\n"
         "wait 2\n"
         "time 7:05:00.11\n"
         "move 1 1\n");
    uint8_t character, scan;
    BiosReadKey(character, scan);  // a read, not a pass
    EXPECT_EQ(ClockMicros(), 5000u + HEADLESS_POLL_MICROS);
    EXPECT_EQ(DosTimeNow(), Hundredths(23, 59, 59, 95));
    EXPECT_EQ(HeadlessPassCount(), 0u);
    int retraceChanges = 0;
    uint8_t status = PortIn(PORT_INPUT_STATUS);
    for (int read = 0; read < 400; ++read) {  // 40 ms of the clock, more than two frames
        const uint8_t now = PortIn(PORT_INPUT_STATUS);
        retraceChanges += now != status;
        status = now;
    }
    EXPECT_GE(retraceChanges, 4);
    EXPECT_EQ(DosTimeNow(), Hundredths(23, 59, 59, 95));
    Pass();
    Pass();
    EXPECT_EQ(DosTimeNow(), Hundredths(23, 59, 59, 95));
    Pass();
    EXPECT_EQ(DosTimeNow(), Hundredths(7, 5, 0, 11));
    ClockAdvanceMicros(3600u * 1000000u);
    EXPECT_EQ(DosTimeNow(), Hundredths(7, 5, 0, 11));
}

// What the DOS clock reads at a time of day, and when it next changes: in ticks of 65,536 / 1,193,182 s.
TEST_F(HeadlessTest, TimeOfDayReadingsAndTheirTicks) {
    const DosTime midnight = ClockTimeOfDayAt(0), later = ClockTimeOfDayAt(54925);
    EXPECT_EQ(Hundredths(midnight.hours, midnight.minutes, midnight.seconds, midnight.hundredths), 0u);
    EXPECT_EQ(Hundredths(later.hours, later.minutes, later.seconds, later.hundredths), 0u);  // tick 1 is at 54,926 us
    const DosTime tick = ClockTimeOfDayAt(54926);
    EXPECT_EQ(Hundredths(tick.hours, tick.minutes, tick.seconds, tick.hundredths), 5u);
    EXPECT_EQ(ClockMicrosToNextTickAt(0), 54926u);
    EXPECT_EQ(ClockMicrosToNextTickAt(54926), 54925u);
    const DosTime wrapped = ClockTimeOfDayAt(86400ull * 1000000u + 54926);
    EXPECT_EQ(wrapped, tick);
}

// Input changes only when a pass starts, never between the port read and the key reads of a pass.
TEST_F(HeadlessTest, OtherInputReadsDoNotAdvanceTheScript) {
    Load("wait 1\nkeydown 0x10 q\n");
    uint8_t character, scan;
    for (int i = 0; i < 50; i++) EXPECT_FALSE(BiosReadKey(character, scan));
    EXPECT_EQ(Pass(), 0);
    EXPECT_EQ(Pass(), 0x10);
}

// A loop that never reads port 60h (such as a drag loop watching the mouse) still gets its input.
TEST_F(HeadlessTest, PollsWithoutPortReadsCountAsPasses) {
    Load("move 5 6\nwait 1\nmove 7 8\n");
    int16_t x = 0, y = 0;
    uint16_t buttons;
    int polls = 0;
    while (x != 7 && polls < 10 * static_cast<int>(HEADLESS_POLLS_PER_PASS)) {
        MouseDriverPosition(x, y, buttons);
        polls++;
    }
    EXPECT_EQ(x, 7);
    EXPECT_EQ(polls, 2 * static_cast<int>(HEADLESS_POLLS_PER_PASS));
}

TEST_F(HeadlessTest, WaitInMillisecondsFollowsTheClock) {
    Load("waitms 5\nkeydown 0x01 0x1B\n");
    int passes = 0;
    while (Pass() != 0x01 && passes < 1000) passes++;
    // Every read moves the hand clock 100 us on: 5 ms are 50 reads.
    EXPECT_EQ(passes, 50);
    EXPECT_GE(ClockMicros(), 5000u);
}

TEST_F(HeadlessTest, ScriptErrorsNameTheLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"move 1\n", "line 1: move needs X and Y"},
        {"\n# fine\npress thumb\n", "line 3: press needs left, right or middle"},
        {"keydown 0x80\n", "line 1: keydown needs a scan code 1 to 7Fh and an optional character or none"},
        {"keydown 0x1E nothing\n", "line 1: keydown needs a scan code 1 to 7Fh and an optional character or none"},
        {"key 0x1E none\n", "line 1: key needs a scan code 1 to 7Fh and an optional character"},
        {"keystroke\n", "line 1: keystroke needs a character and an optional scan code 0 to 7Fh"},
        {"keystroke ab\n", "line 1: keystroke needs a character and an optional scan code 0 to 7Fh"},
        {"keystroke a 0x80\n", "line 1: keystroke needs a character and an optional scan code 0 to 7Fh"},
        {"clock fast\n", "line 1: clock needs manual (and the microseconds it stands at, 0 or more) or real"},
        {"clock manual -1\n", "line 1: clock needs manual (and the microseconds it stands at, 0 or more) or real"},
        {"clock real 5\n", "line 1: clock needs manual (and the microseconds it stands at, 0 or more) or real"},
        {"time 24:00:00.00\n", "line 1: time needs the time of day as HH:MM:SS.CC"},
        {"time 12:60:00.00\n", "line 1: time needs the time of day as HH:MM:SS.CC"},
        {"time 12:00:00\n", "line 1: time needs the time of day as HH:MM:SS.CC"},
        {"time 1:2:3.4\n", "line 1: time needs the time of day as HH:MM:SS.CC"},
        {"time 12:00:00.5x\n", "line 1: time needs the time of day as HH:MM:SS.CC"},
        {"time 123:00:00.00\n", "line 1: time needs the time of day as HH:MM:SS.CC"},
        {"wait -1\n", "line 1: wait needs a count of 0 to 1000000"},
        {"wait 1000001\n", "line 1: wait needs a count of 0 to 1000000"},
        {"waitms 3600001\n", "line 1: waitms needs a count of 0 to 3600000"},
        {"waitms 0x7FFFFFFFFFFF\n", "line 1: waitms needs a count of 0 to 3600000"},
        {"move 0x-5 1\n", "line 1: move needs X and Y"},
        {"move 0x0x10 1\n", "line 1: move needs X and Y"},
        {"move 0x 1\n", "line 1: move needs X and Y"},
        {"move +5 1\n", "line 1: move needs X and Y"},
        {"move - 1\n", "line 1: move needs X and Y"},
        {"move 1 2x\n", "line 1: move needs X and Y"},
        {"jump 3\n", "line 1: unknown command 'jump'"},
        // The terminal showing the message must not take the bytes as commands of its own.
        {"\x1B[2Jjump\x07 3\n", "line 1: unknown command '\\x1B[2Jjump\\x07'"},
        {"caf\xC3\xA9\n", "line 1: unknown command 'caf\\xC3\\xA9'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(HeadlessPrintable(c.script));
        std::string error;
        EXPECT_FALSE(HeadlessLoadScript(c.script, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(HeadlessScriptFinished());  // nothing of a bad script runs
    }
}

TEST_F(HeadlessTest, NumbersAtTheirLimitsAndAByteOrderMarkAreTaken) {
    MouseDriverSetRangeX(-100, 640);
    MouseDriverSetRangeY(-100, 480);
    Load("\xEF\xBB\xBFmove 0x1F -7\nwait 1000000\nwaitms 3600000\n");
    Pass();
    int16_t x, y;
    uint16_t buttons;
    MouseDriverPosition(x, y, buttons);
    EXPECT_EQ(x, 0x1F);
    EXPECT_EQ(y, -7);
    std::string error;
    EXPECT_FALSE(HeadlessLoadScript("move 1 1\n\xEF\xBB\xBFmove 2 2\n", &error)) << "only at the very start";
    EXPECT_EQ(error, "line 2: unknown command '\\xEF\\xBB\\xBFmove'");
}

TEST_F(HeadlessTest, AScreenshotThatCannotBeWrittenEndsTheRunWithAFailure) {
    EXPECT_EXIT(
        {
            VbeSetMode(0x101);
            HeadlessLoadScript("screenshot /nonexistent/shot.ppm\nwait 5\nquit\n");
            for (;;) Pass();
        },
        ::testing::ExitedWithCode(1), "headless: cannot write screenshot /nonexistent/shot.ppm: No such file or directory");
    EXPECT_FALSE(HeadlessWritePpm(::testing::TempDir())) << "a directory";
}

TEST_F(HeadlessTest, QuitRestoresTheTextScreenAndEndsTheProgram) {
    EXPECT_EXIT(
        {
            VbeSetMode(0x101);
            HeadlessLoadScript("wait 2\nquit\n");
            for (;;) Pass();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(HeadlessTest, ScriptEndsTheProgramAfterIdlePassesWhenAskedTo) {
    EXPECT_EXIT(
        {
            HeadlessLoadScript("move 1 1\n");
            HeadlessSetQuitAtEnd(true, 10);
            for (int i = 0; i < 11; i++) Pass();
            std::exit(3);  // not reached: the eleventh pass ends the program
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- Read-back --------------------------------------------------------------------------

struct FormatCase {
    uint16_t mode;
    int bytesPerPixel;
    std::vector<uint8_t> pixel;  // bytes of one pixel in memory
    uint32_t rgb;                // what it reads as
};

// Writes the pixel at (x, y) of the page that starts at the display start.
void WritePixel(const MachineDisplay& display, int x, int y, const std::vector<uint8_t>& bytes) {
    uint8_t* memory = MachineVideoMemory();
    size_t at = (static_cast<size_t>(display.startY) + y) * display.bytesPerScanLine + (display.startX + x) * bytes.size();
    std::memcpy(memory + at, bytes.data(), bytes.size());
}

TEST_F(HeadlessTest, PageReadBackInEveryPixelFormat) {
    const FormatCase cases[] = {
        {0x101, 1, {9}, 0x5555FF},                     // DAC entry 9: 21, 21, 63
        {0x101, 1, {255}, 0x000000},
        {0x110, 2, {0xFF, 0x7F}, 0xFFFFFF},            // 15 bits: 7FFFh
        {0x110, 2, {0x1F, 0x80}, 0x0000FF},            // the unused top bit is ignored
        {0x110, 2, {0x00, 0x7C}, 0xFF0000},
        {0x111, 2, {0xE0, 0x07}, 0x00FF00},            // 16 bits: 07E0h
        {0x111, 2, {0x10, 0x84}, 0x848284},            // 8410h: 16, 32, 16
        {0x112, 3, {0x33, 0x22, 0x11}, 0x112233},      // blue, green, red
        {0x121, 4, {0x33, 0x22, 0x11, 0xFF}, 0x112233},  // the fourth byte is dropped
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.mode);
        Reset();
        uint16_t mode = c.mode;
        if (c.bytesPerPixel == 4) {  // find the 640 x 480 x 32 mode
            for (mode = 0x100; mode <= 0x400; mode++) {
                uint8_t block[VBE_BLOCK_BYTES] = {};
                if (VbeModeInfo(mode, block) == VBE_OK && block[25] == 32 && block[18] == (640 & 0xFF) &&
                    block[19] == (640 >> 8) && block[20] == (480 & 0xFF) && block[21] == (480 >> 8)) {
                    break;
                }
            }
        }
        ASSERT_EQ(VbeSetMode(mode), VBE_OK);
        VbeSetDisplayStart(0, 480);  // page 1
        MachineDisplay display = MachineDisplayState();
        WritePixel(display, 0, 0, c.pixel);
        WritePixel(display, 639, 479, c.pixel);
        std::vector<uint32_t> pixels = HeadlessDisplayPixels();
        ASSERT_EQ(pixels.size(), 640u * 480u);
        EXPECT_EQ(pixels[0], c.rgb);
        EXPECT_EQ(pixels[639 + 479 * 640], c.rgb);
        EXPECT_EQ(pixels[1], 0u);
        EXPECT_EQ(pixels[640], 0u);
    }
}

TEST_F(HeadlessTest, ReadBackFollowsTheColourTableAndPaddedLines) {
    MachineMode padded = MachineMakeMode(0x200, 3, 2, 8);
    padded.bytesPerScanLine = 8;
    config.modes = {padded};
    Reset();
    VbeSetMode(0x200);
    uint8_t* memory = MachineVideoMemory();
    const uint8_t rows[2][8] = {{1, 2, 3, 4, 4, 4, 4, 4}, {3, 2, 1, 4, 4, 4, 4, 4}};
    std::memcpy(memory, rows, sizeof rows);
    PortOut(PORT_DAC_WRITE_INDEX, 1);
    for (uint8_t v : {63, 0, 0, 0, 63, 0, 0, 0, 63}) PortOut(PORT_DAC_DATA, v);  // 1 red, 2 green, 3 blue
    std::vector<uint32_t> pixels = HeadlessDisplayPixels();
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0x00FF00, 0xFF0000}));
    PortOut(PORT_DAC_WRITE_INDEX, 2);
    for (uint8_t v : {32, 16, 1}) PortOut(PORT_DAC_DATA, v);
    EXPECT_EQ(HeadlessDisplayPixels()[1], 0x824104u);  // 6 to 8 bits: v << 2 | v >> 4
}

// Planes cannot be told apart through one window, and the text screen's
// characters are the terminal's: both pages read black, at their own size.
TEST_F(HeadlessTest, PlanarAndTextPagesReadBlack) {
    struct Case {
        uint16_t mode;
        size_t pixels;
    };
    for (Case c : {Case{0x102, 800 * 600}, Case{0x12, 640 * 480}, Case{0x03, 640 * 400}}) {
        Reset();
        if (c.mode == 0x03) BiosTextScreen(80);
        else VbeSetMode(c.mode);
        std::memset(MachineVideoMemory(), 0xFF, 1 << 20);
        std::vector<uint32_t> pixels = HeadlessDisplayPixels();
        EXPECT_EQ(pixels.size(), c.pixels) << c.mode;
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), static_cast<long>(c.pixels)) << c.mode;
    }
}

// Rows that would lie past the end of video memory read black instead of leaving it.
TEST_F(HeadlessTest, RowsPastVideoMemoryReadBlack) {
    config.videoMemoryBytes = 1920 * 720 + 960;  // 24 bits: 1,920 bytes a line; half of line 720
    Reset();
    VbeSetMode(0x112);
    std::memset(MachineVideoMemory(), 0xFF, MachineVideoMemoryBytes());
    VbeSetDisplayStart(0, 700);
    std::vector<uint32_t> pixels = HeadlessDisplayPixels();
    EXPECT_EQ(pixels[0], 0xFFFFFFu);
    EXPECT_EQ(pixels[20 * 640 - 1], 0xFFFFFFu);  // line 719
    EXPECT_EQ(pixels[20 * 640 + 319], 0xFFFFFFu);
    EXPECT_EQ(pixels[20 * 640 + 320], 0u);
    EXPECT_EQ(pixels[21 * 640], 0u);
    EXPECT_EQ(pixels.back(), 0u);
    VbeSetDisplayStart(0, 0xFFFF);
    pixels = HeadlessDisplayPixels();
    EXPECT_EQ(pixels[0], 0u);
}

// A host's picture kept up to date by MachineUpdateDisplay: after every
// update it equals a full conversion, and the rectangle returned covers what
// changed (here exactly, one pixel or two apart).
class DisplayUpdate : public HeadlessTest {
protected:
    MachineRect Update(bool whole = false) {
        MachineDisplay display = MachineDisplayState();
        picture.resize(size_t{display.width} * display.height);
        MachineRect changed = MachineUpdateDisplay(picture.data(), display.width, whole);
        std::vector<uint32_t> full(picture.size());
        MachineReadDisplay(full.data(), display.width);
        EXPECT_TRUE(picture == full) << "the updated picture differs from a full conversion";
        return changed;
    }

    static std::string Text(const MachineRect& r) {
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    }

    std::vector<uint32_t> picture;
};

TEST_F(DisplayUpdate, FindsWritesThroughTheWindowAndWholeChanges) {
    VbeSetMode(0x101);  // 640 x 480 x 8
    EXPECT_EQ(Text(Update(true)), "0,0 640x480");
    EXPECT_EQ(Text(Update()), "0,0 0x0");
    VideoWindow()[100] = 7;
    EXPECT_EQ(Text(Update()), "100,0 1x1");
    VideoWindow()[100] = 7;  // written again, the same
    EXPECT_EQ(Text(Update()), "0,0 0x0");
    // Bank 2, then the window moves on before the update: what it showed counts.
    VbeSetWindow(0, 2);
    VideoWindow()[5] = 9;    // byte 131077: row 204, column 517
    VideoWindow()[640] = 9;  // row 205, column 512
    VbeSetWindow(0, 0);
    EXPECT_EQ(Text(Update()), "512,204 6x2");
    VideoWindow()[0] = 3;  // the window still shows bank 0 after the update
    EXPECT_EQ(Text(Update()), "0,0 1x1");
    VbeSetWindow(0, 10);
    VideoWindow()[0] = 7;  // page 1 of 640 x 480 x 8 starts in bank 4: not shown
    EXPECT_EQ(Text(Update()), "0,0 0x0");
    // Colour 0, which nearly every pixel shows, and a display start on the
    // empty page 1, where only the four pixels written above differ.
    PortOut(PORT_DAC_WRITE_INDEX, 0);
    for (int i = 0; i < 3; i++) PortOut(PORT_DAC_DATA, 1);
    EXPECT_EQ(Text(Update()), "0,0 640x480");
    VbeSetDisplayStart(0, 480);
    EXPECT_EQ(Text(Update()), "0,0 518x206");
    VbeSetMode(0x103);  // a new mode: the host's picture is new too
    EXPECT_EQ(Text(Update(true)), "0,0 800x600");
    MachineVideoMemory()[800 * 10 + 3] = 1;  // a test's own pointer: seen until the next mode set
    EXPECT_EQ(Text(Update()), "3,10 1x1");
    MachineVideoMemory()[800 * 10 + 4] = 1;
    EXPECT_EQ(Text(Update()), "4,10 1x1");
}

TEST_F(DisplayUpdate, ThirtyTwoBitPixelsCompareWithoutTheirFourthByte) {
    config.modes = {MachineMakeMode(0x120, 64, 8, 32)};
    Reset();
    VbeSetMode(0x120);
    Update(true);
    uint8_t* window = VideoWindow();
    for (int x : {5, 13}) window[4 * x + 1] = 0x80;  // green of pixels 5 and 13, row 0
    window[4 * (64 * 3 + 62) + 2] = 0x40;             // red of pixel 62, row 3
    EXPECT_EQ(Text(Update()), "5,0 58x4");
    window[4 * 7 + 3] = 0xFF;  // the fourth byte shows nothing
    EXPECT_EQ(Text(Update()), "0,0 0x0");
    window[4 * 63 + 0] = 1;  // the last pixel of a row, past the groups of four
    EXPECT_EQ(Text(Update()), "63,0 1x1");
}

// The colour of a pixel's bytes, each component widened to 8 bits by
// repeating its top bits, written out from the formats' bit fields (and
// for 8 bits from the colour table's 6-bit entries).
uint32_t ExpectedColour(int bits, const uint8_t* p, const uint8_t (*dac)[3]) {
    const auto widen = [](uint32_t value, int width) { return value << (8 - width) | value >> (2 * width - 8); };
    if (bits == 8) return widen(dac[p[0]][0], 6) << 16 | widen(dac[p[0]][1], 6) << 8 | widen(dac[p[0]][2], 6);
    if (bits == 24) return p[0] | p[1] << 8 | static_cast<uint32_t>(p[2]) << 16;
    const uint32_t word = p[0] | p[1] << 8;
    const int greenBits = bits == 15 ? 5 : 6;
    const uint32_t blue = word & 31, green = (word >> 5) & ((1u << greenBits) - 1);
    const uint32_t red = (word >> (5 + greenBits)) & 31;
    return widen(red, 5) << 16 | widen(green, greenBits) << 8 | widen(blue, 5);
}

// Rows of two steps and five pixels more (8-bit rows go 64 pixels a step,
// the others 16), every byte different, in each format whose rows convert
// many pixels at a time; in 8 bits every colour table entry different too.
TEST_F(DisplayUpdate, EveryFormatBelowThirtyTwoBitsConvertsAndComparesWholeSteps) {
    for (int bits : {8, 15, 16, 24}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        const int step = bits == 8 ? 64 : 16, width = 2 * step + 5;
        config.modes = {MachineMakeMode(0x120, static_cast<uint16_t>(width), 3, static_cast<uint8_t>(bits))};
        Reset();
        VbeSetMode(0x120);
        uint8_t dac[256][3];
        PortOut(PORT_DAC_WRITE_INDEX, 0);
        for (int i = 0; i < 256; ++i) {
            // Red and green together tell the index: no two entries alike.
            const uint8_t entry[3] = {static_cast<uint8_t>(i & 63), static_cast<uint8_t>(i >> 2),
                                      static_cast<uint8_t>((i * 37 + 5) & 63)};
            for (int c = 0; c < 3; ++c) {
                dac[i][c] = entry[c];
                PortOut(PORT_DAC_DATA, dac[i][c]);
            }
        }
        const int bytes = bits == 8 ? 1 : bits == 24 ? 3 : 2;
        uint8_t* window = VideoWindow();
        for (int i = 0; i < width * 3 * bytes; ++i) window[i] = static_cast<uint8_t>(i * 151 + 7);
        const std::string whole = "0,0 " + std::to_string(width) + "x3";
        EXPECT_EQ(Text(Update(true)), whole);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(picture[width * y + x], ExpectedColour(bits, window + (width * y + x) * bytes, dac))
                    << x << "," << y;
        EXPECT_EQ(Text(Update()), "0,0 0x0");
        window[5 * bytes] ^= 0x08;                   // pixel 5 of row 0, in the first step
        window[(width + step + 4) * bytes] ^= 0x08;  // row 1, in the second step
        window[(3 * width - 1) * bytes] ^= 0x08;     // the last pixel of row 2, past the steps
        EXPECT_EQ(Text(Update()), "5,0 " + std::to_string(width - 5) + "x3");
        window[(width + 2 * step - 1) * bytes] ^= 0x08;  // the last pixel of a step
        EXPECT_EQ(Text(Update()), std::to_string(2 * step - 1) + ",1 1x1");
    }
}

// A name ending in .png, in any case, gets a PNG file: its signature, and
// the header chunk with the page's size, 8 bits of RGB.
TEST_F(HeadlessTest, ScreenshotStepWritesPngForAPngName) {
    VbeSetMode(0x13);
    for (const char* name : {"headless_shot.png", "headless_shot.PNG"}) {
        SCOPED_TRACE(name);
        const std::string path = ::testing::TempDir() + name;
        std::remove(path.c_str());
        Load("screenshot " + path + "\n");
        Pass();
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        const std::string bytes = content.str();
        ASSERT_GE(bytes.size(), 33u);
        EXPECT_EQ(bytes.substr(0, 16), std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
        EXPECT_EQ(bytes.substr(16, 10), std::string("\0\0\x01\x40\0\0\0\xC8\x08\x02", 10));  // 320 x 200, 8 bits, RGB
        EXPECT_EQ(bytes.find("tIME"), std::string::npos);
    }
}

TEST_F(HeadlessTest, ScreenshotStepWritesThePageAsPpm) {
    std::string path = ::testing::TempDir() + "headless_shot.ppm";
    std::remove(path.c_str());
    VbeSetMode(0x13);
    VideoWindow()[0] = 4;                // red: 42, 0, 0
    VideoWindow()[320 * 200 - 1] = 15;   // white
    Load("screenshot " + path + "\n");
    Pass();
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::string bytes = content.str();
    const std::string header = "P6\n320 200\n255\n";
    ASSERT_EQ(bytes.size(), header.size() + 320 * 200 * 3);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    EXPECT_EQ(bytes.substr(header.size(), 3), std::string("\xAA\x00\x00", 3));
    EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string("\xFF\xFF\xFF", 3));
}

}  // namespace
