// Extended memory: allocations, frees and moves with any record, on the
// emulated driver and on the interface's own store when no driver is loaded.
// A model of every block's bytes runs beside them: a move copies exactly
// when both of its sides lie wholly in live blocks (or in the caller's own
// buffer, for handle 0) and changes nothing at all otherwise; allocation
// succeeds exactly when the kilobytes and a handle are there.
//
// Conventional memory is the host's, so the record's conventional side is
// always a buffer of this target of exactly the record's length: the one
// promise a caller of the driver must keep.
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "xms/xms.h"

namespace {

// Bytes a move with a conventional side may name: the buffer is made that large.
constexpr uint32_t kConventionalLimit = 1u << 18;

struct Model {
    bool driver;
    uint32_t freeKb;
    uint32_t handleLimit;                       // blocks that may live at once
    std::map<XmsHandle, std::vector<uint8_t>> blocks;  // live blocks, by handle
};

Model model;

// A handle to use: usually a live one, else 0, a freed or never-given one, or any.
XmsHandle PickHandle(FuzzBytes& in) {
    const uint8_t kind = in.Byte();
    if (kind < 160 && !model.blocks.empty()) {
        auto it = model.blocks.begin();
        std::advance(it, in.Below(static_cast<uint32_t>(model.blocks.size())));
        return it->first;
    }
    if (kind < 200) return 0;
    if (kind < 240) return static_cast<XmsHandle>(in.Below(20));
    return in.Word();
}

// An offset into a block: inside, at or just past an edge, or anywhere in 64 bits.
uint64_t PickOffset(FuzzBytes& in, XmsHandle handle, uint32_t length) {
    auto it = model.blocks.find(handle);
    const uint64_t size = it == model.blocks.end() ? 1024 : it->second.size();
    switch (in.Byte() % 5) {
        case 0: return in.Below(static_cast<uint32_t>(size) + 1);
        case 1: return size - length + static_cast<int8_t>(in.Byte() % 9 - 4);  // may wrap: must be refused
        case 2: return size + in.Byte();
        case 3: {
            const uint64_t high = in.Dword();
            return high << 32 | in.Dword();
        }
        default: return in.Dword();
    }
}

uint32_t PickLength(FuzzBytes& in) {
    switch (in.Byte() % 4) {
        case 0: return in.Byte();
        case 1: return in.Word();
        case 2: return in.Dword();
        default: return in.Below(1u << 20);
    }
}

// A side of a move in the model: the bytes it names, or null when refused.
uint8_t* ModelSide(XmsHandle handle, uint64_t offset, uint32_t length, uint8_t* conventional) {
    if (handle == 0) return conventional;
    auto it = model.blocks.find(handle);
    if (it == model.blocks.end()) return nullptr;
    const uint64_t size = it->second.size();
    if (offset > size || length > size - offset) return nullptr;
    return it->second.data() + offset;
}

// The block's bytes as the store holds them.
std::vector<uint8_t> StoreBytes(XmsHandle handle, size_t size) {
    std::vector<uint8_t> bytes(size, 0xEE);
    XmsRead(handle, bytes.data(), static_cast<uint32_t>(size), 0);
    return bytes;
}

void CheckBlock(XmsHandle handle) {
    auto it = model.blocks.find(handle);
    if (it != model.blocks.end()) FUZZ_CHECK(StoreBytes(handle, it->second.size()) == it->second);
}

void Allocate(FuzzBytes& in) {
    const uint32_t sizeBytes = in.Byte() < 240 ? in.Below(300u << 10) : in.Dword();
    const XmsHandle handle = XmsAlloc(sizeBytes);
    const uint32_t kilobytes = (sizeBytes >> 10) + 1;
    const bool fits = kilobytes <= 0xFFFF && kilobytes <= model.freeKb && model.blocks.size() < model.handleLimit;
    FUZZ_CHECK((handle != 0) == fits);
    if (handle == 0) return;
    FUZZ_CHECK(!model.blocks.contains(handle));
    model.blocks[handle].assign(static_cast<size_t>(kilobytes) * 1024, 0);
    model.freeKb -= kilobytes;
    CheckBlock(handle);  // a new block reads as zeros
}

void Free(FuzzBytes& in) {
    const XmsHandle handle = PickHandle(in);
    XmsFree(handle);
    auto it = model.blocks.find(handle);
    if (it == model.blocks.end()) return;
    model.freeKb += static_cast<uint32_t>(it->second.size() / 1024);
    model.blocks.erase(it);
}

// One move through a record filled here, handles and offsets as they come.
void MoveByRecord(FuzzBytes& in) {
    const XmsHandle source = PickHandle(in), dest = PickHandle(in);
    uint32_t length = PickLength(in);
    if (source == 0 || dest == 0) length %= kConventionalLimit + 1;
    // A conventional side's buffer holds length bytes (one more, so that it is
    // never null); a block's side needs none.
    std::vector<uint8_t> sourceBuffer(source == 0 ? length + 1 : 1), destBuffer(dest == 0 ? length + 1 : 1);
    for (size_t i = 0; i < sourceBuffer.size(); ++i) sourceBuffer[i] = static_cast<uint8_t>(i * 7 + 1);
    const uint64_t sourceOffset = source == 0 ? XmsHostAddress(sourceBuffer.data()) : PickOffset(in, source, length);
    const uint64_t destOffset = dest == 0 ? XmsHostAddress(destBuffer.data()) : PickOffset(in, dest, length);

    uint8_t record[XMS_MOVE_RECORD_BYTES];
    WriteLe32(record, XMS_MOVE_LENGTH, length);
    WriteLe16(record, XMS_MOVE_SOURCE_HANDLE, source);
    WriteLe16(record, XMS_MOVE_DEST_HANDLE, dest);

    std::vector<uint8_t> expectedDest = destBuffer;
    // Between two host buffers only the driver moves; the interface's own store never does.
    const bool betweenHost = source == 0 && dest == 0;
    uint8_t* from = ModelSide(source, sourceOffset, length, sourceBuffer.data());
    uint8_t* to = ModelSide(dest, destOffset, length, expectedDest.data());
    if (from != nullptr && to != nullptr && (!betweenHost || model.driver)) std::memmove(to, from, length);

    XmsMoveAt(record, sourceOffset, destOffset);
    FUZZ_CHECK(destBuffer == expectedDest);
    CheckBlock(source);
    CheckBlock(dest);
}

// XmsWrite, XmsRead or XmsCopy with the arguments as they come.
void MoveByInterface(FuzzBytes& in, int which) {
    const XmsHandle first = PickHandle(in);
    uint32_t length = PickLength(in);
    if (which != 2) length %= kConventionalLimit + 1;
    const uint64_t firstOffset = static_cast<uint32_t>(PickOffset(in, first, length));
    std::vector<uint8_t> buffer(which == 2 ? 1 : length + 1);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 13 + 5);
    std::vector<uint8_t> expected = buffer;
    if (which == 0) {  // write
        uint8_t* to = first == 0 ? nullptr : ModelSide(first, firstOffset, length, nullptr);
        if (to != nullptr) std::memmove(to, buffer.data(), length);
        XmsWrite(first, buffer.data(), length, static_cast<uint32_t>(firstOffset));
    } else if (which == 1) {  // read
        const uint8_t* from = first == 0 ? nullptr : ModelSide(first, firstOffset, length, nullptr);
        if (from != nullptr) std::memmove(expected.data(), from, length);
        XmsRead(first, buffer.data(), length, static_cast<uint32_t>(firstOffset));
    } else {  // copy between blocks; handle 0 names none here
        const XmsHandle second = PickHandle(in);
        const uint64_t secondOffset = static_cast<uint32_t>(PickOffset(in, second, length));
        const uint8_t* from = first == 0 ? nullptr : ModelSide(first, firstOffset, length, nullptr);
        uint8_t* to = second == 0 ? nullptr : ModelSide(second, secondOffset, length, nullptr);
        if (from != nullptr && to != nullptr) std::memmove(to, from, length);
        XmsCopy(first, static_cast<uint32_t>(firstOffset), second, static_cast<uint32_t>(secondOffset), length);
        CheckBlock(second);
    }
    FUZZ_CHECK(buffer == expected);
    CheckBlock(first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in{data, size};
    const uint8_t setup = in.Byte();
    MachineConfig config;
    config.manualClock = true;
    config.videoMemoryBytes = 1u << 20;
    config.xmsPresent = (setup & 1) != 0;
    config.xmsPoolKb = 64u << (setup >> 1 & 7);  // 64 KB to 8 MB
    config.xmsHandles = static_cast<uint16_t>(1 + (setup >> 4));
    MachineReset(config);
    XmsResetState();
    model = Model{};
    model.driver = config.xmsPresent;
    model.freeKb = model.driver ? config.xmsPoolKb : XMS_FALLBACK_POOL_KB;
    model.handleLimit = model.driver ? config.xmsHandles : XMS_FALLBACK_HANDLES;
    FUZZ_CHECK(XmsDetect() == (model.driver ? -1 : 0));

    for (int step = 0; step < 64 && !in.Empty(); ++step) {
        switch (in.Byte() % 7) {
            case 0: Allocate(in); break;
            case 1: Free(in); break;
            case 2: case 3: MoveByRecord(in); break;
            case 4: MoveByInterface(in, 0); break;
            case 5: MoveByInterface(in, 1); break;
            default: MoveByInterface(in, 2); break;
        }
        const uint32_t reportedKb = model.freeKb > 0xFFFF ? 0xFFFF : model.freeKb;
        FUZZ_CHECK(XmsQueryFree() == (model.driver ? reportedKb : model.freeKb) >> 6 << 16);
    }
    return 0;
}
