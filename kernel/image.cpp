// Image capture and display, rows, row converters and the cross-fade.
//
// An image's documented size is ImageSize of its header: 4 bytes, then
// height rows of width x BytesPerPixel bytes. Every buffer offset below is
// bounded by it (or by the row buffer's (|x2 - x1| + 1) x BytesPerPixel).
#include <cstring>

#include "guest/layout.h"
#include "kernel/frame.h"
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
    if (layout.bits == 0 || !FrameClipRect({std::min(x1, x2), y, std::max(x1, x2), y}, FrameScreenArea(), clip))
        return;
    FrameCursor cursor;
    FrameCopyOut<FrameCopyBytesFromEnd>(cursor, FrameAddress(layout, static_cast<int16_t>(clip.rect.left), y),
                                        layout.bytes, clip.Width(),
                                        destination + static_cast<uint32_t>(clip.skipColumns) * layout.bytes);
}

void PutRow(int16_t y, int16_t x1, int16_t x2, const uint8_t* source) {
    const FrameLayout layout = FrameCurrentLayout();
    FrameClip clip;
    if (layout.bits == 0 || !FrameClipRect({std::min(x1, x2), y, std::max(x1, x2), y}, FrameClipArea(), clip))
        return;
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
