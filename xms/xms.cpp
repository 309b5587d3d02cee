// The XMS driver interface, and the store that stands in when no driver is loaded.
#include "xms/xms.h"

#include <cstring>
#include <vector>

#include "guest/layout.h"

// ---- State ---------------------------------------------------------------------

uint32_t XmsEntry = 0;

namespace {

constexpr uint16_t XMS_QUERY_FREE = 0x08;
constexpr uint16_t XMS_ALLOCATE = 0x09;
constexpr uint16_t XMS_FREE = 0x0A;
// The driver takes the kilobyte count in DX.
constexpr uint32_t XMS_MAX_REQUEST_KB = 0xFFFF;

// The one record XmsWrite, XmsRead and XmsCopy fill.
uint8_t XmsMoveRecord[XMS_MOVE_RECORD_BYTES];

// Blocks kept in the program's own memory while no driver answers. Slot i
// is handle i + 1, so handle 0 is never handed out; an empty vector is a
// free slot (a block of 0 KB is never made: the size rule adds one).
std::vector<uint8_t> FallbackBlocks[XMS_FALLBACK_HANDLES];
uint32_t FallbackUsedKb = 0;

// ---- Helpers --------------------------------------------------------------------

// True when a driver's entry point is known, detecting it on first use.
bool XmsDriverReady() {
    if (XmsEntry == 0) XmsDetect();
    return XmsEntry != 0;
}

// One far call into the driver: function in AH, DX in and out. (Moves go
// through XmsMoveAt, which points SI at a record.)
uint16_t XmsCallDriver(uint16_t function, uint16_t& dx) {
    XmsRegisters registers{static_cast<uint16_t>(function << 8), 0, dx, nullptr};
    XmsDriverCall(XmsEntry, registers);
    dx = registers.dx;
    return registers.ax;
}

std::vector<uint8_t>* FallbackBlock(XmsHandle handle) {
    if (handle == 0 || handle > XMS_FALLBACK_HANDLES) return nullptr;
    std::vector<uint8_t>& block = FallbackBlocks[handle - 1];
    return block.empty() ? nullptr : &block;
}

XmsHandle FallbackAlloc(uint32_t kilobytes) {
    if (kilobytes > XMS_FALLBACK_POOL_KB - FallbackUsedKb) return 0;
    for (int i = 0; i < XMS_FALLBACK_HANDLES; ++i) {
        if (!FallbackBlocks[i].empty()) continue;
        FallbackBlocks[i].assign(static_cast<size_t>(kilobytes) * 1024, 0);
        FallbackUsedKb += kilobytes;
        return static_cast<XmsHandle>(i + 1);
    }
    return 0;
}

void FallbackFree(XmsHandle handle) {
    std::vector<uint8_t>* block = FallbackBlock(handle);
    if (block == nullptr) return;
    FallbackUsedKb -= static_cast<uint32_t>(block->size() / 1024);
    std::vector<uint8_t>().swap(*block);
}

// One side of a move: a host address for handle 0, else a range that must lie
// wholly inside a block. nullptr when the side is refused.
uint8_t* FallbackSide(XmsHandle handle, uint64_t offset, uint32_t length) {
    if (handle == 0) return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(offset));
    std::vector<uint8_t>* block = FallbackBlock(handle);
    if (block == nullptr || offset > block->size() || length > block->size() - offset)
        return nullptr;
    return block->data() + offset;
}

}  // namespace

// ---- Operations ----------------------------------------------------------------------

int16_t XmsDetect() {
    if (XmsDriverInstalled() != XMS_INSTALLED) return 0;
    XmsEntry = XmsDriverEntry();
    return -1;
}

