// Image slots against memcpy: the strips the move outline saves and restores
// (a 1280 x 2 strip and a 2 x 1024 strip at 32 bits) through the XMS driver,
// one move per row, against memcpy of the same rows out of video memory and back.
#include "ratio.h"

#include "platform/machine.h"
#include "svga/svga.h"
#include "xms/xms.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int STRIP_LONG = 1280;
constexpr int STRIP_TALL = 1024;
constexpr int STRIP_THICK = 2;
constexpr size_t PIXEL_BYTES = 4;

void EnterBenchMode() {
    MachineReset();
    XmsResetState();
    SlotResetState();
    int16_t width = STRIP_LONG, height = STRIP_TALL, bits = 32;
    SetGraphicsMode(width, height, bits);
    uint8_t* memory = MachineVideoMemory();
    for (size_t i = 0; i < size_t{STRIP_LONG} * STRIP_TALL * PIXEL_BYTES; ++i)
        memory[i] = static_cast<uint8_t>(i * 131 >> 3);
}

// The same bytes row by row between linear video memory and a buffer.
void MemcpyRoundTrip(uint8_t* memory, uint8_t* wide, uint8_t* tall) {
    const size_t pitch = size_t{STRIP_LONG} * PIXEL_BYTES;
    const size_t wideRow = STRIP_LONG * PIXEL_BYTES;
    const size_t tallRow = STRIP_THICK * PIXEL_BYTES;
    for (int row = 0; row < STRIP_THICK; ++row) std::memcpy(wide + row * wideRow, memory + (100 + row) * pitch, wideRow);
    benchmark::ClobberMemory();
    for (int row = 0; row < STRIP_THICK; ++row) std::memcpy(memory + (100 + row) * pitch, wide + row * wideRow, wideRow);
    benchmark::ClobberMemory();
    for (int row = 0; row < STRIP_TALL; ++row)
        std::memcpy(tall + row * tallRow, memory + row * pitch + 300 * PIXEL_BYTES, tallRow);
    benchmark::ClobberMemory();
    for (int row = 0; row < STRIP_TALL; ++row)
        std::memcpy(memory + row * pitch + 300 * PIXEL_BYTES, tall + row * tallRow, tallRow);
}

}  // namespace

BENCH_FIGURE("slot_roundtrip_32_vs_memcpy",
             "saving and restoring a 1280 x 2 and a 2 x 1024 strip at 32 bits through image slots / memcpy of the "
             "same rows out of video memory and back",
             [] {
                 EnterBenchMode();
                 const XmsHandle wide = XmsAlloc(STRIP_LONG * STRIP_THICK * PIXEL_BYTES);
                 const XmsHandle tall = XmsAlloc(STRIP_THICK * STRIP_TALL * PIXEL_BYTES);
                 auto wideCopy = std::make_shared<std::vector<uint8_t>>(STRIP_LONG * STRIP_THICK * PIXEL_BYTES);
                 auto tallCopy = std::make_shared<std::vector<uint8_t>>(STRIP_THICK * STRIP_TALL * PIXEL_BYTES);
                 uint8_t* memory = MachineVideoMemory();
                 return BenchPair{BenchLoop([=] {
                                      SaveSlotRect(0, 100, STRIP_LONG - 1, 100 + STRIP_THICK - 1, wide);
                                      RestoreSlotRect(0, 100, wide);
                                      SaveSlotRect(300, 0, 300 + STRIP_THICK - 1, STRIP_TALL - 1, tall);
                                      RestoreSlotRect(300, 0, tall);
                                  }),
                                  {BenchLoop([=] { MemcpyRoundTrip(memory, wideCopy->data(), tallCopy->data()); })}};
             });
