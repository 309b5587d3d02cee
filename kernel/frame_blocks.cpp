// The fills and copies of frame_blocks.h that go out of line: long blocks,
// 3-byte patterns, runs across a window end, a box's rows filled across the
// bytes between them, and the copy from the last byte back.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "kernel/frame_blocks.h"
#include "guest/layout.h"
#include "kernel/frame.h"

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// 32 bytes anywhere in memory, moved as one.
typedef uint8_t Bytes32 __attribute__((vector_size(32), aligned(1), may_alias));

// The processor's 8-byte string store.
void StoreQuadWords(uint8_t* p, uint64_t word, uint64_t count) {
    __asm__ volatile("rep stosq" : "+D"(p), "+c"(count) : "a"(word) : "memory");
}
#endif

// The group of three 32-byte words stored over and over, and the bytes after
// the last whole group copied from it by the library, which moves a few
// bytes as two overlapping words where a loop would store each; built twice
// where the compiler can, for processors with 32-byte stores and for any
// other, and the loader picks one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
void FillThreeWordGroups(uint8_t* p, uint32_t bytes, const uint8_t* block) {
    const Bytes32* words = reinterpret_cast<const Bytes32*>(block);
    const Bytes32 a = words[0], b = words[1], c = words[2];
    while (bytes >= FillPattern::BYTES) {
        Bytes32* out = reinterpret_cast<Bytes32*>(p);
        out[0] = a;
        out[1] = b;
        out[2] = c;
        p += FillPattern::BYTES;
        bytes -= FillPattern::BYTES;
    }
    std::memcpy(p, block, bytes);
}
#else
void FillThreeWordGroups(uint8_t* p, uint32_t bytes, const uint8_t* block) {
    while (bytes >= FillPattern::BYTES) {
        std::memcpy(p, block, FillPattern::BYTES);
        p += FillPattern::BYTES;
        bytes -= FillPattern::BYTES;
    }
    std::memcpy(p, block, bytes);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// 128 bytes a step in 32-byte moves, from the end.
__attribute__((target("avx2"))) void CopyFromEndWide(uint8_t* destination, const uint8_t* source, uint32_t bytes) {
    while (bytes >= 128) {
        bytes -= 128;
        const Bytes32* from = reinterpret_cast<const Bytes32*>(source + bytes);
        Bytes32* to = reinterpret_cast<Bytes32*>(destination + bytes);
        const Bytes32 a = from[3], b = from[2], c = from[1], d = from[0];
        to[3] = a;
        to[2] = b;
        to[1] = c;
        to[0] = d;
    }
    std::memcpy(destination, source, bytes);
}
const bool wideCopies = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

// Copies and string stores run fastest into whole cache lines, so long
// blocks start with the bytes up to the next one.
constexpr uintptr_t CACHE_LINE_BYTES = 64;

uint32_t BytesToCacheLine(const uint8_t* p, uint32_t bytes) {
    return std::min(static_cast<uint32_t>(-reinterpret_cast<uintptr_t>(p) & (CACHE_LINE_BYTES - 1)), bytes);
}

// A 3-byte pixel repeats in no store word, so long streaming blocks are
// copies of a stretch of the pattern prepared once per colour: the
// library's copy of a long block moves whole cache lines as the string
// stores do. The stretch has three pages more than a piece, so each piece
// can start where its source and destination are half a page apart (close
// to a whole number of pages apart, some processors copy many times slower)
// and meet the same cache-line offset. A piece holds a window's whole
// pixels, so each window is one copy: where two copies shared a window, the
// same fill took up to three times as long on a core shared with other
// work, and one copy runs as fast on a quiet one. Blocks shorter than half
// a window (a box's rows) go to the register stores.
constexpr uint32_t WIDE_PIECE_BYTES = 65535;  // whole pixels
constexpr uint32_t WIDE_LEAST_BYTES = FRAME_WINDOW_BYTES / 2;
constexpr uint32_t WIDE_PAGE_BYTES = 4096;
struct WidePattern {
    bool ready;
    uint32_t value;
    uint8_t bytes[WIDE_PIECE_BYTES + 3 * WIDE_PAGE_BYTES];
};
alignas(4096) WidePattern widePattern;

// From the pattern's byte `phase` (0 ... 2) on.
void FillFromWidePattern(uint8_t* p, uint32_t bytes, uint32_t phase, const FillPattern& pattern) {
    if (!widePattern.ready || widePattern.value != pattern.value) {
        std::memcpy(widePattern.bytes, pattern.block, FillPattern::BYTES);
        for (uint32_t have = FillPattern::BYTES; have < sizeof widePattern.bytes; have *= 2)
            std::memcpy(widePattern.bytes + have, widePattern.bytes,
                        std::min<uint32_t>(have, sizeof widePattern.bytes - have));
        widePattern.ready = true;
        widePattern.value = pattern.value;
    }
    while (bytes > 0) {
        const uint32_t piece = std::min(bytes, WIDE_PIECE_BYTES);
        // Half a page from the destination, then whole pages on (each page
        // moves the pattern on by one byte, as 4096 = 3 x 1365 + 1) to the
        // byte of the pattern wanted.
        uintptr_t start = (reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(widePattern.bytes) -
                           WIDE_PAGE_BYTES / 2) & (WIDE_PAGE_BYTES - 1);
        start += WIDE_PAGE_BYTES * ((phase + 3 - start % 3) % 3);
        std::memcpy(p, widePattern.bytes + start, piece);
        p += piece;
        bytes -= piece;
    }
}

}  // namespace

