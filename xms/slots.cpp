// The screen image slots: rectangles of the frame buffer kept in extended memory.
//
// Rows go between the 64 KB window and a block with one driver move each when
// they lie in one window; a row that crosses the window's end is gathered in
// (or scattered from) the row buffer, the window moving to the next bank at
// the byte where the offset wraps, so a 24-bit pixel may straddle it.
#include "guest/layout.h"
#include "xms/xms.h"

#include "kernel/kernel.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// ---- State -----------------------------------------------------------------------

XmsHandle SlotDirectory = 0;

namespace {

// Only the first 1,024 bytes of the directory block hold entries.
constexpr uint32_t SLOT_DIRECTORY_USED_BYTES = 1024;
constexpr uint32_t SLOT_ENTRY_BYTES = 4;
constexpr XmsHandle SLOT_RECT_KEY_MASK = 0xFF;
constexpr XmsHandle SLOT_FRAME_KEY_MASK = 0x7F;
// What a directory entry holds before any size is written there (the block
// is filled with it when created): both extents 65,535, read as "no size",
// so a restore through it moves nothing. A save records it only from
// corners 65,535 apart both ways, and then the visible part of the
// rectangle starts 32,768 rows down the block, past the end of any block:
// nothing was saved. SetSlotSize (0, 0) records it too: a slot of no pixels.
constexpr uint16_t SLOT_NO_EXTENT = 0xFFFF;

// The slot moves' own record, apart from the one XmsWrite and XmsRead fill.
uint8_t SlotMoveRecord[XMS_MOVE_RECORD_BYTES];

// The window's host address for the bank it shows, valid for one rectangle
// move: nothing else moves the window meanwhile. SlotWindowBank -1: not known yet.
int32_t SlotWindowBank = -1;
uint8_t* SlotWindowBase = nullptr;

// ---- Helpers ------------------------------------------------------------------------

struct SlotExtents {
    uint16_t x, y;
};

// What a rectangle move walks once it is clipped: rows rows of rowBytes
// bytes, the first at frame-buffer address and block offset, each next one
// a scan line and a stride further on.
struct SlotSpan {
    int32_t rows;
    uint32_t rowBytes;
    uint64_t address;
    uint64_t blockOffset;  // past 32 bits lies no block: the driver refuses those rows
    uint64_t stride;
};

uint32_t BytesPerPixel() { return static_cast<uint32_t>(std::max<int16_t>(GraphicsState.BytesPerPixel, 1)); }

uint32_t BytesPerScanLine() { return ReadLe16(GraphicsState.ModeInfo, MI_BYTES_PER_SCAN_LINE); }

void SlotEnsureDirectory() {
    if (SlotDirectory != 0) return;
    SlotDirectory = XmsAlloc(SLOT_DIRECTORY_BYTES);
    std::vector<uint8_t> empty(SLOT_DIRECTORY_USED_BYTES, 0xFF);
    XmsWrite(SlotDirectory, empty.data(), SLOT_DIRECTORY_USED_BYTES, 0);
}

void SlotWriteExtents(XmsHandle key, uint16_t extentX, uint16_t extentY) {
    uint8_t x[2], y[2];
    WriteLe16(x, 0, extentX);
    WriteLe16(y, 0, extentY);
    XmsWrite(SlotDirectory, x, 2, key * SLOT_ENTRY_BYTES);
    XmsWrite(SlotDirectory, y, 2, key * SLOT_ENTRY_BYTES + 2);
}

// False when no size is recorded under the key (or there is no directory).
bool SlotReadExtents(XmsHandle key, SlotExtents& extents) {
    uint8_t x[2] = {0xFF, 0xFF};  // a refused read leaves "no size"
    uint8_t y[2] = {0xFF, 0xFF};
    XmsRead(SlotDirectory, x, 2, key * SLOT_ENTRY_BYTES);
    XmsRead(SlotDirectory, y, 2, key * SLOT_ENTRY_BYTES + 2);
    extents.x = ReadLe16(x, 0);
    extents.y = ReadLe16(y, 0);
    return extents.x != SLOT_NO_EXTENT || extents.y != SLOT_NO_EXTENT;
}

// One screen row and a little: (bytes per scan line / 2 + 1) words, and never
// less than the widest row a rectangle can have on this screen. Left
// uninitialised: every row is gathered into it before it is read.
std::unique_ptr<uint8_t[]> SlotRowBuffer() {
    size_t bytes = (BytesPerScanLine() / 2 + 1) * 2;
    size_t row = static_cast<size_t>(std::max<int32_t>(GetScreenWidth(), 0)) * BytesPerPixel();
    return std::make_unique_for_overwrite<uint8_t[]>(std::max(bytes, row));
}

// Pixel offset of frame k: k whole rectangles into the block. A negative frame lies before it.
int64_t SlotFrameOffset(int16_t k, SlotExtents extents) {
    return static_cast<int64_t>(k) * (static_cast<int64_t>(extents.x) + 1) *
           (static_cast<int64_t>(extents.y) + 1);
}

// Linear frame-buffer address of screen pixel (x, y) on the page being drawn.
uint64_t SlotFrameAddress(int32_t x, int32_t y) {
    uint64_t row = static_cast<uint64_t>(y) + GraphicsState.OriginY;
    uint64_t column = static_cast<uint64_t>(x) + GraphicsState.OriginX;
    return row * BytesPerScanLine() + column * BytesPerPixel();
}

// Clips (x, y) + extents to left <= x < right, top <= y < bottom, moving
// the block offset past the columns and rows cut off at the left and top.
// False when nothing of the rectangle is left.
bool SlotClip(int32_t x, int32_t y, uint16_t extentX, uint16_t extentY, int32_t left, int32_t top,
              int32_t right, int32_t bottom, uint64_t blockOffset, SlotSpan& span) {
    uint64_t bytesPerPixel = BytesPerPixel();
    span.stride = (static_cast<uint64_t>(extentX) + 1) * bytesPerPixel;
    int32_t lastX = x + extentX;
    int32_t lastY = y + extentY;
    if (lastX < left || lastY < top) return false;
    lastX = std::min(lastX, right - 1);
    lastY = std::min(lastY, bottom - 1);
    if (x < left) {
        blockOffset += static_cast<uint64_t>(left - x) * bytesPerPixel;
        x = left;
    }
    if (y < top) {
        blockOffset += static_cast<uint64_t>(top - y) * span.stride;
        y = top;
    }
    if (x >= right || y >= bottom || x > lastX || y > lastY) return false;
    span.rows = lastY - y + 1;
    span.rowBytes = static_cast<uint32_t>(lastX - x + 1) * static_cast<uint32_t>(bytesPerPixel);
    span.address = SlotFrameAddress(x, y);
    span.blockOffset = blockOffset;
    return true;
}

uint8_t* SlotWindowAt(uint64_t address) {
    auto bank = static_cast<uint16_t>(address >> 16);
    if (bank != SlotWindowBank) {
        SelectBank(bank);
        SlotWindowBase = VideoWindow();
        SlotWindowBank = bank;
    }
    return SlotWindowBase + (address & 0xFFFF);
}

// Bytes from address to the end of its window.
uint32_t SlotWindowRoom(uint64_t address) { return VIDEO_WINDOW_BYTES - (address & 0xFFFF); }

// length bytes of the frame buffer from address into buffer, window by window.
void SlotGatherRow(uint64_t address, uint8_t* buffer, uint32_t length) {
    while (length > 0) {
        uint32_t piece = std::min(length, SlotWindowRoom(address));
        std::memcpy(buffer, SlotWindowAt(address), piece);
        buffer += piece;
        address += piece;
        length -= piece;
    }
}

// The inner loops of a transparent restore, one per pixel size: count whole
// pixels within one window, each stored unless it equals the transparent value.
void SlotScatter8(uint8_t* to, const uint8_t* from, uint32_t count, uint32_t transparent) {
    for (uint32_t i = 0; i < count; ++i)
        if (from[i] != transparent) to[i] = from[i];
}

void SlotScatter16(uint8_t* to, const uint8_t* from, uint32_t count, uint32_t transparent) {
    for (uint32_t i = 0; i < count; ++i, to += 2, from += 2)
        if (static_cast<uint32_t>(from[0] | from[1] << 8) != transparent) std::memcpy(to, from, 2);
}

void SlotScatter24(uint8_t* to, const uint8_t* from, uint32_t count, uint32_t transparent) {
    for (uint32_t i = 0; i < count; ++i, to += 3, from += 3)
        if (static_cast<uint32_t>(from[0] | from[1] << 8 | from[2] << 16) != transparent)
            std::memcpy(to, from, 3);
}

void SlotScatter32(uint8_t* to, const uint8_t* from, uint32_t count, uint32_t transparent) {
    for (uint32_t i = 0; i < count; ++i, to += 4, from += 4) {
        uint32_t pixel = from[0] | from[1] << 8 | from[2] << 16 | static_cast<uint32_t>(from[3]) << 24;
        if (pixel != transparent) std::memcpy(to, from, 4);
    }
}

uint32_t SlotPixelValue(const uint8_t* pixel, uint32_t bytesPerPixel) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < bytesPerPixel; ++i) value |= static_cast<uint32_t>(pixel[i]) << (8 * i);
    return value;
}

