// The screen image slots: rectangles of the frame buffer kept in extended memory.
//
// Rows go between the 64 KB window and a block with one driver move each when
// they lie in one window; a row that crosses the window's end is gathered in
// (or scattered from) the row buffer, and so are runs of short rows, which
// then share one move. Both go through the kernel's frame
// walker, so the window moves, and a 24-bit pixel straddles its end, exactly
// as in every drawing operation.
#include "slots/slots.h"

#include "guest/layout.h"
#include "xms/xms.h"

#include "kernel/frame.h"
#include "kernel/frame_blocks.h"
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
// nothing was saved. SetSlotSize records it for a slot of no pixels.
constexpr uint16_t SLOT_NO_EXTENT = 0xFFFF;

// Rows up to this long cost more in driver calls than in bytes: where such
// rows follow one another in the block (no column cut off, so the stride is
// the row), runs of them go through the row buffer with one move per run.
// The two-pixel strips down the sides of the move outline are such rows.
constexpr uint32_t SLOT_SHORT_ROW_BYTES = 64;

// The slot moves' own record, apart from the one XmsWrite and XmsRead fill.
uint8_t SlotMoveRecord[XMS_MOVE_RECORD_BYTES];

// ---- Helpers ------------------------------------------------------------------------

struct SlotExtents {
    uint16_t x, y;
};

// What a rectangle move walks once it is clipped: the screen rectangle
// left, its first row at blockOffset in the block and each next one a
// stride further on.
struct SlotSpan {
    FrameClip clip;
    uint64_t blockOffset;  // past 32 bits lies no block: the driver refuses those rows
    uint64_t stride;
};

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
    size_t bytes = (GetBytesPerLine() / 2 + 1) * 2;
    size_t row = static_cast<size_t>(std::max<int32_t>(GetScreenWidth(), 0)) * FrameCurrentLayout().bytes;
    return std::unique_ptr<uint8_t[]>(new uint8_t[std::max(bytes, row)]);
}

// Pixel offset of frame k: k whole rectangles into the block. A negative frame lies before it.
int64_t SlotFrameOffset(int16_t k, SlotExtents extents) {
    return static_cast<int64_t>(k) * (static_cast<int64_t>(extents.x) + 1) *
           (static_cast<int64_t>(extents.y) + 1);
}

// The rectangle at (x, y) of the given extents cut to area, the block
// offset moved past the columns and rows cut off at the left and top.
// False when nothing of it is left.
bool SlotClip(const FrameLayout& layout, int16_t x, int16_t y, uint16_t extentX, uint16_t extentY,
              const FrameRect& area, uint64_t blockOffset, SlotSpan& span) {
    span.stride = (static_cast<uint64_t>(extentX) + 1) * layout.bytes;
    if (!FrameClipRect({x, y, x + extentX, y + extentY}, area, span.clip)) return false;
    span.blockOffset = blockOffset + static_cast<uint64_t>(span.clip.skipColumns) * layout.bytes +
                       static_cast<uint64_t>(span.clip.skipRows) * span.stride;
    return true;
}

// Where the span's first row starts in the frame buffer; each next one
// starts a scan line further on.
uint32_t SlotFirstAddress(const FrameLayout& layout, const SlotSpan& span) {
    return FrameAddress(layout, static_cast<int16_t>(span.clip.rect.left), static_cast<int16_t>(span.clip.rect.top));
}

// Restores a row from the row buffer, leaving the screen pixels whose slot
// pixel (widened to 32 bits) equals the key.
void SlotPutKeyedRow(const FrameLayout& layout, FrameCursor& cursor, uint32_t address, int32_t count,
                     const uint8_t* row, uint32_t key) {
    FrameDispatch(layout.bits, [&](auto format) {
        constexpr int bits = decltype(format)::bits;
        constexpr uint32_t bytes = PixelBits<bits>::bytes;
        FrameWriteRun<bits>(cursor, address, count, WriteRule::Store, [&](int32_t index, uint32_t& value) {
            value = FrameLoadPixel<bits>(row + static_cast<uint32_t>(index) * bytes);
            return value != key;
        });
    });
}

