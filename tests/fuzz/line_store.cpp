// The line store with any arguments: creation of any count and width, and
// every operation on any handle (a store, no store, a block that is no store,
// a handle never given) at any index and number. After every operation:
// every store keeps its count and width, no line read back reaches its
// store's width or holds a zero byte, a caller's text is never left longer
// than the width, a line just written reads back when it can, and a block
// that no operation was given keeps every byte.
#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "memo/memo.h"
#include "platform/machine.h"
#include "xms/xms.h"

namespace {

struct Store {
    XmsHandle handle;
    int16_t count, width;
};

constexpr uint32_t kBystanderBytes = 4096;

std::vector<Store> stores;
XmsHandle bystander;   // never handed to an operation
XmsHandle foreign;     // a block with no store's header, handed to operations

int16_t PickSize(FuzzBytes& in) {
    const uint8_t kind = in.Byte();
    if (kind < 200) return static_cast<int16_t>(in.Byte() % 40);
    if (kind < 250) return static_cast<int16_t>(in.Word() % 1000);
    return in.Int16();
}

XmsHandle PickHandle(FuzzBytes& in) {
    const uint8_t kind = in.Byte();
    if (kind < 180 && !stores.empty()) return stores[in.Below(static_cast<uint32_t>(stores.size()))].handle;
    if (kind < 200) return 0;
    if (kind < 220) return foreign;
    const XmsHandle any = in.Word();
    return any == bystander ? 0 : any;
}

const Store* StoreOf(XmsHandle handle) {
    for (const Store& store : stores) {
        if (store.handle == handle) return &store;
    }
    return nullptr;
}

// Any bytes, zeros and carriage returns included, mostly around a store's width.
std::string PickText(FuzzBytes& in) {
    std::string text = in.Text(in.Byte() % 48);
    if (in.Byte() >= 250) text.resize(in.Word() % 40000, 'x');
    return text;
}

std::vector<uint8_t> BlockBytes(XmsHandle handle, uint32_t size) {
    std::vector<uint8_t> bytes(size);
    XmsRead(handle, bytes.data(), size, 0);
    return bytes;
}

void CheckLine(const std::string& line, const Store* store) {
    FUZZ_CHECK(line.find('\0') == std::string::npos);
    if (store != nullptr) FUZZ_CHECK(line.size() < static_cast<size_t>(store->width) || line.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in{data, size};
    MachineConfig config;
    config.manualClock = true;
    config.videoMemoryBytes = 1u << 20;
    config.xmsPresent = (in.Byte() & 1) != 0;
    config.xmsPoolKb = 4096;
    config.xmsHandles = 32;
    MachineReset(config);
    XmsResetState();
    stores.clear();

    bystander = XmsAlloc(kBystanderBytes);
    foreign = XmsAlloc(1024);
    std::vector<uint8_t> pattern(kBystanderBytes);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 31 + 7);
    XmsWrite(bystander, pattern.data(), kBystanderBytes, 0);
    XmsWrite(foreign, pattern.data(), 1024, 0);

    for (int step = 0; step < 48 && !in.Empty(); ++step) {
        const uint8_t op = in.Byte() % 8;
        if (op == 0 || stores.empty()) {
            const int16_t count = PickSize(in), width = PickSize(in);
            const XmsHandle handle = LineStoreCreate(count, width);
            if (count < 0 || width < 0) FUZZ_CHECK(handle == 0);
            if (handle != 0) {
                FUZZ_CHECK(handle != bystander && handle != foreign && StoreOf(handle) == nullptr);
                stores.push_back({handle, count, width});
                for (int16_t i = 1; i <= count && i <= 3; ++i) FUZZ_CHECK(LineStoreGetLine(handle, i).empty());
            }
            continue;
        }
        const XmsHandle handle = PickHandle(in);
        const Store* store = StoreOf(handle);
        const int16_t index = in.Coordinate(store != nullptr ? store->count : 40);
        switch (op) {
            case 1: case 2: {
                std::string text = PickText(in);
                const std::string given = text;
                LineStoreSetLine(handle, index, text);
                if (store == nullptr) break;
                FUZZ_CHECK(text.size() <= static_cast<size_t>(store->width));
                FUZZ_CHECK(given.compare(0, text.size(), text) == 0);
                const std::string back = LineStoreGetLine(handle, index);
                CheckLine(back, store);
                const bool readable = index >= 0 && index <= store->count && given.size() < static_cast<size_t>(store->width) &&
                                      given.find('\0') == std::string::npos;
                if (readable) FUZZ_CHECK(back == given);
                break;
            }
            case 3: CheckLine(LineStoreGetLine(handle, index), store); break;
            case 4: LineStoreInsertLines(handle, index, PickSize(in)); break;
            case 5: LineStoreInsertLines(handle, index, in.Int16()); break;
            case 6: LineStoreDeleteLines(handle, index, PickSize(in)); break;
            default: LineStoreDeleteLines(handle, index, in.Int16()); break;
        }
        for (const Store& kept : stores) {
            FUZZ_CHECK(LineStoreCount(kept.handle) == kept.count);
            FUZZ_CHECK(LineStoreWidth(kept.handle) == kept.width);
        }
    }
    for (const Store& kept : stores) {
        for (int16_t i = 0; i <= kept.count && i < 64; ++i) CheckLine(LineStoreGetLine(kept.handle, i), &kept);
    }
    FUZZ_CHECK(BlockBytes(bystander, kBystanderBytes) == pattern);
    return 0;
}
