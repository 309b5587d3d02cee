// Image slots against memcpy: the strips the move outline saves and restores
// (a 1280 x 2 strip and a 2 x 1024 strip at 32 bits) through the XMS driver,
// against memcpy of the same rows out of video memory and back; and one whole
// step of the outline of a 400 x 300 form, the calls TrackFormMove makes when
// the mouse moves by a pixel (the four strips under the old outline put back,
// the four under the new one saved, the four lines drawn there), against
// memcpy of the same strips' bytes, which draws no lines. The loop's polling is left out: between
// two steps it only reads the mouse words.
#include "ratio.h"

#include "core/globals.h"
#include "kernel/kernel.h"
#include "platform/machine.h"
#include "slots/slots.h"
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
constexpr int FORM_LEFT = 400, FORM_TOP = 300, FORM_WIDTH = 400, FORM_HEIGHT = 300;
constexpr uint16_t SOLID = 0xFFFF;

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

// An edge's strip: two inclusive corners, two pixels thick.
struct Strip {
    int left, top, right, bottom;
};

// Left, top, bottom and right strips of the outline at (x, y), in the loop's order.
void StripsAt(int x, int y, Strip (&strips)[4]) {
    const int rx = x + FORM_WIDTH, by = y + FORM_HEIGHT;
    strips[0] = {x, y, x + 1, by};
    strips[1] = {x, y, rx, y + 1};
    strips[2] = {x, by, rx, by + 1};
    strips[3] = {rx, y, rx + 1, by};
}

// The state of the replayed drag: the outline goes back and forth by a pixel.
struct OutlineDrag {
    XmsHandle blocks[4];
    int step = 0;
    std::vector<uint8_t> copies[4];  // the baseline's strips, and its own step
    int copyStep = 0;
};

void OutlineStep(OutlineDrag& drag) {
    const int x = FORM_LEFT + (drag.step & 1), y = FORM_TOP + (drag.step & 1);
    const int nx = FORM_LEFT + ((drag.step + 1) & 1), ny = FORM_TOP + ((drag.step + 1) & 1);
    const int16_t rx = static_cast<int16_t>(x + FORM_WIDTH), by = static_cast<int16_t>(y + FORM_HEIGHT);
    const int16_t ox = static_cast<int16_t>(x), oy = static_cast<int16_t>(y);
    DrawLine(ox, oy, ox, by, ColourHighlight, SOLID);
    DrawLine(ox, oy, rx, oy, ColourHighlight, SOLID);
    DrawLine(ox, by, rx, by, ColourHighlight, SOLID);
    DrawLine(rx, oy, rx, by, ColourHighlight, SOLID);
    Strip old[4], next[4];
    StripsAt(x, y, old);
    StripsAt(nx, ny, next);
    for (int i = 0; i < 4; ++i) RestoreSlotRect(static_cast<int16_t>(old[i].left), static_cast<int16_t>(old[i].top), drag.blocks[i]);
    for (int i = 0; i < 4; ++i)
        SaveSlotRect(static_cast<int16_t>(next[i].left), static_cast<int16_t>(next[i].top),
                     static_cast<int16_t>(next[i].right), static_cast<int16_t>(next[i].bottom), drag.blocks[i]);
    drag.step++;
}

// The same strips' rows copied out of linear video memory and back with memcpy.
void MemcpyStep(OutlineDrag& drag) {
    uint8_t* memory = MachineVideoMemory();
    const size_t pitch = size_t{STRIP_LONG} * PIXEL_BYTES;
    const int x = FORM_LEFT + (drag.copyStep & 1), y = FORM_TOP + (drag.copyStep & 1);
    const int nx = FORM_LEFT + ((drag.copyStep + 1) & 1), ny = FORM_TOP + ((drag.copyStep + 1) & 1);
    Strip old[4], next[4];
    StripsAt(x, y, old);
    StripsAt(nx, ny, next);
    for (int i = 0; i < 4; ++i) {
        const size_t row = static_cast<size_t>(old[i].right - old[i].left + 1) * PIXEL_BYTES;
        for (int r = old[i].top; r <= old[i].bottom; ++r)
            std::memcpy(memory + r * pitch + old[i].left * PIXEL_BYTES, drag.copies[i].data() + (r - old[i].top) * row, row);
    }
    benchmark::ClobberMemory();
    for (int i = 0; i < 4; ++i) {
        const size_t row = static_cast<size_t>(next[i].right - next[i].left + 1) * PIXEL_BYTES;
        for (int r = next[i].top; r <= next[i].bottom; ++r)
            std::memcpy(drag.copies[i].data() + (r - next[i].top) * row, memory + r * pitch + next[i].left * PIXEL_BYTES, row);
    }
    drag.copyStep++;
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

BENCH_FIGURE("drag_step_1280x1024x32_vs_memcpy",
             "one step of the move outline of a 400 x 300 form at 1280 x 1024 x 32 (restore four strips, save four, "
             "draw four lines) / memcpy of the strips' bytes out of video memory and back; the baseline draws no "
             "lines",
             [] {
                 EnterBenchMode();
                 ColourHighlight = 0xFFFFFF;
                 auto drag = std::make_shared<OutlineDrag>();
                 // Blocks as the loop sizes them: 32 bytes per pixel of the longer of edge and screen side.
                 drag->blocks[0] = XmsAlloc(32u * STRIP_TALL);
                 drag->blocks[1] = XmsAlloc(32u * STRIP_LONG);
                 drag->blocks[2] = XmsAlloc(32u * STRIP_LONG);
                 drag->blocks[3] = XmsAlloc(32u * STRIP_TALL);
                 Strip first[4];
                 StripsAt(FORM_LEFT, FORM_TOP, first);
                 for (int i = 0; i < 4; ++i) {
                     SaveSlotRect(static_cast<int16_t>(first[i].left), static_cast<int16_t>(first[i].top),
                                  static_cast<int16_t>(first[i].right), static_cast<int16_t>(first[i].bottom),
                                  drag->blocks[i]);
                     drag->copies[i].resize(size_t{32} * STRIP_LONG);
                 }
                 return BenchPair{BenchLoop([drag] { OutlineStep(*drag); }),
                                  {BenchLoop([drag] { MemcpyStep(*drag); })}};
             });
