// The line-text store over one extended-memory block per store.
#include "memo/memo.h"

#include <algorithm>
#include <cstring>

#include "guest/layout.h"

namespace {

// A failed creation leaves a placeholder block of this size behind and tries again.
constexpr uint32_t LINE_STORE_PLACEHOLDER_BYTES = 20;

// Bytes of a store of count + 1 slots of width bytes (count, width >= 0: fits 32 bits).
uint32_t LineStoreBytes(int32_t count, int32_t width) {
    return LINE_STORE_LINES_OFFSET + static_cast<uint32_t>(count + 1) * static_cast<uint32_t>(width);
}

// Block offset of slot index. Slots before 0 would land on the header (the
// width and count), so they are no slots at all: the caller skips them.
uint32_t LineStoreSlotOffset(int32_t index, int32_t width) {
    return LINE_STORE_LINES_OFFSET + static_cast<uint32_t>(index) * static_cast<uint32_t>(width);
}

int16_t LineStoreReadWord(XmsHandle store, uint32_t offset) {
    uint8_t bytes[2] = {0, 0};  // stays 0 when the read is refused (handle 0)
    XmsRead(store, bytes, 2, offset);
    return static_cast<int16_t>(ReadLe16(bytes, 0));
}

void LineStoreWriteWord(XmsHandle store, uint32_t offset, int16_t value) {
    uint8_t bytes[2];
    WriteLe16(bytes, 0, static_cast<uint16_t>(value));
    XmsWrite(store, bytes, 2, offset);
}

// The text of a slot: the bytes before the first zero; empty when there is none.
std::string LineStoreSlotText(const std::string& slot) {
    size_t end = slot.find('\0');
    return end == std::string::npos ? std::string() : slot.substr(0, end);
}

}  // namespace

XmsHandle LineStoreCreate(int16_t count, int16_t width) {
    if (count < 0 || width < 0) return 0;
    uint32_t sizeBytes = LineStoreBytes(count, width);
    XmsHandle store = 0;
    for (int attempt = 1; attempt <= LINE_STORE_CREATE_ATTEMPTS; ++attempt) {
        store = XmsAlloc(sizeBytes);
        if (store != 0) break;
        // The placeholder is never used nor freed; a bounded number of them is
        // the price of trying again, and a store that never comes is handle 0.
        if (attempt < LINE_STORE_CREATE_ATTEMPTS) XmsAlloc(LINE_STORE_PLACEHOLDER_BYTES);
    }
    if (store == 0) return 0;
    LineStoreWriteWord(store, LINE_STORE_WIDTH_OFFSET, width);
    LineStoreWriteWord(store, LINE_STORE_COUNT_OFFSET, count);
    for (int32_t i = 1; i <= count; ++i) {
        std::string zeros(static_cast<size_t>(width), '\0');
        LineStoreSetLine(store, static_cast<int16_t>(i), zeros);
    }
    return store;
}

int16_t LineStoreWidth(XmsHandle store) {
    return LineStoreReadWord(store, LINE_STORE_WIDTH_OFFSET);
}

int16_t LineStoreCount(XmsHandle store) {
    return LineStoreReadWord(store, LINE_STORE_COUNT_OFFSET);
}

std::string LineStoreGetLine(XmsHandle store, int16_t index) {
    int16_t width = LineStoreWidth(store);
    if (width <= 0 || index < 0) return std::string();
    std::string slot(static_cast<size_t>(width), '\0');  // stays zero when the read is refused
    XmsRead(store, slot.data(), static_cast<uint32_t>(width), LineStoreSlotOffset(index, width));
    return LineStoreSlotText(slot);
}

void LineStoreSetLine(XmsHandle store, int16_t index, std::string& text) {
    if (store == 0) return;
    int16_t width = LineStoreWidth(store);
    if (width < 0) return;  // not a store's header
    if (text.size() > static_cast<size_t>(width)) text.resize(static_cast<size_t>(width));
    if (index < 0) return;
    std::string slot(static_cast<size_t>(width), '\0');
    std::memcpy(slot.data(), text.data(), text.size());
    XmsWrite(store, slot.data(), static_cast<uint32_t>(width), LineStoreSlotOffset(index, width));
}

void LineStoreInsertLines(XmsHandle store, int16_t at, int16_t number) {
    if (store == 0) return;
    int32_t width = LineStoreWidth(store);
    int32_t count = LineStoreCount(store);
    // The part of the range before slot 0 inserts nothing, as deletion removes nothing there.
    int32_t start = at;
    int32_t lines = number;
    if (start < 0) {
        lines += start;
        start = 0;
    }
    if (lines <= 0 || width < 0 || count < 0) return;

    // The shift goes through a copy of the whole store, which keeps the
    // overlapping source and destination apart. Without a copy block both
    // moves are refused and no line moves; the cleared lines still clear.
    uint32_t storeBytes = LineStoreBytes(count, width);
    XmsHandle copy = XmsAlloc(storeBytes);
    XmsCopy(store, 0, copy, 0, storeBytes);
    if (start + lines <= count) {
        uint32_t movedBytes = static_cast<uint32_t>(count - lines - start + 1) * width;
        XmsCopy(copy, LineStoreSlotOffset(start, width), store,
                LineStoreSlotOffset(start + lines, width), movedBytes);
    }
    int32_t last = std::min<int32_t>(start + lines - 1, INT16_MAX);
    for (int32_t i = start; i <= last; ++i) {
        std::string zeros(static_cast<size_t>(width), '\0');
        LineStoreSetLine(store, static_cast<int16_t>(i), zeros);
    }
    if (copy != 0) XmsFree(copy);
}

void LineStoreDeleteLines(XmsHandle store, int16_t at, int16_t number) {
    if (store == 0) return;
    int32_t count = LineStoreCount(store);
    int32_t start = at;
    int32_t end = start + number;  // first slot kept after the removed ones
    int32_t kept = 0;
    // Every slot is read and every kept one rewritten by its text, so a moved
    // line that filled the whole width comes back empty.
    for (int32_t i = 0; i <= count; ++i) {
        std::string text = LineStoreGetLine(store, static_cast<int16_t>(i));
        if (i < start || i >= end) {
            LineStoreSetLine(store, static_cast<int16_t>(kept), text);
            ++kept;
        }
    }
    for (int32_t i = kept; i <= count; ++i) {
        std::string empty;
        LineStoreSetLine(store, static_cast<int16_t>(i), empty);
    }
}