// length bytes of buffer into the frame buffer from address, window by
// window; with a transparent value, pixels equal to it are left alone. A
// pixel cut by the window's end goes byte by byte, the bank moving between.
void SlotScatterRow(uint64_t address, const uint8_t* buffer, uint32_t length,
                    bool skipTransparent, uint32_t transparent) {
    uint32_t bytesPerPixel = BytesPerPixel();
    if (!skipTransparent) {
        while (length > 0) {
            uint32_t piece = std::min(length, SlotWindowRoom(address));
            std::memcpy(SlotWindowAt(address), buffer, piece);
            buffer += piece;
            address += piece;
            length -= piece;
        }
        return;
    }
    while (length > 0) {
        uint32_t whole = std::min(length, SlotWindowRoom(address)) / bytesPerPixel;
        uint8_t* to = SlotWindowAt(address);
        switch (bytesPerPixel) {
            case 1: SlotScatter8(to, buffer, whole, transparent); break;
            case 2: SlotScatter16(to, buffer, whole, transparent); break;
            case 3: SlotScatter24(to, buffer, whole, transparent); break;
            default: SlotScatter32(to, buffer, whole, transparent); break;
        }
        uint32_t done = whole * bytesPerPixel;
        buffer += done;
        address += done;
        length -= done;
        if (length == 0) break;
        // The next pixel straddles the window's end.
        if (SlotPixelValue(buffer, bytesPerPixel) != transparent)
            for (uint32_t i = 0; i < bytesPerPixel; ++i) *SlotWindowAt(address + i) = buffer[i];
        buffer += bytesPerPixel;
        address += bytesPerPixel;
        length -= bytesPerPixel;
    }
}

