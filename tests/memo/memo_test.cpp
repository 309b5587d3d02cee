// The line-text store: the block's bytes, the reading rule, insertion and
// deletion with the lines that fall off, and the stores a failed creation gives.
#include "memo/memo.h"

#include "platform/machine.h"
#include "support/xms_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests look at the line store on two levels: BlockBytes reads the raw bytes of its extended
// memory block, while LineStoreGetLine and Lines read what a caller sees. The expected bytes spell
// out the layout: a 10-byte header with the width at offset 3 and the count at offset 6, then slot
// i at 10 + i * width, slot 0 included. The machine is shared state, so the plain tests and the
// shift fixture reset it before they create a store. BlockBytes starts from question marks so that
// bytes the read does not fill cannot pass for zeros.
std::string BlockBytes(XmsHandle store, uint32_t offset, uint32_t length) {
    std::string bytes(length, '?');
    XmsRead(store, bytes.data(), length, offset);
    return bytes;
}

// Takes the text by value because LineStoreSetLine cuts the string it is given to the width; the
// copy absorbs the cut and lets tests pass literals.
void Set(XmsHandle store, int16_t index, std::string text) {
    LineStoreSetLine(store, index, text);
}

// Slots 0 ... count read back.
std::vector<std::string> Lines(XmsHandle store) {
    std::vector<std::string> lines;
    // The bound is inclusive because slot 0 exists besides the counted ones: a count of 4 yields
    // five strings.
    for (int16_t i = 0; i <= LineStoreCount(store); ++i) lines.push_back(LineStoreGetLine(store, i));
    return lines;
}

using LineStoreTest = BothStoresTest;

INSTANTIATE_TEST_SUITE_P(Store, LineStoreTest, ::testing::Values(true, false), StoreName);

TEST_P(LineStoreTest, CreationWritesTheHeaderAndClearsSlotsOneToCount) {
    XmsHandle store = LineStoreCreate(25, 7);
    ASSERT_NE(store, 0);
    // Words are stored low byte first, so 7 is 07 00. The explicit length 2 keeps the zero byte,
    // at which a plain literal would end.
    EXPECT_EQ(BlockBytes(store, 3, 2), std::string("\x07\x00", 2));
    EXPECT_EQ(BlockBytes(store, 6, 2), std::string("\x19\x00", 2));
    // The check starts at offset 17, past slot 0, and covers the 175 bytes of slots 1 to 25;
    // nothing is claimed about what slot 0 holds.
    EXPECT_EQ(BlockBytes(store, 10 + 7, 25 * 7), std::string(25 * 7, '\0'));
    EXPECT_EQ(LineStoreWidth(store), 7);
    EXPECT_EQ(LineStoreCount(store), 25);
    for (int16_t i = 1; i <= 25; ++i) EXPECT_EQ(LineStoreGetLine(store, i), "") << i;
}

TEST_P(LineStoreTest, TextsShorterEqualAndLongerThanTheWidth) {
    XmsHandle store = LineStoreCreate(4, 7);
    struct Case {
        std::string text;
        std::string slotBytes;
        std::string callerAfter;
        std::string readBack;
    };
    // Texts with zero bytes inside need an explicit length, or the string would end at the first
    // zero and the case would test something shorter.
    const Case cases[] = {
        {"1Line", std::string("1Line\0\0", 7), "1Line", "1Line"},
        {"", std::string(7, '\0'), "", ""},
        {"Seven.7", "Seven.7", "Seven.7", ""},  // no zero byte: reads as empty
        {"Nineteen bytes long", "Nineteen bytes long", "Ninetee", ""},
        {std::string("a\0b", 3), std::string("a\0b\0\0\0\0", 7), std::string("a\0b", 3), "a"},
        {"\r\n\x01", std::string("\r\n\x01\0\0\0\0", 7), "\r\n\x01", "\r\n\x01"},
    };
    // All cases write the same slot in turn, so the order matters: the empty text follows "1Line"
    // and must wipe it, which shows that a short text is padded with zeros to the full width.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        LineStoreSetLine(store, 2, text);
        EXPECT_EQ(text, c.callerAfter);
        // The expected bytes may be longer than a slot: "Nineteen bytes long" is cut here to
        // "Ninetee", the seven bytes that fit.
        EXPECT_EQ(BlockBytes(store, 10 + 2 * 7, 7), c.slotBytes.substr(0, 7));
        EXPECT_EQ(LineStoreGetLine(store, 2), c.readBack);
        EXPECT_EQ(LineStoreGetLine(store, 1), "");  // neighbours untouched
        EXPECT_EQ(LineStoreGetLine(store, 3), "");
    }
}

