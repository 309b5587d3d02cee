// The glyph tables of the font service, the colour table behind ports
// 3C7h to 3C9h, the retrace bit of 3DAh and the timer count of port 42h.
#include <cstring>

#include "support/machine_fixture.h"

namespace {

class FontTest : public MachineTest {};

struct FontCase {
    uint8_t bh;
    int rows;
};
constexpr FontCase FONTS[] = {{0x03, 8}, {0x02, 14}, {0x06, 16}};

const uint8_t* Glyph(const uint8_t* table, int rows, int code) { return table + code * rows; }

TEST_F(FontTest, FullBlockIsSolidAndLettersDifferFromSpace) {
    for (const FontCase& font : FONTS) {
        SCOPED_TRACE(font.rows);
        const uint8_t* table = BiosFontTable(font.bh);
        ASSERT_NE(table, nullptr);
        for (int row = 0; row < font.rows; row++) EXPECT_EQ(Glyph(table, font.rows, 0xDB)[row], 0xFF);
        for (int row = 0; row < font.rows; row++) EXPECT_EQ(Glyph(table, font.rows, 0x00)[row], 0x00);
        for (int row = 0; row < font.rows; row++) EXPECT_EQ(Glyph(table, font.rows, ' ')[row], 0x00);
        EXPECT_NE(std::memcmp(Glyph(table, font.rows, 'A'), Glyph(table, font.rows, ' '), font.rows), 0);
        EXPECT_NE(std::memcmp(Glyph(table, font.rows, 'A'), Glyph(table, font.rows, 'B'), font.rows), 0);
        // The lower half block (DCh) is empty on top and solid at the bottom.
        EXPECT_EQ(Glyph(table, font.rows, 0xDC)[0], 0x00);
        EXPECT_EQ(Glyph(table, font.rows, 0xDC)[font.rows - 1], 0xFF);
        // The smiley (01h) has ink: it comes from a fallback font where the primary lacks it.
        int ink = 0;
        for (int row = 0; row < font.rows; row++) ink += Glyph(table, font.rows, 0x01)[row] != 0;
        EXPECT_GT(ink, 2);
    }
}

TEST_F(FontTest, UnknownRequestsGetTheSixteenLineTable) {
    EXPECT_EQ(BiosFontTable(0x07), BiosFontTable(0x06));
    EXPECT_NE(BiosFontTable(0x03), BiosFontTable(0x06));
    EXPECT_NE(BiosFontTable(0x02), BiosFontTable(0x06));
}

class DacTest : public MachineTest {};

TEST_F(DacTest, StartsAsTheVgaDefaultPalette) {
    struct Entry {
        uint8_t index, red, green, blue;
    };
    const Entry entries[] = {
        {0, 0, 0, 0},      {1, 0, 0, 42},     {6, 42, 21, 0},   {7, 42, 42, 42},   {8, 21, 21, 21},
        {15, 63, 63, 63},  {16, 0, 0, 0},     {23, 24, 24, 24}, {31, 63, 63, 63},  {32, 0, 0, 63},
        {36, 63, 0, 63},   {40, 63, 0, 0},    {44, 63, 63, 0},  {48, 0, 63, 0},    {52, 0, 63, 63},
        {55, 0, 16, 63},   {56, 31, 31, 63},  {80, 45, 45, 63}, {104, 0, 0, 28},   {128, 14, 14, 28},
        {152, 20, 20, 28}, {176, 0, 0, 16},   {200, 8, 8, 16},  {224, 11, 11, 16}, {247, 11, 12, 16},
        {248, 0, 0, 0},    {255, 0, 0, 0},
    };
    for (const Entry& e : entries) {
        uint8_t r, g, b;
        MachineDacEntry(e.index, r, g, b);
        EXPECT_EQ(r, e.red) << int(e.index);
        EXPECT_EQ(g, e.green) << int(e.index);
        EXPECT_EQ(b, e.blue) << int(e.index);
    }
}

// Three data bytes per entry, the index moving on after each third byte, in both directions.
TEST_F(DacTest, PortsWriteAndReadWithAutoIncrement) {
    PortOut(PORT_DAC_WRITE_INDEX, 254);
    const uint8_t values[] = {1, 2, 3, 63, 62, 61, 10, 20, 30};  // 254, 255, then 0
    for (uint8_t v : values) PortOut(PORT_DAC_DATA, v);
    uint8_t r, g, b;
    MachineDacEntry(254, r, g, b);
    EXPECT_EQ(r * 10000 + g * 100 + b, 10203);
    MachineDacEntry(255, r, g, b);
    EXPECT_EQ(r * 10000 + g * 100 + b, 636261);
    MachineDacEntry(0, r, g, b);
    EXPECT_EQ(r * 10000 + g * 100 + b, 102030);

    PortOut(PORT_DAC_READ_INDEX, 254);
    for (uint8_t v : values) EXPECT_EQ(PortIn(PORT_DAC_DATA), v);
    // Values are 6 bits wide.
    PortOut(PORT_DAC_WRITE_INDEX, 9);
    for (uint8_t v : {0xFF, 0x40, 0x3F}) PortOut(PORT_DAC_DATA, v);
    MachineDacEntry(9, r, g, b);
    EXPECT_EQ(r * 10000 + g * 100 + b, 630063);
}

TEST_F(DacTest, AnEntryChangesOnlyWithItsThirdByte) {
    PortOut(PORT_DAC_WRITE_INDEX, 5);
    PortOut(PORT_DAC_DATA, 1);
    PortOut(PORT_DAC_DATA, 2);
    uint8_t r, g, b;
    MachineDacEntry(5, r, g, b);
    EXPECT_EQ(r * 10000 + g * 100 + b, 420042);
    PortOut(PORT_DAC_DATA, 3);
    MachineDacEntry(5, r, g, b);
    EXPECT_EQ(r * 10000 + g * 100 + b, 10203);
}

class TimingPortTest : public MachineTest {};

// At 60 Hz a frame lasts 16,666 us; the bit is set for its last 5 %.
TEST_F(TimingPortTest, RetraceBitFollowsTheClock) {
    struct Case {
        uint64_t atMicros;
        bool retrace;
    };
    const Case cases[] = {{100, false}, {15000, false}, {15832, false}, {15833, true}, {16665, true},
                          {16666, false}, {16666 + 15900, true}, {33332 + 100, false}};
    for (const Case& c : cases) {
        Reset();
        // The read serves the host first, which moves the hand clock on by one poll step.
        ClockAdvanceMicros(c.atMicros - HEADLESS_POLL_MICROS);
        EXPECT_EQ((PortIn(PORT_INPUT_STATUS) & INPUT_STATUS_RETRACE) != 0, c.retrace) << c.atMicros;
    }
    config.refreshHz = 100;  // 10,000 us frames
    Reset();
    int set = 0;
    for (int i = 0; i < 1000; i++) set += (PortIn(PORT_INPUT_STATUS) & INPUT_STATUS_RETRACE) != 0;
    EXPECT_EQ(set, 50);  // 100 ms of reads, 5 % of the time in retrace
}

// Channel 2 counts down 1,193,182 times a second from 65536; low byte, then high byte.
TEST_F(TimingPortTest, TimerTwoCountsDown) {
    auto ReadCount = [] {
        uint8_t low = PortIn(PORT_TIMER2);
        uint8_t high = PortIn(PORT_TIMER2);
        return static_cast<uint16_t>(low | high << 8);
    };
    EXPECT_EQ(ReadCount(), 0);  // 65536, wrapped
    ClockAdvanceMicros(1000);   // 1,193 counts
    EXPECT_EQ(ReadCount(), 65536 - 1193);
    ClockAdvanceMicros(54925);  // 55.925 ms: 66,728 counts in all, once round and 1,192 more
    EXPECT_EQ(ReadCount(), 65536 - 1192);
}

}  // namespace
