// The XMS driver: a pool of extended memory handed out in kilobyte blocks,
// reached through the installation check, the entry point and the far call.
//
// Handles are indices into a fixed slot array; slot 0 is never handed out,
// because 0 in a move record means conventional memory. Every move is
// checked against its blocks before a single byte moves, and is refused as a
// whole when a handle is not in use or a range leaves its block.
#include <cstring>
#include <vector>

#include "guest/layout.h"
#include "platform/devices.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- State ----------------------------------------------------------------------

namespace {

// A fixed far address for the entry point: F000:0E80 in the system ROM.
constexpr uint32_t XMS_ENTRY = 0xF0000E80u;

// Error codes in BL, as the standard numbers them.
constexpr uint8_t XMS_ERROR_NOT_IMPLEMENTED = 0x80;
constexpr uint8_t XMS_ERROR_NO_MEMORY = 0xA0;
constexpr uint8_t XMS_ERROR_NO_HANDLES = 0xA1;
constexpr uint8_t XMS_ERROR_INVALID_HANDLE = 0xA2;
constexpr uint8_t XMS_ERROR_INVALID_SOURCE_HANDLE = 0xA3;
constexpr uint8_t XMS_ERROR_INVALID_SOURCE_OFFSET = 0xA4;
constexpr uint8_t XMS_ERROR_INVALID_DEST_HANDLE = 0xA5;
constexpr uint8_t XMS_ERROR_INVALID_DEST_OFFSET = 0xA6;
constexpr uint8_t XMS_ERROR_INVALID_LENGTH = 0xA7;

// Function 08h answers in 16-bit kilobytes, so a pool of 64 MB or more reports 65,535 KB.
constexpr uint32_t XMS_REPORT_LIMIT_KB = 0xFFFF;

struct XmsBlock {
    bool inUse;
    std::vector<uint8_t> bytes;  // sizeKb x 1,024
};

struct XmsState {
    bool present;
    uint32_t freeKb;
    std::vector<XmsBlock> slots;  // index = handle; slot 0 unused
};

XmsState xms;

bool HandleInUse(uint16_t handle) { return handle != 0 && handle < xms.slots.size() && xms.slots[handle].inUse; }

void Fail(XmsRegisters& registers, uint8_t error) {
    registers.ax = 0;
    registers.bx = static_cast<uint16_t>((registers.bx & 0xFF00) | error);
}

// One side of a move: a range wholly inside a block in use, or (handle 0) a
// host address. nullptr when the side is refused.
uint8_t* MoveSide(uint16_t handle, uint64_t offset, uint32_t length) {
    if (handle == 0) {
        // A real-mode segment:offset cannot name a host buffer, so the record's
        // conventional-memory offset is the host address itself. It is trusted
        // as the caller's own buffer of at least length bytes; 0 names none.
        return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(offset));
    }
    if (!HandleInUse(handle)) return nullptr;
    std::vector<uint8_t>& bytes = xms.slots[handle].bytes;
    // Compared without forming offset + length, which could wrap.
    if (offset > bytes.size() || length > bytes.size() - offset) return nullptr;
    return bytes.data() + offset;
}

// Why a side was refused: its handle, or its range.
uint8_t MoveSideError(uint16_t handle, uint8_t badHandle, uint8_t badOffset) {
    return handle != 0 && !HandleInUse(handle) ? badHandle : badOffset;
}

// Copies length bytes, Word <= length <= 2 Word, by two words that overlap
// where length is short of 2 Word. Both are loaded before either is stored,
// so overlapping ranges copy as if through a buffer.
template <typename Word>
void MoveWords(uint8_t* dest, const uint8_t* source, uint32_t length) {
    Word head, tail;
    std::memcpy(&head, source, sizeof head);
    std::memcpy(&tail, source + length - sizeof tail, sizeof tail);
    std::memcpy(dest, &head, sizeof head);
    std::memcpy(dest + length - sizeof tail, &tail, sizeof tail);
}

// Most moves are screen rows of a few pixels or short text lines: copied
// here without a library call, which would cost more than the copy.
void MoveBytes(uint8_t* dest, const uint8_t* source, uint32_t length) {
    if (length >= 8 && length <= 16) return MoveWords<uint64_t>(dest, source, length);
    if (length >= 4 && length < 8) return MoveWords<uint32_t>(dest, source, length);
    if (length > 0) std::memmove(dest, source, length);
}

// The services but the move stay out of line (noinline): inlined into
// XmsDriverCall they would make every call save the registers they use, and
// the move, which runs once per saved screen row, needs none of them.

// 08h: query free extended memory.
[[gnu::noinline]] void XmsQueryFreeMemory(XmsRegisters& registers) {
    uint32_t reported = xms.freeKb > XMS_REPORT_LIMIT_KB ? XMS_REPORT_LIMIT_KB : xms.freeKb;
    // Each block is its own allocation, so the free memory is never fragmented.
    registers.ax = static_cast<uint16_t>(reported);
    registers.dx = static_cast<uint16_t>(reported);
    registers.bx &= 0xFF00;
}

