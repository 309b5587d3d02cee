// The hosts' read-back of the screen: the displayed page converted to
// 0x00RRGGBB pixels, whole or as far as it changed since the last update.
// One converter per pixel format, widened to many pixels a step where the
// processor has the vectors for it. The adapter's side (the page it shows,
// which of video memory the window has shown) comes through video.h.
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "platform/video.h"
#include "platform/devices.h"
#include "platform/machine.h"
#include "platform/platform.h"

namespace {

// One converter per pixel format, from the pixel's bytes to 0x00RRGGBB;
// narrow components widened by repeating their top bits, as the adapter's
// digital-to-analogue stage does.
struct Pixel8 {
    const uint32_t* palette;
    const uint8_t (*planes)[256];  // the palette's blue, green and red bytes, each a table of its own
    uint32_t operator()(const uint8_t* src, size_t i) const { return palette[src[i]]; }
};

struct Pixel15 {
    uint32_t operator()(const uint8_t* src, size_t i) const {
        uint32_t p = src[2 * i] | (src[2 * i + 1] << 8);
        uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
    }
};

struct Pixel16 {
    uint32_t operator()(const uint8_t* src, size_t i) const {
        uint32_t p = src[2 * i] | (src[2 * i + 1] << 8);
        uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
};

struct Pixel24 {
    uint32_t operator()(const uint8_t* src, size_t i) const {
        return src[3 * i] | (src[3 * i + 1] << 8) | (static_cast<uint32_t>(src[3 * i + 2]) << 16);
    }
};

struct Pixel32 {
    uint32_t operator()(const uint8_t* src, size_t i) const {
        uint32_t p;
        std::memcpy(&p, src + 4 * i, 4);
        return p & 0x00FFFFFFu;
    }
};

// The columns [first, last) of a row that a conversion changed; first == last: none.
struct ColumnSpan {
    size_t first, last;
};

void Widen(ColumnSpan& span, size_t first, size_t last) {
    if (span.first == span.last) {
        span = {first, last};
        return;
    }
    if (first < span.first) span.first = first;
    if (last > span.last) span.last = last;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The 32-bit comparing conversion eight pixels a step, on processors with
// 32-byte vectors; the changed pixels [first, last) widened as found.
__attribute__((target("avx2"))) size_t UpdateRow32Wide(const uint8_t* src, uint32_t* dst, size_t count,
                                                        size_t& first, size_t& last) {
    const __m256i mask = _mm256_set1_epi32(0x00FFFFFF);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i pixels = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i)), mask);
        __m256i* out = reinterpret_cast<__m256i*>(dst + i);
        uint32_t differ = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(pixels, _mm256_loadu_si256(out))));
        if (differ == 0) continue;
        if (first == count) first = i + static_cast<size_t>(__builtin_ctz(differ)) / 4;
        last = i + (31 - static_cast<size_t>(__builtin_clz(differ))) / 4 + 1;
        _mm256_storeu_si256(out, pixels);
    }
    return i;
}
const bool wideVectors = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

// The other formats many pixels a step, on processors with 64-byte vectors
// and byte shuffles: each step's pixels converted together, then compared
// and stored sixteen at a time as the 32-bit ones are. Each load takes
// exactly the step's bytes of the row.
const bool widestVectors = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512vbmi");

using Lanes = uint32_t __attribute__((vector_size(64)));

// Components widened to 8 bits by repeating their top bits, as the
// one-pixel converters widen them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline Lanes Widen5(Lanes c) { return c << 3 | c >> 2; }
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline Lanes Widen6(Lanes c) { return c << 2 | c >> 4; }

template <int GreenBits>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i SixteenWords(const uint8_t* src, size_t i) {
    using Words = uint16_t __attribute__((vector_size(32)));
    Words words;
    std::memcpy(&words, src + 2 * i, sizeof words);
    const Lanes p = __builtin_convertvector(words, Lanes);
    Lanes rgb = Widen5(p & 31);
    if constexpr (GreenBits == 5)
        rgb |= Widen5(p >> 10 & 31) << 16 | Widen5(p >> 5 & 31) << 8;
    else
        rgb |= Widen5(p >> 11) << 16 | Widen6(p >> 5 & 63) << 8;
    return reinterpret_cast<const __m512i&>(rgb);
}
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i Sixteen(Pixel15, const uint8_t* src, size_t i) {
    return SixteenWords<5>(src, i);
}
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i Sixteen(Pixel16, const uint8_t* src, size_t i) {
    return SixteenWords<6>(src, i);
}