void FrameFillThreeByteBlock(uint8_t* p, uint32_t bytes, const FillPattern& pattern) {
    if (!pattern.stream || bytes < WIDE_LEAST_BYTES) {
        FillThreeWordGroups(p, bytes, pattern.block);
        return;
    }
    const uint32_t head = BytesToCacheLine(p, bytes);
    FillThreeWordGroups(p, head, pattern.block);
    FillFromWidePattern(p + head, bytes - head, head % 3, pattern);
}

void FrameFillLongBlock(uint8_t* p, uint32_t bytes, const FillPattern& pattern) {
    const bool wordsLineUp = sizeof(wchar_t) == 4 && (reinterpret_cast<uintptr_t>(p) & 3) == 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (pattern.stream && bytes >= (wordsLineUp ? FRAME_STRING_FILL_ALIGNED_BYTES : FRAME_STRING_FILL_BYTES)) {
        // The string store from the next cache line on: the bytes before it
        // from the pattern, and the word it stores begins where they end.
        const uint32_t head = BytesToCacheLine(p, bytes);
        FrameFillShortBlock(p, head, pattern);
        const uint8_t* word = pattern.block + head % 8;
        uint64_t quad;
        std::memcpy(&quad, word, 8);
        const uint32_t rest = bytes - head;
        StoreQuadWords(p + head, quad, rest / 8);
        FrameFillTail(p + head + (rest & ~7u), rest & 7, word);
        return;
    }
#endif
    // The library's vector fill of 32-bit words where they line up.
    if constexpr (sizeof(wchar_t) == 4) {
        if (wordsLineUp) {
            wchar_t word;
            std::memcpy(&word, pattern.block, 4);
            std::wmemset(reinterpret_cast<wchar_t*>(p), word, bytes / 4);
            FrameFillTail(p + (bytes & ~3u), bytes & 3, pattern.block);
            return;
        }
    }
    FrameFillShortBlock(p, bytes, pattern);
}

