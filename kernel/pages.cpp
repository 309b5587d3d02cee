// Display pages for drawing, and the kernel's small services: the 8-byte
// store switch and processor test, timer channel 2, a 16-bit rotate.
#include "guest/layout.h"
#include "kernel/frame.h"
#include "kernel/kernel.h"
#include "platform/platform.h"

void SetActivePage(int16_t page) {
    const int16_t pages = ReadLe8(GraphicsState.ModeInfo, MI_NUMBER_OF_IMAGE_PAGES);
    int16_t chosen = static_cast<int8_t>(page & 0xFF);
    if (chosen > pages) chosen = pages;
    if (chosen < 0) chosen = 0;
    GraphicsState.ActivePage = chosen;
    GraphicsState.OriginY = static_cast<uint16_t>(chosen * ReadLe16(GraphicsState.ModeInfo, MI_Y_RESOLUTION));
    GraphicsState.OriginX = 0;
}

int16_t GetActivePage() { return GraphicsState.ActivePage; }

int16_t GetPageCount() { return ReadLe8(GraphicsState.ModeInfo, MI_NUMBER_OF_IMAGE_PAGES); }

bool SetDisplayedPage(int16_t page) {
    if (page < 0 || page > GetPageCount() || page == GraphicsState.DisplayedPage) return false;
    GraphicsState.DisplayedPage = page;
    GraphicsState.DisplayStartX = 0;
    GraphicsState.DisplayStartY = static_cast<uint16_t>(page * ReadLe16(GraphicsState.ModeInfo, MI_Y_RESOLUTION));
    return true;
}

// On this host 4- and 8-byte stores leave the same bytes and need no EMMS:
// the block routines use the host's widest stores either way, and the flag
// is kept for programs that read it back.
void SetWideStores(int16_t flag) { GraphicsState.UseWideStores = static_cast<uint16_t>(flag); }

int16_t DetectWideStores() {
    // Without processor identification MMX is never claimed.
    ProcessorIdRegisters registers{};
    if (!ProcessorIdentify(PROCESSOR_FEATURES, registers)) return 0;
    return (registers.edx & PROCESSOR_EDX_MMX) != 0 ? -1 : 0;
}

uint32_t ReadTimer2() {
    // No latch command: the two reads give the running count, low byte first.
    const uint32_t low = PortIn(PORT_TIMER2);
    const uint32_t high = PortIn(PORT_TIMER2);
    return low | (high << 8);
}

uint16_t RotateLeft16(uint16_t value, int16_t count) {
    const unsigned shift = static_cast<unsigned>(count) & 15u;
    if (shift == 0) return value;
    return static_cast<uint16_t>((value << shift) | (value >> (16u - shift)));
}