TEST_P(LineStoreTest, IndicesOutsideTheSlots) {
    XmsHandle store = LineStoreCreate(4, 7);  // 45 bytes in a 1 KB block
    // Beyond the count but inside the block's spare bytes: a slot like any other.
    Set(store, 100, "spare");
    // Slot 100 starts at 10 + 100 * 7 = 710 and ends before 717, still within the block's 1024
    // bytes.
    EXPECT_EQ(LineStoreGetLine(store, 100), "spare");
    // Beyond the block: nothing is written and the read is empty.
    Set(store, 200, "lost");
    // Slot 200 would start at 1410, past the 1024 bytes.
    EXPECT_EQ(LineStoreGetLine(store, 200), "");
    EXPECT_EQ(LineStoreGetLine(store, 32767), "");
    // Before slot 0 lies the header: left alone.
    Set(store, -1, "header");
    Set(store, -32768, "header");
    EXPECT_EQ(LineStoreGetLine(store, -1), "");
    // Slot -1 would start at 10 - 7 = 3, right on the width word, and run over the count at 6, so
    // reading both back proves that the header survived.
    EXPECT_EQ(LineStoreWidth(store), 7);
    EXPECT_EQ(LineStoreCount(store), 4);
}

struct ShiftCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    bool insert;
    int16_t at;
    int16_t number;
    std::vector<std::string> after;  // slots 0 ... 4
};

class LineStoreShift : public ::testing::TestWithParam<ShiftCase> {
protected:
    void SetUp() override { ResetMachine(); }
};

TEST_P(LineStoreShift, MovesLinesWithinTheSlots) {
    const ShiftCase& c = GetParam();
    XmsHandle store = LineStoreCreate(4, 7);
    Set(store, 0, "v");
    Set(store, 1, "w");
    Set(store, 2, "x");
    Set(store, 3, "y");
    Set(store, 4, "z");
    // Either way the slots stay five in number. Inserting 1 at 2 turns v w x y z into v w "" x y,
    // and z falls off; deleting 2 at 1 gives v y z and two empty slots at the end.
    if (c.insert)
        LineStoreInsertLines(store, c.at, c.number);
    else
        LineStoreDeleteLines(store, c.at, c.number);
    EXPECT_EQ(Lines(store), c.after);
    EXPECT_EQ(LineStoreCount(store), 4);
    EXPECT_EQ(LineStoreWidth(store), 7);
}

