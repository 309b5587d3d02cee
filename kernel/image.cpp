// Image capture and display, rows, row converters and the cross-fade.
//
// An image's documented size is ImageSize of its header: 4 bytes, then
// height rows of width x BytesPerPixel bytes. Every buffer offset below is
// bounded by it (or by the row buffer's (|x2 - x1| + 1) x BytesPerPixel).
#include <bit>
#include <cstring>
#include <utility>

#include "guest/layout.h"
#include "kernel/frame.h"
#include "kernel/frame_blocks.h"
#include "kernel/kernel.h"

namespace {

constexpr uint32_t IMAGE_ROW_LIMIT = 0xFFFF;

struct ImageShape {
    int32_t width;
    int32_t height;
    uint32_t rowBytes;
};

// Whether an image of this size has an ImageSize that equals its real size,
// whichever dimension the caller passed first: otherwise its buffer may be
// smaller than its rows, and nothing is captured or drawn.
bool ImageShapeFits(int32_t width, int32_t height, uint32_t bytes) {
    return width > 0 && height > 0 && static_cast<uint32_t>(width) * bytes <= IMAGE_ROW_LIMIT &&
           static_cast<uint32_t>(height) * bytes <= IMAGE_ROW_LIMIT;
}

uint32_t ImageBytes(const ImageShape& shape) {
    return IMAGE_HEADER_BYTES + shape.rowBytes * static_cast<uint32_t>(shape.height);
}

bool ReadImageShape(const uint8_t* buffer, uint32_t bytes, ImageShape& shape) {
    shape.width = ReadLe16(buffer, 0) + 1;
    shape.height = ReadLe16(buffer, 2) + 1;
    shape.rowBytes = static_cast<uint32_t>(shape.width) * bytes;
    return ImageShapeFits(shape.width, shape.height, bytes);
}

// How source pixels go onto the screen, decided once per operation by the
// PutImage / PutRow rules: the key test on the source pixel, then the row's
// write rule. lowThreeBytes: 24/32-bit source pixels count as their low
// three bytes (and 32-bit pixels are stored with the fourth byte 0).
struct PixelSource {
    FrameLayout layout;
    WriteRule rule;
    int32_t key;
    uint32_t mask;
    bool block;  // no key, no translucency: rows are copied as blocks
};

PixelSource PreparePixelSource(const FrameLayout& layout, WriteRow row, bool lowThreeBytes) {
    PixelSource source;
    source.layout = layout;
    source.rule = FrameRuleFor(layout.bits, row);
    source.key = GraphicsState.TransparentColour;
    source.mask = lowThreeBytes && layout.bytes >= 3 ? 0xFFFFFFu : 0xFFFFFFFFu;
    // A key above every value a pixel can hold (the 15/16-bit "none", 0x1FFFFF)
    // skips nothing, so it must not cost the block copy either.
    const uint32_t largestPixel = layout.bytes >= 4 ? source.mask : ((1u << (8 * layout.bytes)) - 1) & source.mask;
    if (source.key >= 0 && static_cast<uint32_t>(source.key) > largestPixel) source.key = -1;
    source.block = source.rule == WriteRule::Store && source.key < 0 && !(lowThreeBytes && layout.bits == 32);
    return source;
}

void PutPixelsFrom(const PixelSource& how, FrameCursor& cursor, uint32_t address, int32_t count,
                   const uint8_t* source) {
    if (how.block) {
        FrameCopyIn(cursor, address, how.layout.bytes, count, source);
        return;
    }
    FrameDispatch(how.layout.bits, [&](auto format) {
        constexpr int bits = decltype(format)::bits;
        constexpr uint32_t bytes = PixelBits<bits>::bytes;
        FrameWriteRun<bits>(cursor, address, count, how.rule, [&](int32_t index, uint32_t& value) {
            value = FrameLoadPixel<bits>(source + static_cast<uint32_t>(index) * bytes) & how.mask;
            return how.key < 0 || static_cast<uint32_t>(how.key) != value;
        });
    });
}

// ---- Row converters, one inner routine per format --------------------------------------

template <int Bits>
uint32_t RgbPixel(uint32_t red, uint32_t green, uint32_t blue) {
    if constexpr (Bits == 15) return (red / 8) * 1024 + (green / 8) * 32 + blue / 8;
    if constexpr (Bits == 16) return (red / 8) * 2048 + (green / 4) * 32 + blue / 8;
    return blue | (green << 8) | (red << 16);  // 24 and 32 bits; the fourth byte 0
}

template <int Bits>
void ConvertRgbPixels(uint8_t* destination, const uint8_t* source, int32_t count) {
    for (int32_t i = 0; i < count; ++i, source += 3, destination += PixelBits<Bits>::bytes)
        FrameStorePixel<Bits>(destination, RgbPixel<Bits>(source[2], source[1], source[0]));
}

// The table's entries are already pixels: every format takes as many of an
// entry's bytes as its pixels have, 8 bits the first one.
template <int Bits>
void ConvertIndexedPixels(const uint8_t* table, uint8_t* destination, const uint8_t* source, int32_t count) {
    constexpr uint32_t bytes = PixelBits<Bits>::bytes;
    for (int32_t i = 0; i < count; ++i, destination += bytes) std::memcpy(destination, table + 4u * source[i], bytes);
}

// Two pixels per source byte, the high half first. 8 bits write the index
// itself; the others the entry's first bytes, 24 bits (left open) its first
// three like the 8-bit-index converter.
template <int Bits>
void ConvertNibblePixels(const uint8_t* table, uint8_t* destination, const uint8_t* source, int32_t count) {
    constexpr uint32_t bytes = PixelBits<Bits>::bytes;
    const int32_t pairs = count / 2;
    for (int32_t i = 0; i < pairs; ++i) {
        for (const uint8_t index : {static_cast<uint8_t>(source[i] >> 4), static_cast<uint8_t>(source[i] & 0x0F)}) {
            if constexpr (Bits == 8)
                *destination = index;
            else
                std::memcpy(destination, table + 4u * index, bytes);
            destination += bytes;
        }
    }
}

// ---- Rows read as blue, green, red --------------------------------------------------------
// One routine per format: 5-bit components become value x 8 and the 6-bit
// green of 16-bit modes value x 4, the low bits staying zero; a 32-bit
// pixel's fourth byte is dropped. Each reads exactly its pixels' bytes, so
// it may read them where they lie in the window, and writes exactly 3 bytes
// a pixel.

#if defined(__x86_64__) && defined(__GNUC__)
// Wider steps on processors with byte shuffles across a whole vector, the
// narrower loops taking the pixels from i on and returning where they
// stopped. Except in the 64-pixel step, whose stores are whole, a vector's
// store reaches past its pixels' bytes (the dropped fourth bytes' room), so
// those loops stop while a vector's worth of pixels is still left: nothing
// is written past the row's pixels.

using Bytes64 = uint8_t __attribute__((vector_size(64)));

// Output byte j of a group of 64 pixels closed up to 192 bytes is colour
// byte j % 3 of pixel j / 3. The 64 output bytes from `first` on (0, 64 or
// 128) lie in the two 64-byte input vectors from the input's byte `first`
// on; ClosedByte is output byte first + j as an index into those two.
constexpr int ClosedByte(int first, int j) { return 4 * ((first + j) / 3) + (first + j) % 3 - first; }

template <int First, size_t... J>
__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline Bytes64 CloseUp(
    Bytes64 low, Bytes64 high, std::index_sequence<J...>) {
    return __builtin_shufflevector(low, high, ClosedByte(First, static_cast<int>(J))...);
}

// The first `whole` pixels (a multiple of 64), 64 a step from the last group
// back to the first: their 192 colour bytes as three whole vectors, each
// shuffled from the two input vectors its bytes lie in. Rows are read from
// the bottom up (a bitmap file's order), so going back through each row
// makes one stream down through video memory, which the prefetcher follows.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void RgbFrom32By64FromEnd(uint8_t* out, const uint8_t* in,
                                                                                int32_t whole) {
    constexpr auto J = std::make_index_sequence<64>{};
    for (int32_t i = whole - 64; i >= 0; i -= 64) {
        Bytes64 a, b, c, d;
        std::memcpy(&a, in + 4 * i, 64);
        std::memcpy(&b, in + 4 * i + 64, 64);
        std::memcpy(&c, in + 4 * i + 128, 64);
        std::memcpy(&d, in + 4 * i + 192, 64);
        const Bytes64 first = CloseUp<0>(a, b, J), second = CloseUp<64>(b, c, J), third = CloseUp<128>(c, d, J);
        std::memcpy(out + 3 * i, &first, 64);
        std::memcpy(out + 3 * i + 64, &second, 64);
        std::memcpy(out + 3 * i + 128, &third, 64);
    }
}

