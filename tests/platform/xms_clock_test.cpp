// The XMS driver's functions through its entry point, and the clocks.
#include <cstring>
#include <vector>

#include "support/machine_fixture.h"

namespace {

class XmsTest : public MachineTest {
protected:
    uint32_t entry = 0;

    void SetUp() override {
        MachineTest::SetUp();
        entry = XmsDriverEntry();
    }

    XmsRegisters Call(uint8_t function, uint16_t dx = 0, const uint8_t* si = nullptr) {
        XmsRegisters registers{static_cast<uint16_t>(function << 8), 0, dx, si};
        XmsDriverCall(entry, registers);
        return registers;
    }

    uint16_t Allocate(uint16_t kb) {
        XmsRegisters r = Call(0x09, kb);
        return r.ax == 1 ? r.dx : 0;
    }

    static void Put(uint8_t* record, uint32_t at, uint64_t value, int bytes) {
        for (int i = 0; i < bytes; i++) record[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }

    // Function 0Bh with a record of this layout; offsets of handle 0 are host addresses.
    uint16_t Move(uint32_t length, uint16_t sourceHandle, uint64_t sourceOffset, uint16_t destHandle, uint64_t destOffset) {
        uint8_t record[XMS_MOVE_RECORD_BYTES];
        Put(record, XMS_MOVE_LENGTH, length, 4);
        Put(record, XMS_MOVE_SOURCE_HANDLE, sourceHandle, 2);
        Put(record, XMS_MOVE_SOURCE_OFFSET, sourceOffset, 8);
        Put(record, XMS_MOVE_DEST_HANDLE, destHandle, 2);
        Put(record, XMS_MOVE_DEST_OFFSET, destOffset, 8);
        return Call(0x0B, 0, record).ax;
    }

    static uint64_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
};

TEST_F(XmsTest, InstalledWithAnEntryPoint) {
    EXPECT_EQ(XmsDriverInstalled(), XMS_INSTALLED);
    EXPECT_NE(entry, 0u);
    config.xmsPresent = false;
    Reset();
    EXPECT_NE(XmsDriverInstalled(), XMS_INSTALLED);
    XmsRegisters r{0x0900, 0, 1, nullptr};
    XmsDriverCall(entry, r);  // the old entry answers nothing on a machine without a driver
    EXPECT_EQ(r.ax, 0);
}

TEST_F(XmsTest, AnyOtherEntryDoesNothing) {
    XmsRegisters r{0x0900, 0, 4, nullptr};
    XmsDriverCall(entry + 1, r);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bx & 0xFF, 0x80);
    EXPECT_EQ(MachineXmsHandlesInUse(), 0);
}

TEST_F(XmsTest, AllocateQueryAndFree) {
    config.xmsPoolKb = 1000;
    config.xmsHandles = 3;
    Reset();
    XmsRegisters free = Call(0x08);
    EXPECT_EQ(free.ax, 1000);
    EXPECT_EQ(free.dx, 1000);
    uint16_t a = Allocate(100), b = Allocate(200), c = Allocate(1);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(c, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(Allocate(1), 0);  // no handle left
    EXPECT_EQ(Call(0x08).dx, 699);
    EXPECT_EQ(Call(0x0A, b).ax, 1);
    EXPECT_EQ(Call(0x0A, b).ax, 0);  // not in use any more
    EXPECT_EQ(Call(0x0A, 0).ax, 0);
    EXPECT_EQ(Call(0x0A, 999).ax, 0);
    EXPECT_EQ(Allocate(900), 0);  // more than is free
    EXPECT_EQ(MachineXmsHandlesInUse(), 2);
    EXPECT_EQ(MachineXmsFreeKb(), 899u);
}

TEST_F(XmsTest, DefaultPoolReportsWhatSixteenBitsHold) {
    EXPECT_EQ(MachineXmsFreeKb(), 65536u);
    EXPECT_EQ(Call(0x08).dx, 0xFFFF);
}

TEST_F(XmsTest, MovesBetweenConventionalMemoryAndBlocks) {
    uint16_t a = Allocate(1), b = Allocate(2);
    const uint8_t text[] = "odd length";  // 7 bytes copied below
    EXPECT_EQ(Move(7, 0, Address(text), a, 3), 1);
    EXPECT_EQ(Move(7, a, 3, b, 2041), 1);  // block to block, ending at the block's last byte
    uint8_t back[12];
    std::memset(back, '#', sizeof back);
    EXPECT_EQ(Move(7, b, 2041, 0, Address(back + 1)), 1);
    EXPECT_EQ(std::memcmp(back, "#odd len####", 12), 0);
    EXPECT_EQ(Move(0, a, 1024, 0, Address(back)), 1);  // nothing, at the very end
}

// A refused move copies nothing, so the destination stays as it was.
TEST_F(XmsTest, RefusedMovesLeaveTheDestinationUnchanged) {
    uint16_t a = Allocate(1);
    std::vector<uint8_t> pattern(1024, 0x5A);
    ASSERT_EQ(Move(1024, 0, Address(pattern.data()), a, 0), 1);
    uint8_t buffer[16];
    std::memset(buffer, 0xEE, sizeof buffer);
    struct Case {
        const char* what;
        uint32_t length;
        uint16_t handle;
        uint64_t offset;
    };
    const Case cases[] = {
        {"past the end", 16, a, 1020},
        {"offset beyond", 1, a, 1025},
        {"wrapping sum", 16, a, ~0ull - 4},
        {"length beyond", 0xFFFFFFFF, a, 0},
        {"handle 0 with no address", 4, 0, 0},
        {"handle not in use", 4, 77, 0},
        {"handle past the table", 4, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Move(c.length, c.handle, c.offset, 0, Address(buffer)), 0) << c.what;
        for (uint8_t byte : buffer) ASSERT_EQ(byte, 0xEE) << c.what;
    }
    // Writing out of range changes nothing in the block either.
    uint8_t ones[16];
    std::memset(ones, 1, sizeof ones);
    EXPECT_EQ(Move(16, 0, Address(ones), a, 1012), 0);
    EXPECT_EQ(Move(16, 0, Address(ones), 99, 0), 0);
    std::vector<uint8_t> check(1024);
    ASSERT_EQ(Move(1024, a, 0, 0, Address(check.data())), 1);
    EXPECT_EQ(check, pattern);
    // A freed handle is no longer a place to copy from.
    Call(0x0A, a);
    EXPECT_EQ(Move(4, a, 0, 0, Address(buffer)), 0);
}

class ClockTest : public MachineTest {};

TEST_F(ClockTest, HandClockMovesOnlyByHand) {
    EXPECT_EQ(ClockMicros(), 0u);
    ClockAdvanceMicros(1234);
    EXPECT_EQ(ClockMicros(), 1234u);
    ClockSetManual(false);  // the host clock goes on from there
    EXPECT_GE(ClockMicros(), 1234u);
    ClockSetManual(true);
    uint64_t now = ClockMicros();
    EXPECT_EQ(ClockMicros(), now);
}

// The DOS clock changes only on BIOS ticks of 65536 / 1193182 s (54.9 ms).
TEST_F(ClockTest, TimeOfDayAdvancesInTicks) {
    auto Read = [] {
        uint8_t h, m, s, c;
        DosTimeOfDay(h, m, s, c);
        return ((h * 60 + m) * 60 + s) * 100 + c;
    };
    // Each read serves the host once, which moves the hand clock 100 us on.
    EXPECT_EQ(Read(), 0);
    ClockAdvanceMicros(54000);
    EXPECT_EQ(Read(), 0);  // 54.1 ms: still in the first tick
    ClockAdvanceMicros(800);
    EXPECT_EQ(Read(), 5);  // 55.0 ms: tick 1 reads as 5 hundredths
    ClockAdvanceMicros(54925 * 2);
    EXPECT_EQ(Read(), 16);  // tick 3: 164.8 ms
    ClockAdvanceMicros((3600ull + 2 * 60 + 3) * 1000000ull);
    uint8_t h, m, s, c;
    DosTimeOfDay(h, m, s, c);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(c, 11);  // tick 67,785 since midnight: ticks do not fall on whole seconds
    ClockAdvanceMicros(23ull * 3600 * 1000000ull);  // past midnight the day starts over
    DosTimeOfDay(h, m, s, c);
    EXPECT_EQ(h, 0);
}

}  // namespace
