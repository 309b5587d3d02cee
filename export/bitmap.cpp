// The BMP screenshot writer.
#include "export/export.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "guest/layout.h"
#include "kernel/kernel.h"
#include "platform/platform.h"
#include "svga/svga.h"

namespace {

// ---- Constants ---------------------------------------------------------------------

constexpr uint16_t BMP_SIGNATURE = 0x4D42;  // "BM"
constexpr uint32_t BMP_MAX_SCREEN_BYTES_PER_PIXEL = 4;
// The factor in the precision the palette rule names: 4.05f is a little
// above 4.05, so 10, 30 and 50 give 41, 122 and 203 rather than rounding down.
constexpr float BMP_DAC_FACTOR = 4.05f;

// Header fields, offsets from the start of the file.
constexpr uint32_t BMP_SIGNATURE_AT = 0;
constexpr uint32_t BMP_FILE_SIZE_AT = 2;
constexpr uint32_t BMP_DATA_OFFSET_AT = 10;
constexpr uint32_t BMP_INFO_SIZE_AT = 14;
constexpr uint32_t BMP_WIDTH_AT = 18;
constexpr uint32_t BMP_HEIGHT_AT = 22;
constexpr uint32_t BMP_PLANES_AT = 26;
constexpr uint32_t BMP_BITS_AT = 28;
constexpr uint32_t BMP_IMAGE_SIZE_AT = 34;
// Reserved words, compression, resolutions and colour counts stay 0.

// ---- Helpers ---------------------------------------------------------------------------

// The file name by the naming rule: a name without a dot gets ".bmp" after
// its trailing spaces are gone.
void BitmapApplyName(std::string& name) {
    if (name.find('.') != std::string::npos) return;
    size_t end = name.find_last_not_of(' ');
    name.erase(end == std::string::npos ? 0 : end + 1);
    name += ".bmp";
}

void BitmapFillHeader(uint8_t* header, int32_t width, int32_t height, bool indexed, uint32_t rowBytes) {
    const uint32_t dataOffset = BMP_HEADER_BYTES + (indexed ? BMP_PALETTE_BYTES : 0);
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    WriteLe16(header, BMP_SIGNATURE_AT, BMP_SIGNATURE);
    WriteLe32(header, BMP_FILE_SIZE_AT, dataOffset + imageBytes);
    WriteLe32(header, BMP_DATA_OFFSET_AT, dataOffset);
    WriteLe32(header, BMP_INFO_SIZE_AT, BMP_INFO_HEADER_BYTES);
    WriteLe32(header, BMP_WIDTH_AT, static_cast<uint32_t>(width));
    WriteLe32(header, BMP_HEIGHT_AT, static_cast<uint32_t>(height));
    WriteLe16(header, BMP_PLANES_AT, 1);
    WriteLe16(header, BMP_BITS_AT, indexed ? 8 : 24);
    WriteLe32(header, BMP_IMAGE_SIZE_AT, imageBytes);
}

// 256 entries of blue, green, red, 0 from the colour table.
void BitmapReadPalette(uint8_t* palette) {
    for (int index = 0; index < 256; ++index) {
        PortOut(PORT_DAC_READ_INDEX, static_cast<uint8_t>(index));
        uint8_t red = PortIn(PORT_DAC_DATA);
        uint8_t green = PortIn(PORT_DAC_DATA);
        uint8_t blue = PortIn(PORT_DAC_DATA);
        palette[4 * index + 0] = BitmapDacComponent(blue);
        palette[4 * index + 1] = BitmapDacComponent(green);
        palette[4 * index + 2] = BitmapDacComponent(red);
        palette[4 * index + 3] = 0;
    }
}

// ---- Pixel conversion into blue, green, red ------------------------------------------
// One routine per screen format; 5-bit components become value x 8, the
// 6-bit green of 16-bit modes value x 4, the low bits staying zero.

void BitmapRow15(uint8_t* out, const uint8_t* in, int32_t count) {
    for (int32_t i = 0; i < count; ++i, in += 2, out += 3) {
        const uint16_t p = LoadLe<uint16_t>(in);
        out[0] = static_cast<uint8_t>((p & 0x1F) * 8);
        out[1] = static_cast<uint8_t>((p & 0x3E0) / 4);
        out[2] = static_cast<uint8_t>((p & 0x7C00) / 128);
    }
}

void BitmapRow16(uint8_t* out, const uint8_t* in, int32_t count) {
    for (int32_t i = 0; i < count; ++i, in += 2, out += 3) {
        const uint16_t p = LoadLe<uint16_t>(in);
        out[0] = static_cast<uint8_t>((p & 0x1F) * 8);
        out[1] = static_cast<uint8_t>((p & 0x7E0) / 8);
        out[2] = static_cast<uint8_t>((p & 0xF800) / 256);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Wider steps on processors with byte shuffles across a whole vector, each
// loop taking the pixels from i on and returning where it stopped. Except
// in the 64-pixel step, whose stores are whole, a vector's store reaches
// past its pixels' bytes (the dropped fourth bytes' room), so those loops
// stop while a vector's worth of pixels is still left: nothing is written
// past the row's pixels.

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

// Sixty-four pixels a step: their 192 colour bytes as three whole vectors,
// each shuffled from the two input vectors its bytes lie in; then sixteen
// pixels a step, their 48 colour bytes in one shuffle and 16 past them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int32_t BitmapRow32Widest(uint8_t* out, const uint8_t* in,
                                                                                 int32_t count, int32_t i) {
    constexpr auto J = std::make_index_sequence<64>{};
    for (; i + 64 <= count; i += 64) {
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
    for (; i + 22 <= count; i += 16) {
        Bytes64 sixteen;
        std::memcpy(&sixteen, in + 4 * i, sizeof sixteen);
        const Bytes64 closed = __builtin_shufflevector(
            sixteen, sixteen, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25, 26, 28, 29, 30,
            32, 33, 34, 36, 37, 38, 40, 41, 42, 44, 45, 46, 48, 49, 50, 52, 53, 54, 56, 57, 58, 60, 61, 62, 3, 7, 11, 15,
            19, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59, 63);
        std::memcpy(out + 3 * i, &closed, sizeof closed);
    }
    return i;
}

// Eight pixels a step: each 16-byte half puts its four pixels' 12 colour
// bytes first, then the halves' colour words are joined, 8 bytes past them.
__attribute__((target("avx2"))) int32_t BitmapRow32Wide(uint8_t* out, const uint8_t* in, int32_t count, int32_t i) {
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
const bool widestShuffles = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
#endif

// The fourth byte of a 32-bit pixel is dropped. Four pixels at a time, as
// two 8-byte words that each hold two pixels closed up to six bytes; the
// second word is stored six bytes on, over the first's two spare bytes. A
// store thus ends up to 2 bytes past its pixels, so the loop stops while
// more than a word's worth is left and the last pixels go byte by byte:
// nothing is written past the row's pixels. Where the processor has them,
// the wide shuffles take the row first, each narrower step what the wider
// one left, and these steps only its last pixels.
void BitmapRow32(uint8_t* out, const uint8_t* in, int32_t count) {
    int32_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (widestShuffles) i = BitmapRow32Widest(out, in, count, i);
    if (wideShuffles) i = BitmapRow32Wide(out, in, count, i);
    in += 4 * i;
    out += 3 * i;
#endif
    if constexpr (std::endian::native == std::endian::little) {
        using Words = uint64_t __attribute__((vector_size(16)));
        constexpr Words LOW_PIXEL = {0xFFFFFFu, 0xFFFFFFu};
        constexpr Words HIGH_PIXEL = {0xFFFFFF000000u, 0xFFFFFF000000u};
        for (; i + 6 <= count; i += 4, in += 16, out += 12) {
            Words four;
            std::memcpy(&four, in, sizeof four);
            const Words closed = (four & LOW_PIXEL) | ((four >> 8) & HIGH_PIXEL);
            const uint64_t first = closed[0], second = closed[1];
            std::memcpy(out, &first, 8);
            std::memcpy(out + 6, &second, 8);
        }
    }
    for (; i < count; ++i, in += 4, out += 3) std::memcpy(out, in, 3);
}

}  // namespace

// ---- Operations --------------------------------------------------------------------------

uint32_t BitmapRowBytes(int32_t width, int32_t bytesPerPixel) {
    return (static_cast<uint32_t>(width) * static_cast<uint32_t>(bytesPerPixel) + 3) & ~3u;
}

uint8_t BitmapDacComponent(uint8_t v) {
    // v x 4.05f is exact in double precision, so "halves up" sees the true product.
    return static_cast<uint8_t>(std::floor(static_cast<double>(v) * static_cast<double>(BMP_DAC_FACTOR) + 0.5));
}

int16_t SaveScreenBitmap(std::string& name) {
    if (name.empty()) return -1;
    BitmapApplyName(name);
    // No file can have a zero byte in its name: opening the name would write
    // the bitmap under the part before it.
    if (name.find('\0') != std::string::npos) {
        errno = EINVAL;
        return 0;
    }

    const PixelFormatCode format = GetPixelFormatCode();
    const bool indexed = format == PIXEL_FORMAT_8;
    // A screen without a mode (size 0) gives a bitmap with no rows; no
    // position past 32,767 can be read through the kernel's 16-bit x.
    const int32_t width = std::max<int32_t>(GetScreenWidth(), 0);
    const int32_t height = std::max<int32_t>(GetScreenHeight(), 0);
    const uint32_t rowBytes = BitmapRowBytes(width, indexed ? 1 : 3);

    // Written over in place, never emptied first: an existing file keeps its
    // name, owner and permissions, and is cut to length at the end.
    uint16_t file = 0;
    uint16_t failure = DosCreateFile(name.c_str(), file);
    if (failure != 0) {
        errno = failure;
        return 0;
    }

    // The first failure is the one the caller is told.
    std::vector<uint8_t> head(BMP_HEADER_BYTES + (indexed ? BMP_PALETTE_BYTES : 0), 0);
    BitmapFillHeader(head.data(), width, height, indexed, rowBytes);
    if (indexed) BitmapReadPalette(head.data() + BMP_HEADER_BYTES);
    failure = DosWriteFile(file, head.data(), static_cast<uint32_t>(head.size()));

    // The screen row is read into a buffer wide enough for any pixel size, so
    // the kernel's bytes per pixel can never overrun it; the file row is
    // zeroed once, and its padding bytes are never written again.
    std::vector<uint8_t> screenRow(static_cast<size_t>(width) * BMP_MAX_SCREEN_BYTES_PER_PIXEL, 0);
    std::vector<uint8_t> fileRow(rowBytes, 0);
    for (int32_t y = height - 1; failure == 0 && width > 0 && y >= 0; --y) {
        const uint8_t* rowIn = screenRow.data();
        GetRow(static_cast<int16_t>(y), 0, static_cast<int16_t>(width - 1), screenRow.data());
        switch (format) {
            case PIXEL_FORMAT_8: std::copy_n(rowIn, static_cast<size_t>(width), fileRow.data()); break;
            case PIXEL_FORMAT_15: BitmapRow15(fileRow.data(), rowIn, width); break;
            case PIXEL_FORMAT_16: BitmapRow16(fileRow.data(), rowIn, width); break;
            case PIXEL_FORMAT_24: std::copy_n(rowIn, static_cast<size_t>(width) * 3, fileRow.data()); break;
            default: BitmapRow32(fileRow.data(), rowIn, width); break;
        }
        failure = DosWriteFile(file, fileRow.data(), rowBytes);
    }

    if (failure == 0) failure = DosSetEndOfFile(file);
    const uint16_t closed = DosCloseFile(file);
    if (failure == 0) failure = closed;
    errno = failure;
    return failure == 0 ? -1 : 0;
}