// Sixteen 32-bit pixels as their 48 colour bytes, the 16 dropped bytes past them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline Bytes64 CloseUpSixteen(
    Bytes64 sixteen) {
    return __builtin_shufflevector(sixteen, sixteen, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22,
                                   24, 25, 26, 28, 29, 30, 32, 33, 34, 36, 37, 38, 40, 41, 42, 44, 45, 46, 48, 49, 50,
                                   52, 53, 54, 56, 57, 58, 60, 61, 62, 3, 7, 11, 15, 19, 23, 27, 31, 35, 39, 43, 47,
                                   51, 55, 59, 63);
}

// Sixteen pixels a step, their 48 colour bytes in one shuffle and 16 past them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int32_t RgbFrom32By16(uint8_t* out, const uint8_t* in,
                                                                            int32_t count, int32_t i) {
    for (; i + 22 <= count; i += 16) {
        Bytes64 sixteen;
        std::memcpy(&sixteen, in + 4 * i, sizeof sixteen);
        const Bytes64 closed = CloseUpSixteen(sixteen);
        std::memcpy(out + 3 * i, &closed, sizeof closed);
    }
    return i;
}

// Sixteen 15- or 16-bit pixels a step from the row's start, each widened
// to a 32-bit pixel of its colour bytes, then closed up as those are.
template <int Bits>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int32_t RgbFromWordsBy16(uint8_t* out, const uint8_t* in,
                                                                                int32_t count) {
    using Words = uint16_t __attribute__((vector_size(32)));
    using Pixels = uint32_t __attribute__((vector_size(64)));
    int32_t i = 0;
    for (; i + 22 <= count; i += 16) {
        Words words;
        std::memcpy(&words, in + 2 * i, sizeof words);
        const Pixels p = __builtin_convertvector(words, Pixels);
        // Each component shifted from its field to its byte, times 8 (times 4 for the 6-bit green).
        Pixels colours = (p & 0x1F) << 3;
        if constexpr (Bits == 15)
            colours |= (p & 0x3E0) << 6 | (p & 0x7C00) << 9;
        else
            colours |= (p & 0x7E0) << 5 | (p & 0xF800) << 8;
        Bytes64 sixteen;
        std::memcpy(&sixteen, &colours, sizeof sixteen);
        const Bytes64 closed = CloseUpSixteen(sixteen);
        std::memcpy(out + 3 * i, &closed, sizeof closed);
    }
    return i;
}