XmsHandle XmsAlloc(uint32_t sizeBytes) {
    bool driver = XmsDriverReady();
    // One kilobyte more than the whole kilobytes, so every block has a spare byte.
    uint32_t kilobytes = (sizeBytes >> 10) + 1;
    // A count that does not fit DX would wrap to a smaller block than asked for.
    if (kilobytes > XMS_MAX_REQUEST_KB) return 0;
    if (!driver) return FallbackAlloc(kilobytes);
    uint16_t dx = static_cast<uint16_t>(kilobytes);
    return XmsCallDriver(XMS_ALLOCATE, dx) == 1 ? dx : 0;
}

void XmsFree(XmsHandle handle) {
    if (!XmsDriverReady()) {
        FallbackFree(handle);
        return;
    }
    uint16_t dx = handle;
    XmsCallDriver(XMS_FREE, dx);
}

uint32_t XmsQueryFree() {
    uint32_t freeKb = 0;
    if (XmsDriverReady()) {
        uint16_t dx = 0;
        XmsCallDriver(XMS_QUERY_FREE, dx);
        freeKb = dx;
    } else {
        freeKb = XMS_FALLBACK_POOL_KB - FallbackUsedKb;
    }
    return (freeKb >> 6) * 65536u;
}

void XmsMovePrepare(uint8_t* record, uint32_t length, XmsHandle sourceHandle,
                    XmsHandle destHandle) {
    XmsDriverReady();
    // Between two host addresses no driver move is meant: such a run moves nothing.
    if (sourceHandle == 0 && destHandle == 0) length = 0;
    WriteLe32(record, XMS_MOVE_LENGTH, length);
    WriteLe16(record, XMS_MOVE_SOURCE_HANDLE, sourceHandle);
    WriteLe16(record, XMS_MOVE_DEST_HANDLE, destHandle);
}

// The driver's move, on the fallback store: refused as a whole, or copied exactly.
bool XmsFallbackMove(const uint8_t* record) {
    auto length = ReadLe32(record, XMS_MOVE_LENGTH);
    auto sourceHandle = ReadLe16(record, XMS_MOVE_SOURCE_HANDLE);
    auto destHandle = ReadLe16(record, XMS_MOVE_DEST_HANDLE);
    if (sourceHandle == 0 && destHandle == 0) return false;  // not a move into or out of a block
    const uint8_t* source =
        FallbackSide(sourceHandle, ReadLe64(record, XMS_MOVE_SOURCE_OFFSET), length);
    uint8_t* dest = FallbackSide(destHandle, ReadLe64(record, XMS_MOVE_DEST_OFFSET), length);
    if (source == nullptr || dest == nullptr) return false;
    if (length != 0) std::memmove(dest, source, length);
    return true;
}

// Handle 0, a failed allocation, copies nothing; the record is still
// prepared, which detects the driver as every operation does first.
void XmsWrite(XmsHandle handle, const void* source, uint32_t length, uint32_t offset) {
    XmsMovePrepare(XmsMoveRecord, length, 0, handle);
    if (handle != 0) XmsMoveAt(XmsMoveRecord, XmsHostAddress(source), offset);
}

void XmsRead(XmsHandle handle, void* destination, uint32_t length, uint32_t offset) {
    XmsMovePrepare(XmsMoveRecord, length, handle, 0);
    if (handle != 0) XmsMoveAt(XmsMoveRecord, offset, XmsHostAddress(destination));
}

void XmsCopy(XmsHandle sourceHandle, uint32_t sourceOffset, XmsHandle destHandle,
             uint32_t destOffset, uint32_t length) {
    XmsMovePrepare(XmsMoveRecord, length, sourceHandle, destHandle);
    if (sourceHandle != 0 && destHandle != 0)
        XmsMoveAt(XmsMoveRecord, sourceOffset, destOffset);
}

void XmsResetState() {
    XmsEntry = 0;
    for (std::vector<uint8_t>& block : FallbackBlocks) std::vector<uint8_t>().swap(block);
    FallbackUsedKb = 0;
    std::memset(XmsMoveRecord, 0, sizeof XmsMoveRecord);
}
