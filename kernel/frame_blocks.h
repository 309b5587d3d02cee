// The block routines the frame walk hands whole pixels to: fills of a solid
// colour, and copies of pixels as they are, into and out of the frame
// buffer. A run inside one window (nearly every row of a box, an image or a
// slot) is one block routine called once; a run that crosses a window end
// goes through FrameWalk (frame.h), so fills and copies touch the banks in
// the order every other operation does. Short fills and the forward copies
// go in place in their callers' loops; long fills, 3-byte patterns, runs
// across a window end and the copy from the end go out of line
// (frame_blocks.cpp).
//
// Builds on: frame.h.
#pragma once

#include <cstdint>
#include <cstring>

#include "guest/layout.h"
#include "kernel/frame.h"

// A solid colour ready for block fills. The block holds the pixel's bytes
// repeated: its first 16 bytes in every format (whole pixels of 1, 2 and 4
// bytes, so any 8 of them from a pixel boundary on are a store word), all
// 96 for 3-byte pixels (whole pixels and the three-word 24-bit group).
struct FillPattern {
    static constexpr uint32_t BYTES = 96;
    uint32_t value;
    uint32_t period;  // bytes per pixel
    bool uniform;     // every byte the same
    // Set by an operation that fills more than the caches hold (a whole
    // screen): its long blocks then go to the processor's string stores,
    // which store whole cache lines without reading them first. Anything
    // smaller stays in the caches, where vector stores run faster.
    bool stream;
    uint8_t block[BYTES];
};
// Made once per operation: the pixel's bytes as three little-endian words
// worked out in registers (no division by the pixel size, and no bytes
// stored one by one to be read back as a word, which stalls the processor),
// stored over the block.
inline FillPattern FramePrepareFill(uint32_t pixelBytes, uint32_t value) {
    FillPattern pattern;
    pattern.value = value;
    pattern.period = pixelBytes;
    uint32_t words[3];
    switch (pixelBytes) {
        case 1: words[0] = words[1] = words[2] = (value & 0xFF) * 0x01010101u; break;
        case 2: words[0] = words[1] = words[2] = (value & 0xFFFF) * 0x00010001u; break;
        case 3: {
            const uint32_t v = value & 0xFFFFFF;
            words[0] = v | v << 24;
            words[1] = v >> 8 | v << 16;
            words[2] = v >> 16 | v << 8;
            break;
        }
        default: words[0] = words[1] = words[2] = value; break;
    }
    if (pixelBytes == 3) {
        for (uint32_t i = 0; i < FillPattern::BYTES; i += 12)
            for (uint32_t w = 0; w < 3; ++w) StoreLe(pattern.block + i + 4 * w, words[w]);
    } else {
        for (uint32_t i = 0; i < 16; i += 4) StoreLe(pattern.block + i, words[0]);
    }
    pattern.uniform = words[0] == words[1] && words[1] == words[2] && (words[0] & 0xFF) * 0x01010101u == words[0];
    pattern.stream = false;
    return pattern;
}
inline constexpr uint32_t FRAME_STREAM_BYTES = 1u << 20;

// Blocks this long and longer go out of line, to the library's vector
// fills, or, when streaming, from FRAME_STRING_FILL_BYTES on, to the
// processor's string stores. Each string store pays for its start, which
// the rows of a large box (a screen's width, one after another with a
// border pixel between) pay over and over; where the library's vector fill
// can run (32-bit words lined up) it takes blocks up to
// FRAME_STRING_FILL_ALIGNED_BYTES instead.
inline constexpr uint32_t FRAME_SHORT_FILL_BYTES = 256;
inline constexpr uint32_t FRAME_STRING_FILL_BYTES = 2048;
inline constexpr uint32_t FRAME_STRING_FILL_ALIGNED_BYTES = 16384;

// The 3-byte pattern over a block (the group of three words stored over
// and over, or copies of a prepared stretch of it).
void FrameFillThreeByteBlock(uint8_t* p, uint32_t bytes, const FillPattern& pattern);
// A long block of a 1-, 2- or 4-byte pattern, or of one byte repeated.
void FrameFillLongBlock(uint8_t* p, uint32_t bytes, const FillPattern& pattern);