// Eight pixels a step: each 16-byte half puts its four pixels' 12 colour
// bytes first, then the halves' colour words are joined, 8 bytes past them.
__attribute__((target("avx2"))) int32_t RgbFrom32By8(uint8_t* out, const uint8_t* in, int32_t count, int32_t i) {
    using Bytes = uint8_t __attribute__((vector_size(32)));
    using Words = uint32_t __attribute__((vector_size(32)));
    for (; i + 11 <= count; i += 8) {
        Bytes eight;
        std::memcpy(&eight, in + 4 * i, sizeof eight);
        const Bytes halves = __builtin_shufflevector(eight, eight, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15,
                                                     16, 17, 18, 20, 21, 22, 24, 25, 26, 28, 29, 30, 19, 23, 27, 31);
        Words words;
        std::memcpy(&words, &halves, sizeof words);
        const Words closed = __builtin_shufflevector(words, words, 0, 1, 2, 4, 5, 6, 3, 7);
        std::memcpy(out + 3 * i, &closed, sizeof closed);
    }
    return i;
}

const bool wideShuffles = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
const bool widestShuffles = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vbmi") &&
                            __builtin_cpu_supports("avx512bw");
#endif

// Where the processor has them, the wide shuffles take the row up to its
// last pixels, which go one by one.
template <int Bits>
void RgbFromPixels(uint8_t* out, const uint8_t* in, int32_t count) {
    static_assert(Bits == 15 || Bits == 16);
    int32_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (widestShuffles) i = RgbFromWordsBy16<Bits>(out, in, count);
#endif
    for (; i < count; ++i) {
        const uint32_t p = FrameLoadPixel<Bits>(in + 2 * i);
        uint8_t* colour = out + 3 * i;
        if constexpr (Bits == 15) {
            colour[0] = static_cast<uint8_t>((p & 0x1F) * 8);
            colour[1] = static_cast<uint8_t>((p & 0x3E0) / 4);
            colour[2] = static_cast<uint8_t>((p & 0x7C00) / 128);
        } else {
            colour[0] = static_cast<uint8_t>((p & 0x1F) * 8);
            colour[1] = static_cast<uint8_t>((p & 0x7E0) / 8);
            colour[2] = static_cast<uint8_t>((p & 0xF800) / 256);
        }
    }
}

