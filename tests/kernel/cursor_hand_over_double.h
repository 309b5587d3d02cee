// The record the kernel tests' stand-in for the pointer's page hand-over keeps.
#pragma once

#include <cstdint>

struct HandOverRecord {
    bool pointerDrawn = false;  // what Begin answers
    int beginCalls = 0;
    int endCalls = 0;
    uint16_t oldStartX = 0, oldStartY = 0;
    uint16_t startYAtBegin = 0;         // GraphicsState.DisplayStartY when Begin ran
    uint16_t adapterStartYAtBegin = 0;  // what the adapter showed then
    uint16_t adapterStartYAtEnd = 0;
};
extern HandOverRecord HandOver;

int16_t CursorPageChangeBegin(uint16_t oldStartX, uint16_t oldStartY);
void CursorPageChangeEnd();
