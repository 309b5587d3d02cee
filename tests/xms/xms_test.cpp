// The XMS interface over the emulated driver, and over the fallback store
// that stands in when no driver is loaded: the same rules hold for both.
#include "xms/xms.h"

#include "platform/machine.h"
#include "platform/platform.h"
#include "support/xms_machine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// The block reaches offset when a byte written there reads back.
bool ByteInBlock(XmsHandle handle, uint32_t offset) {
    uint8_t written = 0xA5;
    uint8_t read = 0;
    XmsWrite(handle, &written, 1, offset);
    XmsRead(handle, &read, 1, offset);
    return read == written;
}

std::vector<uint8_t> ReadBlock(XmsHandle handle, uint32_t length) {
    std::vector<uint8_t> bytes(length, 0xEE);
    XmsRead(handle, bytes.data(), length, 0);
    return bytes;
}

using XmsBothStores = BothStoresTest;

INSTANTIATE_TEST_SUITE_P(Store, XmsBothStores, ::testing::Values(true, false), StoreName);

TEST_P(XmsBothStores, AllocationIsOneKilobyteMoreThanTheWholeKilobytes) {
    struct Case {
        uint32_t sizeBytes;
        uint32_t kilobytes;
    };
    for (Case c : {Case{0, 1}, Case{1023, 1}, Case{1024, 2}, Case{65536, 65}}) {
        SCOPED_TRACE(c.sizeBytes);
        XmsHandle handle = XmsAlloc(c.sizeBytes);
        ASSERT_NE(handle, 0);
        EXPECT_TRUE(ByteInBlock(handle, c.kilobytes * 1024 - 1));
        EXPECT_FALSE(ByteInBlock(handle, c.kilobytes * 1024));
        XmsFree(handle);
    }
}

TEST_P(XmsBothStores, OddOffsetsAndLengthsCopyExactly) {
    XmsHandle a = XmsAlloc(100);
    XmsHandle b = XmsAlloc(100);
    std::vector<uint8_t> zeros(64, 0);
    XmsWrite(a, zeros.data(), 64, 0);
    XmsWrite(b, zeros.data(), 64, 0);

    const uint8_t two[2] = {0x12, 0x34};
    XmsWrite(a, two, 2, 3);
    uint8_t back[2] = {0, 0};
    XmsRead(a, back, 2, 3);
    EXPECT_EQ(back[0], 0x12);
    EXPECT_EQ(back[1], 0x34);

    const uint8_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
    XmsWrite(a, seven, 7, 11);
    XmsCopy(a, 11, b, 5, 7);
    std::vector<uint8_t> expected(20, 0);
    std::memcpy(&expected[5], seven, 7);
    EXPECT_EQ(ReadBlock(b, 20), expected);

    std::array<uint8_t, 9> window{};  // bytes either side of a 7-byte read stay as they were
    window.fill(0xCC);
    XmsRead(b, &window[1], 7, 5);
    EXPECT_EQ(window, (std::array<uint8_t, 9>{0xCC, 1, 2, 3, 4, 5, 6, 7, 0xCC}));
}

TEST_P(XmsBothStores, MovesThatLeaveABlockChangeNothing) {
    XmsHandle handle = XmsAlloc(1000);  // 1 KB
    std::vector<uint8_t> pattern(1024);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 1);
    XmsWrite(handle, pattern.data(), 1024, 0);
    XmsHandle freed = XmsAlloc(10);
    XmsFree(freed);

    struct Case {
        const char* what;
        XmsHandle handle;
        uint32_t length;
        uint32_t offset;
    };
    const Case cases[] = {
        {"one byte past the end", handle, 2, 1023},
        {"offset at the end", handle, 1, 1024},
        {"length beyond the block", handle, 1025, 0},
        {"offset wraps 32 bits", handle, 16, 0xFFFFFFF8u},
        {"length wraps 32 bits", handle, 0xFFFFFFFFu, 8},
        {"handle 0", 0, 4, 0},
        {"freed handle", freed, 4, 0},
        {"never handed out", 0x7777, 4, 0},
    };
    std::vector<uint8_t> source(2048, 0x55);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.length <= source.size()) {
            XmsWrite(c.handle, source.data(), c.length, c.offset);
            std::vector<uint8_t> dest(c.length, 0x99);
            XmsRead(c.handle, dest.data(), c.length, c.offset);
            EXPECT_EQ(dest, std::vector<uint8_t>(c.length, 0x99));
        }
        XmsCopy(c.handle, c.offset, handle, 0, c.length);
        XmsCopy(handle, 0, c.handle, c.offset, c.length);
        EXPECT_EQ(ReadBlock(handle, 1024), pattern);
    }
}

TEST_P(XmsBothStores, QueryFreeIsWholeSixtyFourKilobyteUnits) {
    ResetMachine(GetParam(), XMS_FALLBACK_POOL_KB);  // the driver's figure caps at 65,535 KB
    uint32_t before = XmsQueryFree();
    EXPECT_EQ(before, XMS_FALLBACK_POOL_KB * 1024);
    XmsHandle handle = XmsAlloc(0);  // 1 KB less free drops the figure by one whole unit
    ASSERT_NE(handle, 0);
    EXPECT_EQ(XmsQueryFree(), before - 65536);
    XmsFree(handle);
    EXPECT_EQ(XmsQueryFree(), before);
}

TEST_P(XmsBothStores, FullStoreRefusesAndRecovers) {
    std::vector<XmsHandle> handles;
    for (int i = 0; i < 1000; ++i) {  // ends on the handle table or the pool, whichever first
        XmsHandle handle = XmsAlloc(1024 * 1024);
        if (handle == 0) break;
        handles.push_back(handle);
    }
    ASSERT_FALSE(handles.empty());
    ASSERT_LT(handles.size(), 1000u);
    for (XmsHandle handle : handles) XmsFree(handle);
    EXPECT_NE(XmsAlloc(1024 * 1024), 0);
}