template <>
void RgbFromPixels<24>(uint8_t* out, const uint8_t* in, int32_t count) {
    FrameCopyBytesFromEnd(out, in, static_cast<uint32_t>(count) * 3);
}

// Four pixels at a time, as two 8-byte words that each hold two pixels
// closed up to six bytes; the second word is stored six bytes on, over the
// first's two spare bytes. A store thus ends up to 2 bytes past its pixels,
// so the loop stops while more than a word's worth is left and the last
// pixels go byte by byte: nothing is written past the row's pixels. Where
// the processor has them, the wide shuffles take the row first: the pixels
// past the last whole 64 with each narrower step taking what the wider one
// left, then the groups of 64, whose stores reach none of those.
template <>
void RgbFromPixels<32>(uint8_t* out, const uint8_t* in, int32_t count) {
    [[maybe_unused]] int32_t whole = 0;  // used only by the wide shuffles
    int32_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (widestShuffles) {
        whole = count / 64 * 64;
        i = RgbFrom32By16(out, in, count, whole);
    }
    if (wideShuffles) i = RgbFrom32By8(out, in, count, i);
#endif
    if constexpr (std::endian::native == std::endian::little) {
        using Words = uint64_t __attribute__((vector_size(16)));
        constexpr Words LOW_PIXEL = {0xFFFFFFu, 0xFFFFFFu};
        constexpr Words HIGH_PIXEL = {0xFFFFFF000000u, 0xFFFFFF000000u};
        for (; i + 6 <= count; i += 4) {
            Words four;
            std::memcpy(&four, in + 4 * i, sizeof four);
            const Words closed = (four & LOW_PIXEL) | ((four >> 8) & HIGH_PIXEL);
            const uint64_t first = closed[0], second = closed[1];
            std::memcpy(out + 3 * i, &first, 8);
            std::memcpy(out + 3 * i + 6, &second, 8);
        }
    }
    for (; i < count; ++i) std::memcpy(out + 3 * i, in + 4 * i, 3);
#if defined(__x86_64__) && defined(__GNUC__)
    if (whole > 0) RgbFrom32By64FromEnd(out, in, whole);
#endif
}

}  // namespace

