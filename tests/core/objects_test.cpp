// The object table and property access as an application sees them: handles
// handed out, the bytes that land in its records, and what never lands there.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/objects.h"
#include "core/forms.h"
#include "core/globals.h"

namespace {

// Records live in exact-size heap blocks, so the sanitizer build catches any
// access that leaves a record by even one byte.
struct Record {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size;
    explicit Record(size_t sizeBytes, uint8_t fill = 0)
        : bytes(new uint8_t[sizeBytes]), size(sizeBytes) {
        std::memset(bytes.get(), fill, sizeBytes);
    }
    uint8_t* data() { return bytes.get(); }
    std::vector<uint8_t> Snapshot() const { return {bytes.get(), bytes.get() + size}; }
};

class ObjectTableTest : public ::testing::Test {
protected:
    void SetUp() override { CoreReset(); }

    // A registered record of the given size with every byte set to `fill`
    // (after registration, which writes the handle into the first word).
    ObjectHandle Register(Record& record) {
        const std::vector<uint8_t> before = record.Snapshot();
        const ObjectHandle h = RegisterObject(record.data(), record.size);
        std::memcpy(record.data() + 2, before.data() + 2, record.size - 2);
        return h;
    }
};

TEST_F(ObjectTableTest, HandlesFollowRegistrationOrderAndTheHundredAndFirstIsInert) {
    std::vector<Record> records;
    for (int i = 0; i < 101; ++i) records.emplace_back(PROPERTY_RECORD_BYTES, 0x5A);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(RegisterObject(records[i].data(), records[i].size), i + 1);
        EXPECT_EQ(RecordGetProp(records[i].data(), records[i].size, PR_HANDLE), i + 1);
    }
    EXPECT_EQ(FindFreeHandle(), 0);

    Record& last = records[100];
    EXPECT_EQ(RegisterObject(last.data(), last.size), 0);
    EXPECT_EQ(RecordGetProp(last.data(), last.size, PR_HANDLE), 0);

    // The inert object is reached through the handle its record holds: 0.
    std::vector<std::vector<uint8_t>> before;
    for (const Record& r : records) before.push_back(r.Snapshot());
    const ObjectHandle inert = RecordGetProp(last.data(), last.size, PR_HANDLE);
    SetProp(inert, PR_LEFT, 123);
    SetPropLong(inert, PR_FACECOLOR, 0x123456);
    EXPECT_EQ(GetProp(inert, PR_TYPE), 0);
    EXPECT_EQ(GetProp(inert, 2), 0);  // the 0x5A5A fill is not what handle 0 shows
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].Snapshot(), before[i]) << i;

    // Creating on a full table: a form writes nothing but its zero handle and
    // does not join the stacking order; a control only stores its caption in entry 0.
    Record form(FORM_RECORD_MIN_BYTES, 0x77), control(BUTTON_RECORD_MIN_BYTES, 0x77);
    CreateForm(form.data(), form.size, 1, 1, 2, 3, 4, "full form");
    CreateControl(control.data(), control.size, records[1].data(), OT_BUTTON, 1, 1, 2, 3, 4,
                  "full button");
    EXPECT_EQ(form.Snapshot(), std::vector<uint8_t>(form.size, 0));
    EXPECT_EQ(control.Snapshot(), std::vector<uint8_t>(control.size, 0));
    EXPECT_EQ(FormList[0], 0);
    EXPECT_EQ(CaptionTable[0], "full button");
}

