// The line-text store: fixed-width text lines kept in one extended-memory block.
//
// A store is the XmsHandle of its block. The block holds a small header and
// count + 1 line slots of width bytes each; every operation reads or writes
// the block directly, nothing is cached here.
//
//   offset 0      3        5    6        8     10          10 + i x W
//          [....][ W 16 ][..][ K 16 ][....][ slot 0 ] ... [ slot i ] ... [ slot K ]
//
// A slot holds its text followed by zero bytes up to the width; its text
// reads back as the bytes before its first zero byte, and as empty when the
// slot has no zero byte at all (a text that fills the whole width).
//
// Handle 0 is the store a failed creation gives: it has width 0 and count
// 0, reads every line as empty and ignores every change.
//
// Builds on: xms (XmsAlloc, XmsFree, XmsRead, XmsWrite, XmsCopy). State: none.
#pragma once

#include "xms/xms.h"

#include <cstdint>
#include <string>

inline constexpr uint32_t LINE_STORE_WIDTH_OFFSET = 3;
inline constexpr uint32_t LINE_STORE_COUNT_OFFSET = 6;
inline constexpr uint32_t LINE_STORE_LINES_OFFSET = 10;
// Allocations LineStoreCreate makes before it gives up and returns 0.
inline constexpr int LINE_STORE_CREATE_ATTEMPTS = 3;

// A store of count + 1 empty-or-cleared slots of width bytes; 0 when no block
// can be had, or when count or width is negative.
XmsHandle LineStoreCreate(int16_t count, int16_t width);
int16_t LineStoreWidth(XmsHandle store);
int16_t LineStoreCount(XmsHandle store);
// The text of slot index by the reading rule; empty where the slot lies outside the block.
std::string LineStoreGetLine(XmsHandle store, int16_t index);
// Stores text in slot index; a text longer than the width is cut to it, in the caller's string too.
void LineStoreSetLine(XmsHandle store, int16_t index, std::string& text);
// number empty lines before slot at; the last number lines fall off the end.
void LineStoreInsertLines(XmsHandle store, int16_t at, int16_t number);
// Removes slots at ... at + number - 1, moves the rest up and clears the end.
void LineStoreDeleteLines(XmsHandle store, int16_t at, int16_t number);