void FrameFillRunAcrossWindows(FrameCursor& cursor, uint32_t address, uint32_t bytes, int32_t count,
                               const FillPattern& pattern) {
#if defined(__x86_64__) && defined(__GNUC__)
    // A streamed run of pixels that fill whole store words from a pixel
    // boundary (no pixel then crosses a window end): every whole window in
    // one string store straight from the pattern's word, as a whole screen
    // is filled, with no more work between two windows than moving the
    // window.
    if (pattern.stream && bytes != 3 && address % bytes == 0) {
        uint64_t quad;
        std::memcpy(&quad, pattern.block, 8);
        uint32_t bank = address >> 16, offset = address & 0xFFFF;
        uint32_t left = static_cast<uint32_t>(count) * bytes;
        if (offset != 0) {
            FrameFillBlock(cursor.At(bank++) + offset, FRAME_WINDOW_BYTES - offset, pattern);
            left -= FRAME_WINDOW_BYTES - offset;
        }
        for (; left >= FRAME_WINDOW_BYTES; left -= FRAME_WINDOW_BYTES)
            StoreQuadWords(cursor.At(bank++), quad, FRAME_WINDOW_BYTES / 8);
        if (left > 0) FrameFillBlock(cursor.At(bank), left, pattern);
        return;
    }
#endif
    FrameWalk(
        cursor, address, bytes, count,
        [&](uint8_t* p, int32_t, int32_t n) { FrameFillBlock(p, static_cast<uint32_t>(n) * bytes, pattern); },
        [&](uint32_t bank, uint32_t offset, int32_t) { FrameSplitStore(cursor, bank, offset, pattern.block, bytes); });
}

namespace {

// The stores of a box's short rows. Every store's register holds the
// pattern's 4-byte word repeated, made in registers: read from the
// pattern's block, just stored word by word, a wide load would wait for
// every store before it to leave the processor, the video stores of the
// operation before included.
//
// A run of bytes goes as stores of the widest size it holds, from its start
// on, and one more ending at its end, overlapping the one before: each
// store begins a whole number of pixels from the run's start, so the bytes
// stored twice get the same values. A row across a boundary of a whole
// kilobyte is two runs, cut there: a store across such a boundary takes
// several times as long as one on either side of it on some processors,
// and the rows of a box, a scan line of a whole number of kilobytes apart,
// would all pay for it at the same column. The cut falls on a pixel, as the
// row starts on one that lines up with the word (its address a multiple of
// the pixel's size, which a kilobyte is too).
constexpr uintptr_t SPLIT_BYTES = 1024;

#if defined(__GNUC__)
// Registers of 4-byte words: 32 bytes are one store where the processor has
// them (the routines below are built for it too), two otherwise. Handed on
// by reference only, so no call passes a register wider than the build's
// own, and stored by memcpy, which goes anywhere.
typedef uint32_t Words32 __attribute__((vector_size(32)));
typedef uint32_t Words16 __attribute__((vector_size(16)));
#define FRAME_REPEAT_WORD(Words, word) (Words{} + (word))
#else
struct Words16 {
    uint8_t bytes[16];
};
struct Words32 {
    uint8_t bytes[32];
};
template <typename Words>
inline Words RepeatWord(uint32_t word) {
    Words words;
    for (uint32_t i = 0; i < sizeof words; i += 4) std::memcpy(words.bytes + i, &word, 4);
    return words;
}
#define FRAME_REPEAT_WORD(Words, word) RepeatWord<Words>(word)
#endif
[[gnu::always_inline]] inline void StoreWords(uint8_t* q, const Words32& words) { std::memcpy(q, &words, 32); }
[[gnu::always_inline]] inline void StoreWords(uint8_t* q, const Words16& words) { std::memcpy(q, &words, 16); }

// n bytes (at least 1, fewer than 16), as two stores of the widest size that fits.
[[gnu::always_inline]] inline void StoreFewBytes(uint8_t* q, uint32_t n, uint32_t word) {
    if (n >= 8) {
        const uint64_t quad = static_cast<uint64_t>(word) * 0x0000000100000001ull;
        std::memcpy(q, &quad, 8);
        std::memcpy(q + n - 8, &quad, 8);
    } else if (n >= 4) {
        std::memcpy(q, &word, 4);
        std::memcpy(q + n - 4, &word, 4);
    } else if (n >= 2) {
        const uint16_t half = static_cast<uint16_t>(word);
        std::memcpy(q, &half, 2);
        std::memcpy(q + n - 2, &half, 2);
    } else {
        q[0] = static_cast<uint8_t>(word);
    }
}

// A run of n bytes (at least 1) in 32-byte stores, or 16 for fewer than 32.
[[gnu::always_inline]] inline void StoreRun(uint8_t* q, uint32_t n, const Words32& wide, const Words16& narrow,
                                            uint32_t word) {
    if (n < 32) {
        if (n < 16) {
            StoreFewBytes(q, n, word);
            return;
        }
        StoreWords(q, narrow);
        StoreWords(q + n - 16, narrow);
        return;
    }
    for (uint32_t k = 32; k < n; k += 32) StoreWords(q + k - 32, wide);
    StoreWords(q + n - 32, wide);
}

// The bytes of a row from p before the last kilobyte boundary inside it
// (all of them, without one).
[[gnu::always_inline]] inline uint32_t FirstRunBytes(const uint8_t* p, uint32_t bytes) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t boundary = (start + bytes - 1) & ~(SPLIT_BYTES - 1);
    return boundary > start ? static_cast<uint32_t>(boundary - start) : bytes;
}