void SlotSave(int16_t x, int16_t y, XmsHandle handle, SlotExtents extents, int64_t pixelOffset) {
    if (pixelOffset < 0 || pixelOffset > UINT32_MAX) return;  // no block reaches there
    std::unique_ptr<uint8_t[]> rowBuffer = SlotRowBuffer();
    CopyRectToXms(static_cast<uint32_t>(pixelOffset), rowBuffer.get(), x, y, handle, extents.x,
                  extents.y);
}

void SlotRestore(int16_t x, int16_t y, XmsHandle handle, SlotExtents extents, int64_t pixelOffset) {
    if (pixelOffset < 0 || pixelOffset > UINT32_MAX) return;
    std::unique_ptr<uint8_t[]> rowBuffer = SlotRowBuffer();
    CopyRectFromXms(static_cast<uint32_t>(pixelOffset), rowBuffer.get(), x, y, handle, extents.x,
                    extents.y);
}

}  // namespace

// ---- Operations ------------------------------------------------------------------------

void SlotResetState() {
    SlotDirectory = 0;
    std::memset(SlotMoveRecord, 0, sizeof SlotMoveRecord);
}

void SaveSlotRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, XmsHandle handle) {
    SlotEnsureDirectory();
    SlotExtents extents{static_cast<uint16_t>(std::abs(x1 - x2)),
                        static_cast<uint16_t>(std::abs(y1 - y2))};
    SlotWriteExtents(handle & SLOT_RECT_KEY_MASK, extents.x, extents.y);
    SlotSave(x1, y1, handle, extents, 0);
}

void RestoreSlotRect(int16_t x, int16_t y, XmsHandle handle) {
    SlotExtents extents;
    if (!SlotReadExtents(handle & SLOT_RECT_KEY_MASK, extents)) return;
    SlotRestore(x, y, handle, extents, 0);
}