uint32_t ImageSize(int16_t a, int16_t b) {
    const uint16_t rowBytes = static_cast<uint16_t>(b * GraphicsState.BytesPerPixel);
    return static_cast<uint32_t>(static_cast<uint16_t>(a)) * rowBytes + IMAGE_HEADER_BYTES;
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer) {
    const FrameLayout layout = FrameCurrentLayout();
    const FrameRect asked = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (asked.right < 0 || asked.bottom < 0 || layout.bits == 0) return;
    const ImageShape shape = {asked.right - asked.left + 1, asked.bottom - asked.top + 1,
                              static_cast<uint32_t>(asked.right - asked.left + 1) * layout.bytes};
    if (!ImageShapeFits(shape.width, shape.height, layout.bytes)) return;
    // The header gives the size asked for, before any clipping.
    WriteLe16(buffer, 0, static_cast<uint16_t>(asked.right - asked.left));
    WriteLe16(buffer, 2, static_cast<uint16_t>(asked.bottom - asked.top));
    // Against the screen, not the clip rectangle: the pointer saves what is
    // under it wherever the application has clipped to.
    FrameClip clip;
    if (!FrameClipRect(asked, FrameScreenArea(), clip)) return;
    FrameCursor cursor;
    uint8_t* row = buffer + IMAGE_HEADER_BYTES + static_cast<uint32_t>(clip.skipRows) * shape.rowBytes +
                   static_cast<uint32_t>(clip.skipColumns) * layout.bytes;
    for (int32_t y = clip.rect.top; y <= clip.rect.bottom; ++y, row += shape.rowBytes) {
        const uint32_t address = FrameAddress(layout, static_cast<int16_t>(clip.rect.left), static_cast<int16_t>(y));
        FrameCopyOut(cursor, address, layout.bytes, clip.Width(), row);
    }
}

void PutImage(int16_t x, int16_t y, const uint8_t* buffer) {
    const FrameLayout layout = FrameCurrentLayout();
    ImageShape shape;
    if (layout.bits == 0 || !ReadImageShape(buffer, layout.bytes, shape)) return;
    FrameClip clip;
    if (!FrameClipRect({x, y, x + shape.width - 1, y + shape.height - 1}, FrameClipArea(), clip)) return;
    FrameCursor cursor;
    const PixelSource how = PreparePixelSource(layout, WriteRow::Image, false);
    const uint8_t* source = buffer + IMAGE_HEADER_BYTES + static_cast<uint32_t>(clip.skipRows) * shape.rowBytes +
                            static_cast<uint32_t>(clip.skipColumns) * layout.bytes;
    const int32_t count = clip.Width();
    const uint32_t countBytes = static_cast<uint32_t>(count) * layout.bytes;
    for (int32_t row = clip.rect.top; row <= clip.rect.bottom; ++row, source += shape.rowBytes) {
        const uint32_t address = FrameAddress(layout, static_cast<int16_t>(clip.rect.left), static_cast<int16_t>(row));
        uint8_t* window = how.block ? FrameWholeRow(cursor, address, countBytes) : nullptr;
        if (window != nullptr) {
            FrameCopyBytes(window, source, countBytes);
            continue;
        }
        PutPixelsFrom(how, cursor, address, count, source);
    }
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::vector<uint8_t>& buffer) {
    const FrameLayout layout = FrameCurrentLayout();
    const int32_t width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
    if (!ImageShapeFits(width, height, layout.bytes)) return;
    if (buffer.size() < ImageBytes({width, height, static_cast<uint32_t>(width) * layout.bytes})) return;
    GetImage(x1, y1, x2, y2, buffer.data());
}

void PutImage(int16_t x, int16_t y, const std::vector<uint8_t>& buffer) {
    const FrameLayout layout = FrameCurrentLayout();
    ImageShape shape;
    if (buffer.size() < IMAGE_HEADER_BYTES || !ReadImageShape(buffer.data(), layout.bytes, shape)) return;
    if (buffer.size() < ImageBytes(shape)) return;
    PutImage(x, y, buffer.data());
}

void GetRow(int16_t y, int16_t x1, int16_t x2, uint8_t* destination) {
    const FrameLayout layout = FrameCurrentLayout();
    FrameClip clip;
    if (layout.bits == 0 || !FrameClipRow(y, x1, x2, FrameScreenArea(), clip)) return;
    FrameCursor cursor;
    FrameCopyOut<FrameCopyBytesFromEnd>(cursor, FrameAddress(layout, static_cast<int16_t>(clip.rect.left), y),
                                        layout.bytes, clip.Width(),
                                        destination + static_cast<uint32_t>(clip.skipColumns) * layout.bytes);
}