// A range that begins before slot 0 counts only for the part inside: at -1 with number 2 it covers
// slots -1 and 0 and acts like one line at 0, while -3 with number 2 ends at -2 and changes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineStoreShift,
    ::testing::Values(
        ShiftCase{"InsertAtStart", true, 0, 1, {"", "v", "w", "x", "y"}},
        ShiftCase{"InsertInMiddle", true, 2, 1, {"v", "w", "", "x", "y"}},
        ShiftCase{"InsertTwoInMiddle", true, 2, 2, {"v", "w", "", "", "x"}},
        ShiftCase{"InsertAtEnd", true, 4, 1, {"v", "w", "x", "y", ""}},
        ShiftCase{"InsertPastEnd", true, 5, 1, {"v", "w", "x", "y", "z"}},
        ShiftCase{"InsertMoreThanFit", true, 3, 9, {"v", "w", "x", "", ""}},
        ShiftCase{"InsertNone", true, 2, 0, {"v", "w", "x", "y", "z"}},
        ShiftCase{"InsertNegativeNumber", true, 2, -1, {"v", "w", "x", "y", "z"}},
        ShiftCase{"InsertStraddlingSlotZero", true, -1, 2, {"", "v", "w", "x", "y"}},
        ShiftCase{"InsertWhollyBeforeSlotZero", true, -3, 2, {"v", "w", "x", "y", "z"}},
        ShiftCase{"DeleteAtStart", false, 0, 1, {"w", "x", "y", "z", ""}},
        ShiftCase{"DeleteInMiddle", false, 2, 1, {"v", "w", "y", "z", ""}},
        ShiftCase{"DeleteTwoAtOne", false, 1, 2, {"v", "y", "z", "", ""}},
        ShiftCase{"DeleteAtEnd", false, 4, 1, {"v", "w", "x", "y", ""}},
        ShiftCase{"DeletePastEnd", false, 5, 1, {"v", "w", "x", "y", "z"}},
        ShiftCase{"DeleteMoreThanThere", false, 3, 9, {"v", "w", "x", "", ""}},
        ShiftCase{"DeleteStraddlingSlotZero", false, -1, 2, {"w", "x", "y", "z", ""}},
        ShiftCase{"DeleteNone", false, 2, 0, {"v", "w", "x", "y", "z"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineStore, InsertionMovesWholeSlotsButDeletionRewritesTexts) {
    ResetMachine();
    XmsHandle store = LineStoreCreate(4, 3);
    Set(store, 1, "abc");  // fills the width: reads as empty
    Set(store, 2, std::string("d\0e", 3));
    LineStoreInsertLines(store, 0, 1);
    // Slots 1 and 2 have moved to 2 and 3, offsets 16 to 21, with every byte intact, even the "e"
    // behind the zero.
    EXPECT_EQ(BlockBytes(store, 10 + 2 * 3, 6), std::string("abcd\0e", 6));
    LineStoreDeleteLines(store, 0, 1);
    // Moving back goes through the reading rule: "abc" has no zero byte and reads as empty, so it
    // is lost, and "d\0e" keeps only its "d".
    EXPECT_EQ(BlockBytes(store, 10 + 1 * 3, 6), std::string("\0\0\0d\0\0", 6));
}

// Deletion rewrites every kept slot by its text, those before the deleted
// lines too: bytes after a slot's first zero byte do not survive it.
TEST(LineStore, DeletionRewritesTheSlotsBeforeTheDeletedOnes) {
    ResetMachine();
    XmsHandle store = LineStoreCreate(4, 3);
    Set(store, 0, std::string("a\0b", 3));
    Set(store, 1, std::string("c\0d", 3));
    Set(store, 2, "x");
    LineStoreDeleteLines(store, 2, 1);
    EXPECT_EQ(BlockBytes(store, 10, 6), std::string("a\0\0c\0\0", 6));
    EXPECT_EQ(Lines(store), (std::vector<std::string>{"a", "c", "", "", ""}));
}

TEST(LineStore, InsertionWithoutRoomForTheCopyStillClearsTheLines) {
    ResetMachine(true, 1);  // the store takes the pool's only kilobyte
    XmsHandle store = LineStoreCreate(4, 7);
    ASSERT_NE(store, 0);
    Set(store, 1, "w");
    Set(store, 2, "x");
    Set(store, 3, "y");
    LineStoreInsertLines(store, 1, 1);
    // With no second block to copy through, nothing shifts: "w" is cleared while "x" and "y" stay
    // in slots 2 and 3.
    EXPECT_EQ(LineStoreGetLine(store, 1), "");
    EXPECT_EQ(LineStoreGetLine(store, 2), "x");
    EXPECT_EQ(LineStoreGetLine(store, 3), "y");
    EXPECT_EQ(MachineXmsHandlesInUse(), 1);
}

TEST(LineStore, HandleZeroIsAnEmptyStoreThatTakesNothing) {
    ResetMachine();
    uint32_t freeKb = MachineXmsFreeKb();
    std::string text = "a long text, longer than any width";
    LineStoreSetLine(0, 1, text);
    // Unlike a real store of width 0, which cuts the text to nothing, handle 0 leaves the caller's
    // string whole.
    EXPECT_EQ(text, "a long text, longer than any width");
    EXPECT_EQ(LineStoreWidth(0), 0);
    EXPECT_EQ(LineStoreCount(0), 0);
    EXPECT_EQ(LineStoreGetLine(0, 0), "");
    EXPECT_EQ(LineStoreGetLine(0, 1), "");
    LineStoreInsertLines(0, 0, 1);
    LineStoreDeleteLines(0, 0, 1);
    EXPECT_EQ(MachineXmsHandlesInUse(), 0);
    EXPECT_EQ(MachineXmsFreeKb(), freeKb);
}

TEST(LineStore, CreationGivesUpAfterBoundedAttempts) {
    struct Case {
        const char* what;
        bool driver;
        uint32_t poolKb;
        uint16_t handles;
        int16_t count;
        int16_t width;
        // Upper bound on the handles still in use after the failed creation; fewer also pass.
        int placeholdersAtMost;
    };
    // The first row needs 10 + 201 * 100 = 20110 bytes, more than the 16384 in its pool.
    const Case cases[] = {
        {"store larger than the pool", true, 16, 128, 200, 100, LINE_STORE_CREATE_ATTEMPTS - 1},
        {"pool exhausted", true, 0, 128, 25, 7, 0},
        {"no free handle", true, 1024, 0, 25, 7, 0},
        {"larger than any request", true, 64u * 1024, 128, 32767, 32767,
         LINE_STORE_CREATE_ATTEMPTS - 1},
        {"fallback store too small", false, 0, 0, 32767, 4000, LINE_STORE_CREATE_ATTEMPTS - 1},
        {"negative count", true, 1024, 128, -1, 7, 0},
        {"negative width", true, 1024, 128, 5, -7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetMachine(c.driver, c.poolKb, c.handles);
        EXPECT_EQ(LineStoreCreate(c.count, c.width), 0);
        if (c.driver) {
            EXPECT_LE(MachineXmsHandlesInUse(), c.placeholdersAtMost);
        }
    }
}

TEST(LineStore, ZeroWidthStoreReadsEmpty) {
    ResetMachine();
    XmsHandle store = LineStoreCreate(3, 0);
    ASSERT_NE(store, 0);
    std::string text = "x";
    LineStoreSetLine(store, 1, text);
    // Every slot is zero bytes long, so the text is cut to nothing, yet the store itself is valid
    // and keeps its count.
    EXPECT_EQ(text, "");
    EXPECT_EQ(LineStoreGetLine(store, 1), "");
    LineStoreInsertLines(store, 0, 1);
    LineStoreDeleteLines(store, 0, 1);
    EXPECT_EQ(LineStoreCount(store), 3);
}

TEST(LineStore, DemonstrationStoresFitAndWork) {
    ResetMachine();
    XmsHandle list = LineStoreCreate(25, 7);
    XmsHandle box = LineStoreCreate(200, 100);
    ASSERT_NE(list, 0);
    ASSERT_NE(box, 0);
    for (int16_t i = 0; i < 200; ++i) Set(box, i, "line " + std::to_string(i));
    LineStoreDeleteLines(box, 0, 1);
    EXPECT_EQ(LineStoreGetLine(box, 0), "line 1");
    EXPECT_EQ(LineStoreGetLine(box, 198), "line 199");
    // Slot 200 was never written and is empty from creation; the deletion moves that emptiness up
    // to 199.
    EXPECT_EQ(LineStoreGetLine(box, 199), "");
    EXPECT_EQ(MachineXmsHandlesInUse(), 2);
}

}  // namespace