TEST_F(ObjectTableTest, HandleZeroAndHandlesOutsideTheTableAreHarmless) {
    Record a(PROPERTY_RECORD_BYTES, 0x11), b(BUTTON_RECORD_MIN_BYTES, 0x22);
    ASSERT_EQ(Register(a), 1);
    ASSERT_EQ(Register(b), 2);
    const auto beforeA = a.Snapshot(), beforeB = b.Snapshot();

    // 0, outside 0 to 100 either way, and a handle in range never registered.
    for (ObjectHandle h : {0, -1, -100, 101, 200, 32767, -32768, 3, 100}) {
        for (int16_t offset : {0, 2, 44, 76, 90, 100, 101, 200, -2, 32767, -32768}) {
            EXPECT_EQ(GetProp(h, offset), 0) << h << " @" << offset;
            EXPECT_EQ(GetPropLong(h, offset), 0) << h << " @" << offset;
            SetProp(h, offset, -1);
            SetPropLong(h, offset, -1);
        }
    }
    EXPECT_EQ(a.Snapshot(), beforeA);
    EXPECT_EQ(b.Snapshot(), beforeB);
    EXPECT_EQ(FindFreeHandle(), 3);
    EXPECT_EQ(CaptionOf(101).data(), CaptionTable[0].data());
    EXPECT_EQ(CaptionOf(-5).data(), CaptionTable[0].data());
}

TEST_F(ObjectTableTest, WordsAndLongsAreLittleEndian) {
    Record r(PROPERTY_RECORD_BYTES);
    const ObjectHandle h = Register(r);

    SetProp(h, PR_EVLDOWN, -1);
    EXPECT_EQ(r.bytes[44], 0xFF);
    EXPECT_EQ(r.bytes[45], 0xFF);
    EXPECT_EQ(GetProp(h, PR_EVLDOWN), -1);

    SetPropLong(h, PR_FACECOLOR, 255);
    EXPECT_EQ(std::vector<uint8_t>(&r.bytes[32], &r.bytes[36]),
              (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0x00}));
    EXPECT_EQ(GetProp(h, 34), 0);

    SetProp(h, PR_LEFT, 0x1234);
    EXPECT_EQ(r.bytes[10], 0x34);
    EXPECT_EQ(r.bytes[11], 0x12);
    SetPropLong(h, PR_TEXTCOLOR, static_cast<int32_t>(0x81223344u));
    EXPECT_EQ(std::vector<uint8_t>(&r.bytes[28], &r.bytes[32]),
              (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x81}));
    EXPECT_EQ(GetPropLong(h, PR_TEXTCOLOR), static_cast<int32_t>(0x81223344u));
    EXPECT_EQ(GetProp(h, 28), 0x3344);
    EXPECT_EQ(GetProp(h, 30), static_cast<int16_t>(0x8122));
    SetProp(h, PR_SELECTED, -32768);
    EXPECT_EQ(GetProp(h, PR_SELECTED), -32768);

    // The application's direct view and the accessors agree byte for byte.
    EXPECT_EQ(RecordGetProp(r.data(), r.size, PR_LEFT), 0x1234);
    RecordSetPropLong(r.data(), r.size, PR_DARKCOLOR, -1);
    EXPECT_EQ(GetPropLong(h, PR_DARKCOLOR), -1);
}

TEST_F(ObjectTableTest, NoAccessLeavesTheRecord) {
    // A 78-byte record (a label's) inside a larger block whose guard bytes must survive.
    constexpr size_t kGuard = 8, kSize = BUTTON_RECORD_MIN_BYTES;
    Record block(kGuard + kSize + kGuard, 0xEE);
    uint8_t* record = block.data() + kGuard;
    const ObjectHandle h = RegisterObject(record, kSize);
    ASSERT_EQ(h, 1);

    SetProp(h, 78, 7);                 // just past the end
    SetProp(h, 77, 7);                 // one byte in, one out
    SetPropLong(h, 76, 7);             // two in, two out
    SetPropLong(h, 75, 7);
    SetProp(h, -1, 7);                 // one byte before the record
    SetPropLong(h, -2, 7);
    SetProp(h, PR_SELECTED, 7);        // a list box property on a short record
    for (size_t i = 0; i < kGuard; ++i) {
        EXPECT_EQ(block.bytes[i], 0xEE) << i;
        EXPECT_EQ(block.bytes[kGuard + kSize + i], 0xEE) << i;
    }
    EXPECT_EQ(record[77], 0xEE);
    EXPECT_EQ(GetProp(h, 78), 0);
    EXPECT_EQ(GetProp(h, -2), 0);
    EXPECT_EQ(GetPropLong(h, 76), 0);

    // The last whole word is still reachable, and an odd offset inside the
    // record is an ordinary two-byte access.
    SetProp(h, PR_EVKEYUP, -1);
    EXPECT_EQ(GetProp(h, PR_EVKEYUP), -1);
    SetProp(h, 45, 0x0102);
    EXPECT_EQ(record[45], 0x02);
    EXPECT_EQ(record[46], 0x01);

    // Records that cannot hold their handle are not registered at all.
    uint8_t tiny = 0x33;
    EXPECT_EQ(RegisterObject(&tiny, 1), 0);
    EXPECT_EQ(tiny, 0x33);
    EXPECT_EQ(RegisterObject(nullptr, 100), 0);
    EXPECT_EQ(FindFreeHandle(), 2);
}