// Short moves go through the driver's own small copy, long ones through the
// library's: either way overlapping ranges in one block copy as if through a buffer.
TEST_P(XmsBothStores, OverlappingMovesInOneBlockCopyAsThroughABuffer) {
    XmsHandle handle = XmsAlloc(100);
    std::vector<uint8_t> pattern(64);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i + 1);
    for (uint32_t length : {1u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 40u}) {
        for (int shift : {-9, -3, -1, 1, 3, 9}) {
            SCOPED_TRACE(testing::Message() << length << " bytes moved by " << shift);
            XmsWrite(handle, pattern.data(), 64, 0);
            std::vector<uint8_t> expected = pattern;
            uint32_t from = 10;
            uint32_t to = static_cast<uint32_t>(static_cast<int>(from) + shift);
            std::memmove(&expected[to], &expected[from], length);
            XmsCopy(handle, from, handle, to, length);
            ASSERT_EQ(ReadBlock(handle, 64), expected);
        }
    }
}

// Every operation detects the driver when it is still unknown, a move
// through handle 0 (which copies nothing) and a refused allocation too.
TEST(Xms, EveryOperationDetectsTheDriverFirst) {
    uint8_t buffer[4] = {};
    struct Case {
        const char* what;
        void (*operation)(uint8_t* buffer);
    };
    const Case cases[] = {
        {"XmsAlloc", [](uint8_t*) { XmsAlloc(10); }},
        {"XmsAlloc beyond DX", [](uint8_t*) { XmsAlloc(0xFFFFFFFFu); }},
        {"XmsFree", [](uint8_t*) { XmsFree(1); }},
        {"XmsQueryFree", [](uint8_t*) { XmsQueryFree(); }},
        {"XmsWrite", [](uint8_t* b) { XmsWrite(0, b, 4, 0); }},
        {"XmsRead", [](uint8_t* b) { XmsRead(0, b, 4, 0); }},
        {"XmsCopy", [](uint8_t*) { XmsCopy(0, 0, 0, 0, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetMachine(true);
        ASSERT_EQ(XmsEntry, 0u);
        c.operation(buffer);
        EXPECT_EQ(XmsEntry, XmsDriverEntry());
    }
}

TEST(Xms, DetectionIsLazyAndHappensOnce) {
    ResetMachine(true);
    EXPECT_EQ(XmsEntry, 0u);
    XmsHandle handle = XmsAlloc(10);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(XmsEntry, XmsDriverEntry());
    EXPECT_EQ(XmsDetect(), -1);
    EXPECT_EQ(XmsEntry, XmsDriverEntry());
    EXPECT_EQ(MachineXmsHandlesInUse(), 1);
}

TEST(Xms, WithoutDriverDetectionFailsAndTheFallbackServes) {
    ResetMachine(false);
    EXPECT_EQ(XmsDetect(), 0);
    EXPECT_EQ(XmsEntry, 0u);
    EXPECT_EQ(XmsQueryFree(), XMS_FALLBACK_POOL_KB * 1024);
    XmsHandle handle = XmsAlloc(5000);
    ASSERT_NE(handle, 0);
    const char text[] = "kept";
    XmsWrite(handle, text, 5, 4999);
    char back[5] = {};
    XmsRead(handle, back, 5, 4999);
    EXPECT_STREQ(back, "kept");
    EXPECT_EQ(XmsEntry, 0u);
    EXPECT_EQ(MachineXmsHandlesInUse(), 0);
}

TEST(Xms, DriverQueryRoundsDown) {
    ResetMachine(true, 1000);
    EXPECT_EQ(XmsQueryFree(), 983040u);  // 15 x 65,536
    ResetMachine(true, 64u * 1024);      // reported as 65,535 KB, all DX holds
    EXPECT_EQ(XmsQueryFree(), 1023u * 65536);
}

TEST(Xms, RequestsBeyondTheDriversCountAreRefusedNotWrapped) {
    ResetMachine(true);  // 65,536 KB pool: room for the largest request
    uint32_t handlesBefore = MachineXmsHandlesInUse();
    // 65,536 KB does not fit DX; sent as its low 16 bits it would ask for 0 KB.
    EXPECT_EQ(XmsAlloc(65535u * 1024), 0);
    EXPECT_EQ(XmsAlloc(0xFFFFFFFFu), 0);
    EXPECT_EQ(static_cast<uint32_t>(MachineXmsHandlesInUse()), handlesBefore);
    XmsHandle largest = XmsAlloc(65535u * 1024 - 1);  // 65,535 KB, the largest count DX holds
    ASSERT_NE(largest, 0);
    EXPECT_TRUE(ByteInBlock(largest, 65535u * 1024 - 1));
}

TEST(Xms, DriverPoolTooSmallGivesHandleZero) {
    ResetMachine(true, 8);
    EXPECT_EQ(XmsAlloc(8 * 1024), 0);  // asks 9 KB
    EXPECT_NE(XmsAlloc(7 * 1024), 0);  // asks 8 KB
    EXPECT_EQ(XmsAlloc(0), 0);
}

TEST(Xms, DriverWithoutFreeHandlesGivesHandleZero) {
    ResetMachine(true, 1024, 2);
    int granted = 0;
    for (int i = 0; i < 10; ++i) granted += XmsAlloc(1) != 0;
    EXPECT_LE(granted, 2);
    EXPECT_GE(granted, 1);
}

}  // namespace