// 09h: allocate extended memory block.
[[gnu::noinline]] void XmsAllocate(XmsRegisters& registers) {
    uint32_t kb = registers.dx;
    if (kb > xms.freeKb) return Fail(registers, XMS_ERROR_NO_MEMORY);
    for (size_t handle = 1; handle < xms.slots.size(); handle++) {
        XmsBlock& block = xms.slots[handle];
        if (block.inUse) continue;
        block.inUse = true;
        block.bytes.assign(static_cast<size_t>(kb) * 1024u, 0);
        xms.freeKb -= kb;
        registers.ax = 1;
        registers.dx = static_cast<uint16_t>(handle);
        return;
    }
    Fail(registers, XMS_ERROR_NO_HANDLES);
}

// 0Ah: free extended memory block.
[[gnu::noinline]] void XmsFreeBlock(XmsRegisters& registers) {
    uint16_t handle = registers.dx;
    if (!HandleInUse(handle)) return Fail(registers, XMS_ERROR_INVALID_HANDLE);
    XmsBlock& block = xms.slots[handle];
    xms.freeKb += static_cast<uint32_t>(block.bytes.size() / 1024u);
    block.inUse = false;
    block.bytes = std::vector<uint8_t>();
    registers.ax = 1;
}

// 0Bh: move extended memory block. Overlapping ranges copy as if through a buffer.
void XmsMove(XmsRegisters& registers) {
    const uint8_t* record = registers.si;
    if (record == nullptr) return Fail(registers, XMS_ERROR_INVALID_LENGTH);
    auto length = ReadLe32(record, XMS_MOVE_LENGTH);
    auto sourceHandle = ReadLe16(record, XMS_MOVE_SOURCE_HANDLE);
    auto destHandle = ReadLe16(record, XMS_MOVE_DEST_HANDLE);
    // Both sides are checked before a single byte moves.
    uint8_t* source = MoveSide(sourceHandle, ReadLe64(record, XMS_MOVE_SOURCE_OFFSET), length);
    if (source == nullptr)
        return Fail(registers, MoveSideError(sourceHandle, XMS_ERROR_INVALID_SOURCE_HANDLE,
                                             XMS_ERROR_INVALID_SOURCE_OFFSET));
    uint8_t* dest = MoveSide(destHandle, ReadLe64(record, XMS_MOVE_DEST_OFFSET), length);
    if (dest == nullptr)
        return Fail(registers, MoveSideError(destHandle, XMS_ERROR_INVALID_DEST_HANDLE,
                                             XMS_ERROR_INVALID_DEST_OFFSET));
    // Odd lengths are copied byte for byte; the standard's even-length rule is not needed here.
    MoveBytes(dest, source, length);
    registers.ax = 1;
    registers.bx &= 0xFF00;
}

}  // namespace

// ---- Power-on -----------------------------------------------------------------------

void XmsReset(const MachineConfig& config) {
    xms = XmsState{};
    xms.present = config.xmsPresent;
    xms.freeKb = config.xmsPoolKb;
    xms.slots.resize(static_cast<size_t>(config.xmsHandles) + 1);
}

// ---- Driver services ----------------------------------------------------------------------

// INT 2Fh AX=4300h: XMS installation check.
uint8_t XmsDriverInstalled() {
    MachineEnsurePoweredOn();
    return xms.present ? XMS_INSTALLED : 0x00;
}

// INT 2Fh AX=4310h: get driver entry point (ES:BX); 0 without a driver.
uint32_t XmsDriverEntry() {
    MachineEnsurePoweredOn();
    return xms.present ? XMS_ENTRY : 0;
}

// No power-on check here, unlike the interrupt services: the only way to the
// entry point is XmsDriverEntry, which powers the machine on, and before
// that the driver is not present, so a call refuses as through any other
// address. The move service is called once per saved screen row.
void XmsDriverCall(uint32_t entry, XmsRegisters& registers) {
    if (!xms.present || entry != XMS_ENTRY) return Fail(registers, XMS_ERROR_NOT_IMPLEMENTED);
    auto function = static_cast<uint8_t>(registers.ax >> 8);
    if (function == 0x0B) return XmsMove(registers);
    switch (function) {
        case 0x08: return XmsQueryFreeMemory(registers);
        case 0x09: return XmsAllocate(registers);
        case 0x0A: return XmsFreeBlock(registers);
        default: return Fail(registers, XMS_ERROR_NOT_IMPLEMENTED);
    }
}

// ---- Inspection ----------------------------------------------------------------------

int MachineXmsHandlesInUse() {
    MachineEnsurePoweredOn();
    int count = 0;
    for (const XmsBlock& block : xms.slots) count += block.inUse ? 1 : 0;
    return count;
}

uint32_t MachineXmsFreeKb() {
    MachineEnsurePoweredOn();
    return xms.freeKb;
}