// `rows` rows inside one window, the word lined up with each row's start.
[[gnu::always_inline]] inline void StoreShortRows(uint8_t* p, uint32_t bytes, uint32_t pitch, uint32_t rows,
                                                  uint32_t word) {
    const Words32 wide = FRAME_REPEAT_WORD(Words32, word);
    const Words16 narrow = FRAME_REPEAT_WORD(Words16, word);
    if (pitch % SPLIT_BYTES == 0) {
        // Every row is cut at the same column.
        const uint32_t first = FirstRunBytes(p, bytes);
        for (; rows > 0; --rows, p += pitch) {
            StoreRun(p, first, wide, narrow, word);
            if (first < bytes) StoreRun(p + first, bytes - first, wide, narrow, word);
        }
        return;
    }
    for (; rows > 0; --rows, p += pitch) {
        const uint32_t first = FirstRunBytes(p, bytes);
        StoreRun(p, first, wide, narrow, word);
        if (first < bytes) StoreRun(p + first, bytes - first, wide, narrow, word);
    }
}

// The same rows where the pattern's word does not line up with every row's
// start in memory (a scan line of an odd length): each row as one run from
// its own start, which begins every store a whole number of pixels on.
void StoreShortRowsFromTheirStarts(uint8_t* p, uint32_t bytes, uint32_t pitch, uint32_t rows, uint32_t word) {
    const uint64_t quad = static_cast<uint64_t>(word) * 0x0000000100000001ull;
    for (; rows > 0; --rows, p += pitch) {
        if (bytes < 8) {
            StoreFewBytes(p, bytes, word);
            continue;
        }
        for (uint32_t k = 8; k < bytes; k += 8) std::memcpy(p + k - 8, &quad, 8);
        std::memcpy(p + bytes - 8, &quad, 8);
    }
}

// floor(n / pitch) for n below 65536 and a scan line below 65536 bytes, by a
// multiplication with ceil(2^32 / pitch) (exact there, as n / 2^32 stays
// below 1 / pitch), the reciprocal worked out once per scan-line length: a
// division costs more than the few rows of a small box that fit in a window.
uint32_t RowsIn(uint32_t n, uint32_t pitch) {
    static uint32_t knownPitch = 0;
    static uint64_t reciprocal = 0;
    if (pitch != knownPitch) {
        reciprocal = ((uint64_t{1} << 32) + pitch - 1) / pitch;
        knownPitch = pitch;
    }
    return static_cast<uint32_t>((n * reciprocal) >> 32);
}

// A row across a window end, through the walk, its pattern made here when
// the caller has none: out of line, so the rows inside a window need no
// room for one.
[[gnu::noinline]] void FillRowAcrossWindows(FrameCursor& cursor, uint32_t address, uint32_t rowBytes,
                                            uint32_t pixelBytes, uint32_t word, const FillPattern* pattern) {
    const int32_t pixels = static_cast<int32_t>(FramePixelsIn(rowBytes, pixelBytes));
    if (pattern != nullptr) {
        FrameFillRunAcrossWindows(cursor, address, pixelBytes, pixels, *pattern);
        return;
    }
    FrameFillRunAcrossWindows(cursor, address, pixelBytes, pixels, FramePrepareFill(pixelBytes, word));
}