// Fewer than 16 bytes from the 16 pattern bytes at word: an 8-, 4-, 2- and
// 1-byte store, each going on where the last ended.
inline void FrameFillTail(uint8_t* p, uint32_t bytes, const uint8_t* word) {
    uint32_t k = 0;
    if (bytes & 8) {
        std::memcpy(p, word, 8);
        k = 8;
    }
    if (bytes & 4) {
        std::memcpy(p + k, word + k, 4);
        k += 4;
    }
    if (bytes & 2) {
        std::memcpy(p + k, word + k, 2);
        k += 2;
    }
    if (bytes & 1) p[k] = word[k];
}

// Whole pixels of Period bytes (at least one) from the pattern at word (the
// pixel's bytes repeated from a pixel's start, 16 + Period - 1 bytes of
// them), in stores of 16, 8, 4 or 2 bytes whose last one ends at the
// block's end and may overlap the one before: a few stores and no tail for
// the short rows a shallow line is made of. Each store takes the pattern
// from the byte its offset falls on, so the bytes stored twice get the
// same values.
template <uint32_t Period>
inline void FrameFillOverlapping(uint8_t* p, uint32_t bytes, const uint8_t* word) {
    // Offsets of 1-, 2- and 4-byte pixels' stores are whole pixels on.
    auto from = [word](uint32_t offset) { return Period == 3 ? word + offset % 3 : word; };
    if (bytes >= 16) {
        std::memcpy(p, word, 16);
        for (uint32_t k = 16; k + 16 < bytes; k += 16) std::memcpy(p + k, from(k), 16);
        std::memcpy(p + bytes - 16, from(bytes - 16), 16);
    } else if (bytes >= 8) {
        std::memcpy(p, word, 8);
        std::memcpy(p + bytes - 8, from(bytes - 8), 8);
    } else if (bytes >= 4) {
        std::memcpy(p, word, 4);
        std::memcpy(p + bytes - 4, from(bytes - 4), 4);
    } else if (bytes >= 2) {
        std::memcpy(p, word, 2);
        std::memcpy(p + bytes - 2, from(bytes - 2), 2);
    } else {
        p[0] = word[0];
    }
}

// The 16-byte word of the pattern over a short block: 16-byte stores, then the tail.
inline void FrameFillShortBlock(uint8_t* p, uint32_t bytes, const FillPattern& pattern) {
    uint8_t word[16];
    std::memcpy(word, pattern.block, 16);
    for (; bytes >= 16; bytes -= 16, p += 16) std::memcpy(p, word, 16);
    FrameFillTail(p, bytes, word);
}

// Bytes at a pixel boundary, filled with the pattern from its start. Short
// rows (a button's face, a caption's cell) are stored in place.
inline void FrameFillBlock(uint8_t* p, uint32_t bytes, const FillPattern& pattern) {
    if (pattern.period == 3 && !pattern.uniform) {
        FrameFillThreeByteBlock(p, bytes, pattern);
    } else if (bytes >= FRAME_SHORT_FILL_BYTES) {
        FrameFillLongBlock(p, bytes, pattern);
    } else {
        FrameFillShortBlock(p, bytes, pattern);
    }
}

// The run of FrameFillRun that crosses a window end, window by window.
// Out of line, so that the run inside one window stays small enough to go
// in place in the loops over a box's rows.
void FrameFillRunAcrossWindows(FrameCursor& cursor, uint32_t address, uint32_t bytes, int32_t count,
                               const FillPattern& pattern);

// count pixels of the pattern's colour, stored plainly: a run inside one
// window (nearly every row) as one block.
inline void FrameFillRun(FrameCursor& cursor, uint32_t address, uint32_t bytes, int32_t count,
                         const FillPattern& pattern) {
    if (count <= 0) return;
    const uint32_t total = static_cast<uint32_t>(count) * bytes;
    if (uint8_t* p = FrameWholeRow(cursor, address, total)) {
        FrameFillBlock(p, total, pattern);
        return;
    }
    FrameFillRunAcrossWindows(cursor, address, bytes, count, pattern);
}

// Rows of a box stored plainly, `pitch` bytes apart, each rowBytes long
// from a pixel boundary at address. When the bytes between rows are few
// (a border pixel or two of a long row), each window's part of the box goes
// as one block from its first row's start to its last row's end, with the
// bytes between rows read first and put back after: one long store runs
// markedly faster than many rows a few bytes apart, and nothing looks at
// video memory in the middle of a call. The window moves to the same banks
// in the same order as row by row: every bank the block touches holds
// bytes of a row. False, having stored nothing, when the rows are too short
// or too far apart for that to pay, or the pattern would not meet each
// row's start in step.
bool FrameFillRowsAcrossGaps(FrameCursor& cursor, uint32_t address, uint32_t rowBytes, uint32_t pitch,
                             int32_t rows, const FillPattern& pattern);