// The 48 bytes of sixteen 3-byte pixels spread to four bytes each, the
// fourth zero.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i Sixteen(Pixel24, const uint8_t* src,
                                                                                size_t i) {
    const __m512i bytes = _mm512_maskz_loadu_epi8((1ull << 48) - 1, src + 3 * i);
    const __m512i spread = _mm512_set_epi8(0, 47, 46, 45, 0, 44, 43, 42, 0, 41, 40, 39, 0, 38, 37, 36, 0, 35, 34, 33, 0,
                                           32, 31, 30, 0, 29, 28, 27, 0, 26, 25, 24, 0, 23, 22, 21, 0, 20, 19, 18, 0,
                                           17, 16, 15, 0, 14, 13, 12, 0, 11, 10, 9, 0, 8, 7, 6, 0, 5, 4, 3, 0, 2, 1, 0);
    return _mm512_maskz_permutexvar_epi8(0x7777777777777777ull, spread, bytes);
}

// Sixteen converted pixels into dst from pixel i on. With compare, only
// when they differ from what dst holds, and [first, last) widens to the
// pixels that differ (first == count: none yet).
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline void StoreSixteen(uint32_t* dst, size_t i,
                                                                                __m512i pixels, bool compare,
                                                                                size_t count, size_t& first,
                                                                                size_t& last) {
    if (compare) {
        const unsigned differ = _mm512_cmpneq_epu32_mask(pixels, _mm512_loadu_si512(dst + i));
        if (differ == 0) return;
        if (first == count) first = i + static_cast<size_t>(__builtin_ctz(differ));
        last = i + (31 - static_cast<size_t>(__builtin_clz(differ))) + 1;
    }
    _mm512_storeu_si512(dst + i, pixels);
}

// From pixel 0 on, sixteen a step; returns where it stopped.
template <typename Pixel>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t ConvertRowWidest(const uint8_t* src, uint32_t* dst,
                                                                         size_t count, Pixel pixel, bool compare,
                                                                         size_t& first, size_t& last) {
    size_t i = 0;
    for (; i + 16 <= count; i += 16) StoreSixteen(dst, i, Sixteen(pixel, src, i), compare, count, first, last);
    return i;
}

// Where each sixteen pixels' colour bytes go in their words: byte 4j of
// word j from the blue of pixel j, byte 4j + 1 from its green (the second
// table of a two-table shuffle), byte 4j + 2 from its red. Each sixteen
// pixels on are 16 bytes on.
struct WordSpread {
    alignas(64) uint8_t blueGreen[64];
    alignas(64) uint8_t red[64];
};
constexpr WordSpread MakeWordSpread() {
    WordSpread spread{};
    for (int j = 0; j < 16; j++) {
        spread.blueGreen[4 * j] = static_cast<uint8_t>(j);
        spread.blueGreen[4 * j + 1] = static_cast<uint8_t>(64 + j);
        spread.red[4 * j + 2] = static_cast<uint8_t>(j);
    }
    return spread;
}
constexpr WordSpread WORD_SPREAD = MakeWordSpread();

// 8-bit rows 64 pixels a step: each colour byte of the 64 looked up in its
// own 256-byte plane of the palette (two two-table byte shuffles, the
// index's top bit choosing between them), then each sixteen pixels' blue
// and green bytes shuffled into their words, and the red ones after them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t ConvertIndexedRowWidest(const uint8_t* src,
                                                                                uint32_t* dst, size_t count,
                                                                                Pixel8 pixel, bool compare,
                                                                                size_t& first, size_t& last) {
    __m512i planes[3][4];
    for (int c = 0; c < 3; c++)
        for (int q = 0; q < 4; q++) planes[c][q] = _mm512_loadu_si512(pixel.planes[c] + 64 * q);
    const __m512i blueGreenFrom = _mm512_load_si512(WORD_SPREAD.blueGreen);
    const __m512i redFrom = _mm512_load_si512(WORD_SPREAD.red);
    constexpr __mmask64 BLUE_GREEN = 0x3333333333333333ull, RED = 0x4444444444444444ull;
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i indices = _mm512_loadu_si512(src + i);
        const __mmask64 upper = _mm512_movepi8_mask(indices);
        __m512i colour[3];
        for (int c = 0; c < 3; c++) {
            const __m512i low = _mm512_permutex2var_epi8(planes[c][0], indices, planes[c][1]);
            const __m512i high = _mm512_permutex2var_epi8(planes[c][2], indices, planes[c][3]);
            colour[c] = _mm512_mask_blend_epi8(upper, low, high);
        }
        for (int q = 0; q < 4; q++) {
            const __m512i on = _mm512_set1_epi8(static_cast<char>(16 * q));
            const __m512i words =
                _mm512_maskz_permutex2var_epi8(BLUE_GREEN, colour[0], _mm512_add_epi8(blueGreenFrom, on), colour[1]);
            StoreSixteen(dst, i + 16 * q,
                         _mm512_mask_permutexvar_epi8(words, RED, _mm512_add_epi8(redFrom, on), colour[2]), compare,
                         count, first, last);
        }
    }
    return i;
}
#endif