// FrameFillShortRows, built in place for the processor it runs on; the
// pattern made only for a row across a window end.
[[gnu::always_inline]] inline void FillShortRows(FrameCursor& cursor, uint32_t address, uint32_t rowBytes,
                                                 uint32_t pitch, int32_t rows, uint32_t pixelBytes, uint32_t word,
                                                 bool uniform, const FillPattern* pattern) {
    // Whole pixels of 1, 2 or 4 bytes repeat in the word from any address
    // that is a multiple of their size; a uniform pattern from any.
    const uintptr_t misaligned = uniform ? 0 : pixelBytes - 1;
    while (rows > 0) {
        const uint32_t offset = address & 0xFFFF;
        if (offset + rowBytes > FRAME_WINDOW_BYTES) {
            FillRowAcrossWindows(cursor, address, rowBytes, pixelBytes, word, pattern);
            address += pitch;
            --rows;
            continue;
        }
        // This row and those after it that end inside its window (with no
        // scan line to step, every row is this one).
        uint32_t count = static_cast<uint32_t>(rows);
        if (pitch != 0) count = std::min(count, RowsIn(FRAME_WINDOW_BYTES - offset - rowBytes, pitch) + 1);
        uint8_t* p = cursor.At(address >> 16) + offset;
        if (((reinterpret_cast<uintptr_t>(p) | pitch) & misaligned) == 0)
            StoreShortRows(p, rowBytes, pitch, count, word);
        else
            StoreShortRowsFromTheirStarts(p, rowBytes, pitch, count, word);
        address += count * pitch;
        rows -= static_cast<int32_t>(count);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void FillShortRowsWide(FrameCursor& cursor, uint32_t address, uint32_t rowBytes,
                                                        uint32_t pitch, int32_t rows, uint32_t pixelBytes,
                                                        uint32_t word, bool uniform, const FillPattern* pattern) {
    FillShortRows(cursor, address, rowBytes, pitch, rows, pixelBytes, word, uniform, pattern);
}
const bool wideRowStores = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

[[gnu::always_inline]] inline void FillShortRowsHere(FrameCursor& cursor, uint32_t address, uint32_t rowBytes,
                                                     uint32_t pitch, int32_t rows, uint32_t pixelBytes, uint32_t word,
                                                     bool uniform, const FillPattern* pattern) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (wideRowStores) {
        FillShortRowsWide(cursor, address, rowBytes, pitch, rows, pixelBytes, word, uniform, pattern);
        return;
    }
#endif
    FillShortRows(cursor, address, rowBytes, pitch, rows, pixelBytes, word, uniform, pattern);
}

}  // namespace

void FrameFillShortRows(FrameCursor& cursor, uint32_t address, uint32_t rowBytes, uint32_t pitch, int32_t rows,
                        const FillPattern& pattern) {
    uint32_t word;
    std::memcpy(&word, pattern.block, 4);  // one 4-byte store made it: read straight from it
    FillShortRowsHere(cursor, address, rowBytes, pitch, rows, pattern.period, word, pattern.uniform, &pattern);
}

void FrameFillShortRowsOf(FrameCursor& cursor, uint32_t address, uint32_t rowBytes, uint32_t pitch, int32_t rows,
                          uint32_t pixelBytes, uint32_t value) {
    uint32_t word = value;
    if (pixelBytes == 1) word = (value & 0xFF) * 0x01010101u;
    if (pixelBytes == 2) word = (value & 0xFFFF) * 0x00010001u;
    FillShortRowsHere(cursor, address, rowBytes, pitch, rows, pixelBytes, word, false, nullptr);
}

// The most bytes between rows worth storing over and putting back, and the
// shortest row worth it: a long row's stores then far outweigh its gap's
// copies. With rows that long a window holds few gaps, so they fit a small
// buffer on the stack.
constexpr uint32_t GAP_FILL_MOST_GAP_BYTES = 64;
constexpr uint32_t GAP_FILL_LEAST_ROW_BYTES = 1024;
constexpr uint32_t GAP_FILL_MOST_GAPS = FRAME_WINDOW_BYTES / GAP_FILL_LEAST_ROW_BYTES + 2;