// Rows of a box shorter than this are stored by FrameFillShortRows; longer
// ones go to the block fills row by row, whose library fills run faster
// once a row is long enough to pay for their call.
inline constexpr uint32_t FRAME_SHORT_ROWS_BYTES = 512;

// Rows of a box stored plainly, rowBytes (at least 1, fewer than
// FRAME_SHORT_ROWS_BYTES) each from a pixel boundary at address, `pitch`
// bytes apart, with a pattern whose first 4 bytes are any row's start (a
// 1-, 2- or 4-byte pixel, or every byte the same). The rows that lie
// wholly in one window, which for a small box is all or all but one, go
// straight into it one after the other, each as a few register stores
// whose last one ends at the row's end; a row across a window end goes
// through the walk. The window moves to the same banks in the same order as
// row by row: it moves only where a row needs the next window.
void FrameFillShortRows(FrameCursor& cursor, uint32_t address, uint32_t rowBytes, uint32_t pitch, int32_t rows,
                        const FillPattern& pattern);
// The same for pixels of 1, 2 or 4 bytes of one value, with no pattern made
// unless a row crosses a window end: a small box's whole cost is little
// more than making one.
void FrameFillShortRowsOf(FrameCursor& cursor, uint32_t address, uint32_t rowBytes, uint32_t pitch, int32_t rows,
                          uint32_t pixelBytes, uint32_t value);

// Copies in pieces of at most 2 KB: a longer memcpy may use the string
// move instruction, which some processors run many times slower when the
// two addresses fall at unlucky distances, and a caller's buffer can be
// anywhere relative to video memory.
inline void FrameCopyBytes(uint8_t* destination, const uint8_t* source, uint32_t bytes) {
    uint32_t piece = 2048;
#if defined(__GNUC__)
    // Sizes the compiler knows (the piece, and the tail the loop bounds) it
    // would expand in place as string moves too; hiding them keeps the
    // library's vector copy.
    __asm__("" : "+r"(piece));
#endif
    while (bytes > piece) {
        std::memcpy(destination, source, piece);
        destination += piece;
        source += piece;
        bytes -= piece;
    }
#if defined(__GNUC__)
    __asm__("" : "+r"(bytes));
#endif
    std::memcpy(destination, source, bytes);
}

// count pixels copied from a buffer into the frame buffer as they are.
inline void FrameCopyIn(FrameCursor& cursor, uint32_t address, uint32_t bytes, int32_t count,
                        const uint8_t* source) {
    FrameWalk(
        cursor, address, bytes, count,
        [&](uint8_t* p, int32_t first, int32_t n) {
            FrameCopyBytes(p, source + static_cast<uint32_t>(first) * bytes, static_cast<uint32_t>(n) * bytes);
        },
        [&](uint32_t bank, uint32_t offset, int32_t index) {
            FrameSplitStore(cursor, bank, offset, source + static_cast<uint32_t>(index) * bytes, bytes);
        });
}

// The same copy from the last byte back to the first. Rows read one after
// the other from the bottom up (a bitmap file's order) then make one stream
// downwards through video memory, which the processor's prefetcher follows;
// copied forwards, every row's first lines would wait on memory.
void FrameCopyBytesFromEnd(uint8_t* destination, const uint8_t* source, uint32_t bytes);

// count pixels copied out of the frame buffer into a buffer, each window's
// part of them by Copy; the window moves through their banks in order.
template <void (*Copy)(uint8_t*, const uint8_t*, uint32_t) = FrameCopyBytes>
inline void FrameCopyOut(FrameCursor& cursor, uint32_t address, uint32_t bytes, int32_t count,
                         uint8_t* destination) {
    FrameWalk(
        cursor, address, bytes, count,
        [&](uint8_t* p, int32_t first, int32_t n) {
            Copy(destination + static_cast<uint32_t>(first) * bytes, p, static_cast<uint32_t>(n) * bytes);
        },
        [&](uint32_t bank, uint32_t offset, int32_t index) {
            FrameSplitLoad(cursor, bank, offset, destination + static_cast<uint32_t>(index) * bytes, bytes);
        });
}