// Rows one move carries: a run of short rows that lie one after another in
// the block, as many as the row buffer (one screen row) holds; else one.
int32_t SlotRowsPerMove(const FrameLayout& layout, const SlotSpan& span, uint32_t rowBytes) {
    if (rowBytes > SLOT_SHORT_ROW_BYTES || span.stride != rowBytes) return 1;
    const uint32_t bufferBytes = static_cast<uint32_t>(std::max<int32_t>(GetScreenWidth(), 0)) * layout.bytes;
    return static_cast<int32_t>(std::max<uint32_t>(bufferBytes / rowBytes, 1));
}

// n rows of the frame buffer from address on, a scan line apart, into the buffer one after another.
void SlotGatherRows(const FrameLayout& layout, FrameCursor& cursor, uint32_t address, int32_t n, int32_t count,
                    uint8_t* buffer) {
    const uint32_t rowBytes = static_cast<uint32_t>(count) * layout.bytes, pitch = GetBytesPerLine();
    for (int32_t i = 0; i < n; ++i, address += pitch, buffer += rowBytes) {
        if (const uint8_t* from = FrameWholeRow(cursor, address, rowBytes))
            std::memcpy(buffer, from, rowBytes);
        else
            FrameCopyOut(cursor, address, layout.bytes, count, buffer);
    }
}

// The span's rows in runs of up to perMove, each handed over as the frame-
// buffer address of its first row, its number of rows and its block offset.
template <typename Run>
void SlotForEachRun(const FrameLayout& layout, const SlotSpan& span, int32_t perMove, Run run) {
    const uint32_t pitch = GetBytesPerLine();
    uint32_t address = SlotFirstAddress(layout, span);
    uint64_t blockOffset = span.blockOffset;
    for (int32_t row = 0; row < span.clip.Height(); row += perMove) {
        const int32_t n = std::min(perMove, span.clip.Height() - row);
        run(address, n, blockOffset);
        address += static_cast<uint32_t>(n) * pitch;
        blockOffset += static_cast<uint64_t>(n) * span.stride;
    }
}

// A run of n rows saved with one move; where the block ends within the run
// the driver refuses it whole, and the rows inside the block go one by one.
void SlotSaveRun(const uint8_t* rows, int32_t n, uint32_t rowBytes, XmsHandle handle, uint64_t blockOffset) {
    XmsMovePrepare(SlotMoveRecord, static_cast<uint32_t>(n) * rowBytes, 0, handle);
    if (XmsMoveAt(SlotMoveRecord, XmsHostAddress(rows), blockOffset) || n == 1) return;
    XmsMovePrepare(SlotMoveRecord, rowBytes, 0, handle);
    for (int32_t i = 0; i < n; ++i, rows += rowBytes, blockOffset += rowBytes)
        XmsMoveAt(SlotMoveRecord, XmsHostAddress(rows), blockOffset);
}

// A run of n rows restored into the buffer with one move. A single row is
// first gathered from the screen, so that a row the block cannot supply (its
// move refused) is written back unchanged; where the block ends within a
// longer run the rows inside it come one by one and the others are gathered.
void SlotRestoreRun(const FrameLayout& layout, FrameCursor& cursor, uint32_t address, int32_t n, int32_t count,
                    uint8_t* rows, XmsHandle handle, uint64_t blockOffset) {
    const uint32_t rowBytes = static_cast<uint32_t>(count) * layout.bytes, pitch = GetBytesPerLine();
    XmsMovePrepare(SlotMoveRecord, static_cast<uint32_t>(n) * rowBytes, handle, 0);
    if (n == 1) SlotGatherRows(layout, cursor, address, 1, count, rows);
    if (XmsMoveAt(SlotMoveRecord, blockOffset, XmsHostAddress(rows)) || n == 1) return;
    XmsMovePrepare(SlotMoveRecord, rowBytes, handle, 0);
    for (int32_t i = 0; i < n; ++i, rows += rowBytes, blockOffset += rowBytes, address += pitch) {
        if (!XmsMoveAt(SlotMoveRecord, blockOffset, XmsHostAddress(rows)))
            SlotGatherRows(layout, cursor, address, 1, count, rows);
    }
}