// Converts count pixels of a row into dst. With a span, only pixels that
// differ from what dst holds are written, found in the same pass, and the
// span grows to cover them.
template <typename Pixel>
void ConvertRow(const uint8_t* src, uint32_t* dst, size_t count, Pixel pixel, ColumnSpan* changed) {
    size_t i = 0;
    size_t first = count, last = 0;  // the pixels [first, last) differ
    if constexpr (std::is_same_v<Pixel, Pixel32>) {
#if defined(__SSE2__)
        // A masked copy four pixels a step: what a host converts up to 60
        // times a second has to stay close to memcpy.
#if defined(__x86_64__) && defined(__GNUC__)
        if (changed != nullptr && wideVectors) i = UpdateRow32Wide(src, dst, count, first, last);
#endif
        const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
        for (; i + 4 <= count; i += 4) {
            __m128i pixels = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i)), mask);
            __m128i* out = reinterpret_cast<__m128i*>(dst + i);
            if (changed != nullptr) {
                unsigned differ =
                    ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(pixels, _mm_loadu_si128(out)))) & 0xFFFF;
                if (differ == 0) continue;
                if (first == count) first = i + static_cast<size_t>(__builtin_ctz(differ)) / 4;
                last = i + (31 - static_cast<size_t>(__builtin_clz(differ))) / 4 + 1;
            }
            _mm_storeu_si128(out, pixels);
        }
#endif
    } else {
#if defined(__x86_64__) && defined(__GNUC__)
        if (widestVectors) {
            if constexpr (std::is_same_v<Pixel, Pixel8>)
                i = ConvertIndexedRowWidest(src, dst, count, pixel, changed != nullptr, first, last);
            else
                i = ConvertRowWidest(src, dst, count, pixel, changed != nullptr, first, last);
        }
#endif
    }
    for (; i < count; i++) {
        uint32_t value = pixel(src, i);
        if (changed != nullptr) {
            if (dst[i] == value) continue;
            if (first == count) first = i;
            last = i + 1;
        }
        dst[i] = value;
    }
    if (changed != nullptr && first < last) Widen(*changed, first, last);
}

uint32_t BytesPerPixel(uint8_t bits) { return bits == 32 ? 4 : bits == 24 ? 3 : bits >= 15 ? 2 : 1; }

// Byte offset of the displayed page's first pixel.
uint64_t ShownOffset(const VideoPage& page) {
    const MachineMode& mode = page.mode;
    uint64_t x = mode.bitsPerPixel == 4 ? page.startX / 8u : page.startX * BytesPerPixel(mode.bitsPerPixel);
    return static_cast<uint64_t>(page.startY) * mode.bytesPerScanLine + x;
}

// Whether the window has shown any of these bytes since the last update.
bool Windowed(const VideoPage& page, uint64_t offset, uint64_t bytes) {
    if (bytes == 0) return false;
    size_t first = static_cast<size_t>(offset / VIDEO_WINDOW_BYTES);
    size_t last = static_cast<size_t>((offset + bytes - 1) / VIDEO_WINDOW_BYTES);
    for (size_t block = first; block <= last && block < page.windowedBlockCount; block++) {
        if (page.windowedBlocks[block]) return true;
    }
    return false;
}