void GetRowRgb(int16_t y, int16_t x1, int16_t x2, uint8_t* destination) {
    const FrameLayout layout = FrameCurrentLayout();
    FrameClip clip;
    if (layout.bits <= 8 || !FrameClipRow(y, x1, x2, FrameScreenArea(), clip)) return;
    uint8_t* out = destination + static_cast<uint32_t>(clip.skipColumns) * 3;
    FrameDispatch(layout.bits, [&](auto format) {
        constexpr int bits = decltype(format)::bits;
        if constexpr (bits > 8) {
            FrameCursor cursor;
            FrameWalk(
                cursor, FrameAddress(layout, static_cast<int16_t>(clip.rect.left), y), layout.bytes, clip.Width(),
                [&](const uint8_t* p, int32_t first, int32_t n) { RgbFromPixels<bits>(out + 3 * first, p, n); },
                [&](uint32_t bank, uint32_t offset, int32_t index) {
                    uint8_t pixel[4];
                    FrameSplitLoad(cursor, bank, offset, pixel, layout.bytes);
                    RgbFromPixels<bits>(out + 3 * index, pixel, 1);
                });
        }
    });
}

void PutRow(int16_t y, int16_t x1, int16_t x2, const uint8_t* source) {
    const FrameLayout layout = FrameCurrentLayout();
    FrameClip clip;
    if (layout.bits == 0 || !FrameClipRow(y, x1, x2, FrameClipArea(), clip)) return;
    FrameCursor cursor;
    PutPixelsFrom(PreparePixelSource(layout, WriteRow::Row, true), cursor,
                  FrameAddress(layout, static_cast<int16_t>(clip.rect.left), y), clip.Width(),
                  source + static_cast<uint32_t>(clip.skipColumns) * layout.bytes);
}

void ConvertRgbRow(uint8_t* destination, const uint8_t* source, int16_t count) {
    FrameDispatch(FrameCurrentLayout().bits, [&](auto format) {
        // A palette mode has no colour to map true colour onto: the kernel
        // does not own the colour table, so nothing is written.
        if constexpr (decltype(format)::bits != 8) ConvertRgbPixels<decltype(format)::bits>(destination, source, count);
    });
}

void ConvertIndexedRow(const uint8_t* table, uint8_t* destination, const uint8_t* source, int16_t count) {
    FrameDispatch(FrameCurrentLayout().bits, [&](auto format) {
        ConvertIndexedPixels<decltype(format)::bits>(table, destination, source, count);
    });
}

void ConvertNibbleRow(const uint8_t* table, uint8_t* destination, const uint8_t* source, int16_t count) {
    FrameDispatch(FrameCurrentLayout().bits, [&](auto format) {
        ConvertNibblePixels<decltype(format)::bits>(table, destination, source, count);
    });
}

void BlendImages(int16_t level, uint8_t* imageA, const uint8_t* imageB) {
    const FrameLayout layout = FrameCurrentLayout();
    ImageShape shape;
    if (layout.bits == 0 || !ReadImageShape(imageA, layout.bytes, shape)) return;
    const int32_t weight = std::clamp<int32_t>(level, 0, 256);
    // n is a 16-bit product of A's header, as the fade has always counted,
    // and both images are walked for it: B's own header is not read, B is
    // an image of A's size. The test and the blend look at no byte past the
    // end of A's pixels, in A or in B.
    const uint32_t n = static_cast<uint16_t>(shape.width * shape.height);
    const uint32_t end = shape.rowBytes * static_cast<uint32_t>(shape.height);
    uint8_t* a = imageA + IMAGE_HEADER_BYTES;
    const uint8_t* b = imageB + IMAGE_HEADER_BYTES;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t start = i * layout.bytes;
        bool blank = true;
        for (uint32_t k = start; k < start + 4 && k < end; ++k) blank = blank && a[k] == 0;
        if (blank) continue;
        for (uint32_t k = start; k < start + 3 && k < end; ++k)
            a[k] = static_cast<uint8_t>(FrameBlendComponent(b[k], a[k], weight));
    }
}
