// The object table, property access and the per-pass clearing of events.
#include "core/objects.h"
#include "core/forms.h"
#include "guest/layout.h"

ObjectEntry ObjectTable[OBJECT_TABLE_ENTRIES];

namespace {

// The entry behind a handle, or nullptr for handle 0, a handle outside the
// table or one never registered: every accessor then reads 0 and writes nothing.
const ObjectEntry* EntryOf(ObjectHandle handle) {
    if (handle < 1 || handle > MAX_OBJECT_HANDLE) return nullptr;
    const ObjectEntry& entry = ObjectTable[handle];
    if (entry.inUse == 0 || entry.record == nullptr) return nullptr;
    return &entry;
}

// Whether `widthBytes` bytes from `offset` lie inside a record of `sizeBytes`.
// Odd offsets are allowed: the bytes are assembled one by one, so alignment
// never matters, and the property map simply has no odd names.
bool FitsInRecord(size_t sizeBytes, int16_t offset, size_t widthBytes) {
    return offset >= 0 && static_cast<size_t>(offset) + widthBytes <= sizeBytes;
}

}  // namespace

// ---- Direct record access ------------------------------------------------------------

int16_t RecordGetProp(const uint8_t* record, size_t sizeBytes, int16_t offset) {
    if (record == nullptr || !FitsInRecord(sizeBytes, offset, 2)) return 0;
    return static_cast<int16_t>(ReadLe16(record, static_cast<uint32_t>(offset)));
}

void RecordSetProp(uint8_t* record, size_t sizeBytes, int16_t offset, int16_t value) {
    if (record == nullptr || !FitsInRecord(sizeBytes, offset, 2)) return;
    WriteLe16(record, static_cast<uint32_t>(offset), static_cast<uint16_t>(value));
}

int32_t RecordGetPropLong(const uint8_t* record, size_t sizeBytes, int16_t offset) {
    if (record == nullptr || !FitsInRecord(sizeBytes, offset, 4)) return 0;
    return static_cast<int32_t>(ReadLe32(record, static_cast<uint32_t>(offset)));
}

void RecordSetPropLong(uint8_t* record, size_t sizeBytes, int16_t offset, int32_t value) {
    if (record == nullptr || !FitsInRecord(sizeBytes, offset, 4)) return;
    WriteLe32(record, static_cast<uint32_t>(offset), static_cast<uint32_t>(value));
}

// ---- Object table ------------------------------------------------------------------------

ObjectHandle FindFreeHandle() {
    for (ObjectHandle h = 1; h <= MAX_OBJECT_HANDLE; ++h) {
        if (ObjectTable[h].inUse == 0) return h;
    }
    return 0;
}

ObjectHandle RegisterObject(uint8_t* record, size_t sizeBytes) {
    // A record that cannot hold its own handle could never be told apart from
    // an inert one by the application, so it is refused like a full table.
    if (record == nullptr || sizeBytes < 2) return 0;
    const ObjectHandle h = FindFreeHandle();
    if (h != 0) ObjectTable[h] = ObjectEntry{record, sizeBytes, 1};
    RecordSetProp(record, sizeBytes, PR_HANDLE, h);
    return h;
}

int16_t GetProp(ObjectHandle handle, int16_t offset) {
    const ObjectEntry* entry = EntryOf(handle);
    return entry ? RecordGetProp(entry->record, entry->sizeBytes, offset) : 0;
}

void SetProp(ObjectHandle handle, int16_t offset, int16_t value) {
    if (const ObjectEntry* entry = EntryOf(handle)) {
        RecordSetProp(entry->record, entry->sizeBytes, offset, value);
    }
}

int32_t GetPropLong(ObjectHandle handle, int16_t offset) {
    const ObjectEntry* entry = EntryOf(handle);
    return entry ? RecordGetPropLong(entry->record, entry->sizeBytes, offset) : 0;
}

void SetPropLong(ObjectHandle handle, int16_t offset, int32_t value) {
    if (const ObjectEntry* entry = EntryOf(handle)) {
        RecordSetPropLong(entry->record, entry->sizeBytes, offset, value);
    }
}

void ClearEventFlags() {
    for (ObjectHandle h = 1; h <= MAX_OBJECT_HANDLE; ++h) {
        const int16_t type = GetProp(h, PR_TYPE);
        // An untyped record is still being set up by its creator: leave it be.
        if (type == 0) continue;
        const int16_t last = type == OT_FORM ? PR_LAST_FORM_EVENT : PR_LAST_EVENT;
        for (int16_t offset = PR_FIRST_EVENT; offset <= last; offset += 2) SetProp(h, offset, 0);
    }
}