// n rows from the buffer into the frame buffer from address on, a scan line
// apart; keyed, the pixels equal to the key leave the screen's.
void SlotScatterRows(const FrameLayout& layout, FrameCursor& cursor, uint32_t address, int32_t n, int32_t count,
                     const uint8_t* rows, bool keyed, uint32_t key) {
    const uint32_t rowBytes = static_cast<uint32_t>(count) * layout.bytes, pitch = GetBytesPerLine();
    for (int32_t i = 0; i < n; ++i, address += pitch, rows += rowBytes) {
        if (keyed)
            SlotPutKeyedRow(layout, cursor, address, count, rows, key);
        else if (uint8_t* to = FrameWholeRow(cursor, address, rowBytes))
            std::memcpy(to, rows, rowBytes);
        else
            FrameCopyIn(cursor, address, layout.bytes, count, rows);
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
    // w - 1 or h - 1 of a size of no pixels would wrap to an extent of up to
    // 65,535, a whole screen of rows: such a slot records no size instead.
    if (w < 1 || h < 1) {
        SlotWriteExtents(handle & SLOT_FRAME_KEY_MASK, SLOT_NO_EXTENT, SLOT_NO_EXTENT);
        return;
    }
    SlotWriteExtents(handle & SLOT_FRAME_KEY_MASK, static_cast<uint16_t>(w - 1), static_cast<uint16_t>(h - 1));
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
    const FrameLayout layout = FrameCurrentLayout();
    if (handle == 0 || layout.bits == 0) return;  // handle 0: a failed allocation, nothing to copy into
    SlotSpan span;
    // The whole screen, not the clip rectangle: what lies under a form's edge is saved too.
    if (!SlotClip(layout, x, y, extentX, extentY, FrameScreenArea(),
                  static_cast<uint64_t>(pixelOffset) * layout.bytes, span))
        return;
    const int32_t count = span.clip.Width();
    const uint32_t rowBytes = static_cast<uint32_t>(count) * layout.bytes;
    FrameCursor cursor;
    SlotForEachRun(layout, span, SlotRowsPerMove(layout, span, rowBytes), [&](uint32_t address, int32_t n,
                                                                           uint64_t blockOffset) {
        // A single row that lies in one window goes straight from there.
        const uint8_t* from = n == 1 ? FrameWholeRow(cursor, address, rowBytes) : nullptr;
        if (from == nullptr) {
            SlotGatherRows(layout, cursor, address, n, count, rowBuffer);
            from = rowBuffer;
        }
        SlotSaveRun(from, n, rowBytes, handle, blockOffset);
    });
}

void CopyRectFromXms(uint32_t pixelOffset, uint8_t* rowBuffer, int16_t x, int16_t y,
                     XmsHandle handle, uint16_t extentX, uint16_t extentY) {
    if (XmsEntry == 0) XmsDetect();
    const FrameLayout layout = FrameCurrentLayout();
    if (handle == 0 || layout.bits == 0) return;
    SlotSpan span;
    // The clip rectangle, kept within the screen so no row outgrows a scan line.
    if (!SlotClip(layout, x, y, extentX, extentY, FrameIntersect(FrameClipArea(), FrameScreenArea()),
                  static_cast<uint64_t>(pixelOffset) * layout.bytes, span))
        return;
    const bool keyed = GraphicsState.TransparentColour >= 0;
    const auto key = static_cast<uint32_t>(GraphicsState.TransparentColour);
    const int32_t count = span.clip.Width();
    const uint32_t rowBytes = static_cast<uint32_t>(count) * layout.bytes;
    FrameCursor cursor;
    SlotForEachRun(layout, span, SlotRowsPerMove(layout, span, rowBytes), [&](uint32_t address, int32_t n,
                                                                           uint64_t blockOffset) {
        // A single row without a key that lies in one window goes straight there.
        if (uint8_t* to = n == 1 && !keyed ? FrameWholeRow(cursor, address, rowBytes) : nullptr) {
            XmsMovePrepare(SlotMoveRecord, rowBytes, handle, 0);
            XmsMoveAt(SlotMoveRecord, blockOffset, XmsHostAddress(to));
            return;
        }
        SlotRestoreRun(layout, cursor, address, n, count, rowBuffer, handle, blockOffset);
        SlotScatterRows(layout, cursor, address, n, count, rowBuffer, keyed, key);
    });
}