// Every row of the displayed page through the format's converter: each row
// as row(y, source or nullptr past video memory, shown pixels, converter).
// The text screen's characters are the host terminal's business, and 4-bit
// planar pages cannot be told apart through a single window: both convert
// as no pixels (black).
template <typename Row>
void ForEachShownRow(const VideoPage& page, Row&& row) {
    const MachineMode& mode = page.mode;
    uint32_t palette[256];
    uint8_t planes[3][256];
    auto rows = [&](auto pixel) {
        uint32_t bytesPerPixel = BytesPerPixel(mode.bitsPerPixel);
        uint64_t rowOffset = ShownOffset(page);
        for (size_t y = 0; y < mode.height; y++, rowOffset += mode.bytesPerScanLine) {
            size_t shown = 0;
            if (rowOffset < page.memoryBytes) {
                uint64_t available = (page.memoryBytes - rowOffset) / bytesPerPixel;
                shown = available < mode.width ? static_cast<size_t>(available) : mode.width;
            }
            row(y, rowOffset, shown * bytesPerPixel, shown, pixel);
        }
    };
    switch (page.graphics ? mode.bitsPerPixel : 0) {
        case 8: {
            const uint8_t(&dac)[256][3] = DacTable();
            for (int i = 0; i < 256; i++) {
                uint32_t r = dac[i][0], g = dac[i][1], b = dac[i][2];
                palette[i] = ((r << 2 | r >> 4) << 16) | ((g << 2 | g >> 4) << 8) | (b << 2 | b >> 4);
                for (int c = 0; c < 3; c++) planes[c][i] = static_cast<uint8_t>(palette[i] >> (8 * c));
            }
            rows(Pixel8{palette, planes});
            break;
        }
        case 15: rows(Pixel15{}); break;
        case 16: rows(Pixel16{}); break;
        case 24: rows(Pixel24{}); break;
        case 32: rows(Pixel32{}); break;
        default: rows(nullptr); break;
    }
}

// The pixels of the row a converter gives, black past video memory (and all
// of them without a converter).
template <typename Pixel>
void ConvertShownRow(const VideoPage& page, uint64_t offset, size_t shown, Pixel pixel, uint32_t* dst, size_t width,
                     ColumnSpan* changed) {
    if constexpr (std::is_same_v<Pixel, std::nullptr_t>) {
        if (changed != nullptr) return;  // black it was, black it stays
        shown = 0;
    } else {
        if (shown > 0) ConvertRow(page.memory + offset, dst, shown, pixel, changed);
    }
    if (shown < width) {
        if (changed != nullptr) Widen(*changed, shown, width);
        std::memset(dst + shown, 0, (width - shown) * sizeof(uint32_t));
    }
}

}  // namespace

void MachineReadDisplay(uint32_t* dst, size_t pitchPixels) {
    MachineEnsurePoweredOn();
    const VideoPage page = VideoShownPage();
    size_t width = page.mode.width;
    ForEachShownRow(page, [&](size_t y, uint64_t offset, uint64_t, size_t shown, auto pixel) {
        ConvertShownRow(page, offset, shown, pixel, dst + y * pitchPixels, width, nullptr);
    });
}

// Writes through the window cannot be seen as they happen (the window is a
// raw pointer), but only the window reaches video memory: rows outside every
// 64 KB the window has shown since the last update are as they were, and
// the others are compared as they are converted.
MachineRect MachineUpdateDisplay(uint32_t* dst, size_t pitchPixels, bool whole) {
    MachineEnsurePoweredOn();
    // A new display start or colour table changes pixels anywhere, and a
    // test's pointer writes anywhere: then every row is read, still compared.
    bool everyRow = VideoTakeDisplayChanged() || whole;
    everyRow = DacTakeChanged() || everyRow;
    const VideoPage page = VideoShownPage();
    size_t width = page.mode.width;
    size_t top = 0, bottom = 0;  // rows [top, bottom) changed
    ColumnSpan columns = {0, 0};
    ForEachShownRow(page, [&](size_t y, uint64_t offset, uint64_t bytes, size_t shown, auto pixel) {
        if (!everyRow && !Windowed(page, offset, bytes)) return;
        ColumnSpan row = {0, 0};
        ConvertShownRow(page, offset, shown, pixel, dst + y * pitchPixels, width, whole ? nullptr : &row);
        if (whole) row = {0, width};
        if (row.first == row.last) return;
        if (top == bottom) top = y;
        bottom = y + 1;
        Widen(columns, row.first, row.last);
    });
    VideoWindowedCaughtUp();
    if (top == bottom) return MachineRect{0, 0, 0, 0};
    return MachineRect{static_cast<int>(columns.first), static_cast<int>(top),
                       static_cast<int>(columns.last - columns.first), static_cast<int>(bottom - top)};
}
