// Showing a page, and handing the software pointer over to it.
//
// Apart from the pointer's drawing: a program that never shows another page
// does not link it.
#include "guest/layout.h"
#include "kernel/kernel.h"
#include "platform/platform.h"
#include "pointer/pointer.h"

void ShowPage(int16_t page) {
    const uint16_t oldStartX = GraphicsState.DisplayStartX, oldStartY = GraphicsState.DisplayStartY;
    if (!SetDisplayedPage(page)) return;
    // The pointer is drawn on the new page before the adapter shows it, and
    // erased from the old one only after, so the page on display always has it.
    const bool handedOver = CursorPageChangeBegin(oldStartX, oldStartY) != 0;
    VbeSetDisplayStart(GraphicsState.DisplayStartX, GraphicsState.DisplayStartY);
    if (handedOver) CursorPageChangeEnd();
}