TEST_F(ObjectTableTest, ClearEventFlagsKeepsStateAndUntypedObjects) {
    Record form(FORM_RECORD_MIN_BYTES), list(LISTBOX_RECORD_MIN_BYTES), check(CHECKBOX_RECORD_MIN_BYTES),
        label(BUTTON_RECORD_MIN_BYTES), untyped(PROPERTY_RECORD_BYTES);
    const ObjectHandle hForm = Register(form), hList = Register(list), hCheck = Register(check),
                       hLabel = Register(label), hUntyped = Register(untyped);
    SetProp(hForm, PR_TYPE, OT_FORM);
    SetProp(hList, PR_TYPE, OT_LISTBOX);
    SetProp(hCheck, PR_TYPE, OT_CHECKBOX);
    SetProp(hLabel, PR_TYPE, OT_LABEL);
    // Every word from the events on set to -1, including the control state.
    for (ObjectHandle h : {hForm, hList, hCheck, hLabel, hUntyped}) {
        for (int16_t offset = PR_FIRST_EVENT; offset <= 100; offset += 2) SetProp(h, offset, -1);
        SetProp(h, PR_LEFT, 33);
    }
    SetProp(hForm, PR_WINSTATE, WS_MAXIMIZED);
    SetProp(hList, PR_COLUMNS, 4);
    SetProp(hList, PR_SELECTED, 9);

    ClearEventFlags();

    for (int16_t offset = PR_FIRST_EVENT; offset <= 100; offset += 2) {
        const int16_t formExpected = offset <= PR_LAST_FORM_EVENT ? 0
                                     : offset == PR_WINSTATE     ? WS_MAXIMIZED
                                     : offset < 100              ? -1
                                                                 : 0;  // past the 100-byte record
        EXPECT_EQ(GetProp(hForm, offset), formExpected) << offset;
        EXPECT_EQ(GetProp(hCheck, offset), offset <= 76 ? 0 : (offset < 80 ? -1 : 0)) << offset;
        EXPECT_EQ(GetProp(hUntyped, offset), -1) << offset;
    }
    for (int16_t offset = PR_FIRST_EVENT; offset <= 76; offset += 2) {
        EXPECT_EQ(GetProp(hList, offset), 0) << offset;
        EXPECT_EQ(GetProp(hLabel, offset), 0) << offset;
    }
    EXPECT_EQ(GetProp(hList, PR_VALUE), -1);
    EXPECT_EQ(GetProp(hList, PR_LINESTORE), -1);
    EXPECT_EQ(GetProp(hList, PR_COLUMNS), 4);
    EXPECT_EQ(GetProp(hList, PR_SELECTED), 9);
    EXPECT_EQ(GetProp(hCheck, PR_VALUE), -1);
    for (ObjectHandle h : {hForm, hList, hCheck, hLabel, hUntyped}) EXPECT_EQ(GetProp(h, PR_LEFT), 33);
}

}  // namespace