void SetSlotSize(int16_t w, int16_t h, XmsHandle handle) {
    SlotEnsureDirectory();
    SlotWriteExtents(handle & SLOT_FRAME_KEY_MASK, static_cast<uint16_t>(w - 1),
                     static_cast<uint16_t>(h - 1));
}

void SaveSlotFrame(int16_t x, int16_t y, XmsHandle handle, int16_t k) {
    SlotEnsureDirectory();
    SlotExtents extents;
    if (!SlotReadExtents(handle & SLOT_FRAME_KEY_MASK, extents)) return;
    SlotSave(x, y, handle, extents, SlotFrameOffset(k, extents));
}

void RestoreSlotFrame(int16_t x, int16_t y, XmsHandle handle, int16_t k) {
    SlotExtents extents;
    if (!SlotReadExtents(handle & SLOT_FRAME_KEY_MASK, extents)) return;
    SlotRestore(x, y, handle, extents, SlotFrameOffset(k, extents));
}

void CopyRectToXms(uint32_t pixelOffset, uint8_t* rowBuffer, int16_t x, int16_t y,
                   XmsHandle handle, uint16_t extentX, uint16_t extentY) {
    if (XmsEntry == 0) XmsDetect();
    if (handle == 0) return;  // a failed allocation: nothing to copy into
    SlotSpan span;
    uint64_t blockOffset = static_cast<uint64_t>(pixelOffset) * BytesPerPixel();
    // The whole screen, not the clip rectangle: what lies under a form's edge is saved too.
    if (!SlotClip(x, y, extentX, extentY, 0, 0, GetScreenWidth(), GetScreenHeight(), blockOffset, span))
        return;
    uint32_t pitch = BytesPerScanLine();
    uint64_t address = span.address;
    blockOffset = span.blockOffset;
    XmsMovePrepare(SlotMoveRecord, span.rowBytes, 0, handle);
    SlotWindowBank = -1;
    for (int32_t row = 0; row < span.rows; ++row) {
        const uint8_t* from = rowBuffer;
        if (span.rowBytes <= SlotWindowRoom(address))
            from = SlotWindowAt(address);
        else
            SlotGatherRow(address, rowBuffer, span.rowBytes);
        XmsMoveAt(SlotMoveRecord, XmsHostAddress(from), blockOffset);
        address += pitch;
        blockOffset += span.stride;
    }
}

void CopyRectFromXms(uint32_t pixelOffset, uint8_t* rowBuffer, int16_t x, int16_t y,
                     XmsHandle handle, uint16_t extentX, uint16_t extentY) {
    if (XmsEntry == 0) XmsDetect();
    if (handle == 0) return;
    // The clip rectangle, kept within the screen so no row outgrows a scan line.
    int32_t left = std::max<int32_t>(GraphicsState.ClipLeft, 0);
    int32_t top = std::max<int32_t>(GraphicsState.ClipTop, 0);
    int32_t right = std::min<int32_t>(GraphicsState.ClipRight, GetScreenWidth());
    int32_t bottom = std::min<int32_t>(GraphicsState.ClipBottom, GetScreenHeight());
    SlotSpan span;
    uint64_t blockOffset = static_cast<uint64_t>(pixelOffset) * BytesPerPixel();
    if (!SlotClip(x, y, extentX, extentY, left, top, right, bottom, blockOffset, span)) return;
    bool skipTransparent = GraphicsState.TransparentColour >= 0;
    auto transparent = static_cast<uint32_t>(GraphicsState.TransparentColour);
    uint32_t pitch = BytesPerScanLine();
    uint64_t address = span.address;
    blockOffset = span.blockOffset;
    XmsMovePrepare(SlotMoveRecord, span.rowBytes, handle, 0);
    SlotWindowBank = -1;
    for (int32_t row = 0; row < span.rows; ++row) {
        if (!skipTransparent && span.rowBytes <= SlotWindowRoom(address)) {
            XmsMoveAt(SlotMoveRecord, blockOffset, XmsHostAddress(SlotWindowAt(address)));
        } else {
            // The buffer starts as the screen row, so a row the block cannot
            // supply (its move refused) is written back unchanged.
            SlotGatherRow(address, rowBuffer, span.rowBytes);
            XmsMoveAt(SlotMoveRecord, blockOffset, XmsHostAddress(rowBuffer));
            SlotScatterRow(address, rowBuffer, span.rowBytes, skipTransparent, transparent);
        }
        address += pitch;
        blockOffset += span.stride;
    }
}