namespace {

// Up to 64 bytes by two fixed-size moves of the nearest size (from the
// start and up to the end, overlapping in the middle), which stay in
// registers: a library call for each of a box's few-byte gaps costs more
// than the gap's stores.
template <uint32_t Size>
inline void CopyBothEnds(uint8_t* destination, const uint8_t* source, uint32_t bytes) {
    uint8_t first[Size], last[Size];
    std::memcpy(first, source, Size);
    std::memcpy(last, source + bytes - Size, Size);
    std::memcpy(destination, first, Size);
    std::memcpy(destination + bytes - Size, last, Size);
}

void CopyFewBytes(uint8_t* destination, const uint8_t* source, uint32_t bytes) {
    if (bytes >= 32) CopyBothEnds<32>(destination, source, bytes);
    else if (bytes >= 16) CopyBothEnds<16>(destination, source, bytes);
    else if (bytes >= 8) CopyBothEnds<8>(destination, source, bytes);
    else if (bytes >= 4) CopyBothEnds<4>(destination, source, bytes);
    else if (bytes >= 2) CopyBothEnds<2>(destination, source, bytes);
    else if (bytes == 1) destination[0] = source[0];
}

}  // namespace

// Narrower moves from the end run slower than the library's forward copy
// even where the prefetcher helps them, so without 32-byte moves the copy
// goes forwards.
void FrameCopyBytesFromEnd(uint8_t* destination, const uint8_t* source, uint32_t bytes) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (wideCopies) {
        CopyFromEndWide(destination, source, bytes);
        return;
    }
#endif
    FrameCopyBytes(destination, source, bytes);
}

bool FrameFillRowsAcrossGaps(FrameCursor& cursor, uint32_t address, uint32_t rowBytes, uint32_t pitch,
                             int32_t rows, const FillPattern& pattern) {
    if (rows < 2 || rowBytes < GAP_FILL_LEAST_ROW_BYTES || pitch < rowBytes ||
        pitch - rowBytes > GAP_FILL_MOST_GAP_BYTES || pitch % pattern.period != 0)
        return false;
    const uint64_t end = address + static_cast<uint64_t>(rows - 1) * pitch + rowBytes;
    if (end > UINT32_MAX) return false;  // row by row the addresses would wrap
    const uint32_t gapBytes = pitch - rowBytes;
    const uint32_t gaps = static_cast<uint32_t>(rows - 1);
    uint8_t saved[GAP_FILL_MOST_GAPS][GAP_FILL_MOST_GAP_BYTES];
    for (uint32_t from = address; from < end;) {
        const uint32_t base = from & ~0xFFFFu;
        const uint32_t to = static_cast<uint32_t>(std::min<uint64_t>(end, static_cast<uint64_t>(base) + FRAME_WINDOW_BYTES));
        uint8_t* window = cursor.At(from >> 16);
        // The gaps from the one after the row `from` lies in (or the gap it
        // lies in) to the last that starts in this window, each cut to it.
        const uint32_t firstGap = (from - address) / pitch;
        uint32_t lastGap = firstGap;
        // A window holds at most GAP_FILL_MOST_GAPS of them; the bound
        // only keeps the buffer's index in it.
        for (; lastGap < gaps && lastGap - firstGap < GAP_FILL_MOST_GAPS; ++lastGap) {
            const uint32_t start = address + lastGap * pitch + rowBytes;
            if (start >= to) break;
            const uint32_t lo = std::max(start, from), hi = std::min(start + gapBytes, to);
            if (lo < hi) CopyFewBytes(saved[lastGap - firstGap], window + (lo - base), hi - lo);
        }
        // A 3-byte pixel may straddle the window's start: its bytes here
        // first, so the block begins on a pixel.
        const uint32_t phase = (from - address) % pattern.period;
        const uint32_t head = std::min((pattern.period - phase) % pattern.period, to - from);
        for (uint32_t i = 0; i < head; ++i) window[from - base + i] = pattern.block[phase + i];
        FrameFillBlock(window + (from - base) + head, to - from - head, pattern);
        for (uint32_t gap = firstGap; gap < lastGap; ++gap) {
            const uint32_t start = address + gap * pitch + rowBytes;
            const uint32_t lo = std::max(start, from), hi = std::min(start + gapBytes, to);
            if (lo < hi) CopyFewBytes(window + (lo - base), saved[gap - firstGap], hi - lo);
        }
        from = to;
    }
    return true;
}
