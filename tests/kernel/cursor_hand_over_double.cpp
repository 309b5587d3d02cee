// Stands in for the pointer module's page hand-over in the kernel's tests:
// records what ShowPage asked of it and when.
#include "kernel/cursor_hand_over_double.h"

#include "kernel/kernel.h"
#include "platform/machine.h"

HandOverRecord HandOver;

int16_t CursorPageChangeBegin(uint16_t oldStartX, uint16_t oldStartY) {
    HandOver.beginCalls++;
    HandOver.oldStartX = oldStartX;
    HandOver.oldStartY = oldStartY;
    HandOver.startYAtBegin = GraphicsState.DisplayStartY;
    HandOver.adapterStartYAtBegin = MachineDisplayState().startY;
    return HandOver.pointerDrawn ? -1 : 0;
}

void CursorPageChangeEnd() {
    HandOver.endCalls++;
    HandOver.adapterStartYAtEnd = MachineDisplayState().startY;
}
