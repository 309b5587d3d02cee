// Lines, rectangles, circles and fills. Filled shapes are made of spans so
// that most pixels go through the block fill; only translucent spans go
// pixel by pixel.
#include <cstdlib>

#include "guest/layout.h"
#include "kernel/frame.h"
#include "kernel/frame_blocks.h"
#include "kernel/kernel.h"

namespace {

// A colour made ready once per operation for every span it draws.
struct SpanPaint {
    FrameLayout layout;
    WriteRule rule;
    FillPattern pattern;
};

SpanPaint PrepareSpanPaint(ColourValue colour, WriteRow row) {
    const FrameLayout layout = FrameCurrentLayout();
    return {layout, FrameRuleFor(layout.bits, row), FramePrepareFill(layout.bytes, FramePixelValue(layout.bits, colour))};
}

// count pixels of row y from x, already inside the clip rectangle.
void PaintClippedSpan(const SpanPaint& paint, FrameCursor& cursor, int32_t y, int32_t x, int32_t count) {
    const uint32_t address = FrameAddress(paint.layout, static_cast<int16_t>(x), static_cast<int16_t>(y));
    if (paint.rule == WriteRule::Store) {
        FrameFillRun(cursor, address, paint.layout.bytes, count, paint.pattern);
        return;
    }
    const uint32_t value = paint.pattern.value;
    FrameDispatch(paint.layout.bits, [&](auto format) {
        FrameWriteRun<decltype(format)::bits>(cursor, address, count, paint.rule, [value](int32_t, uint32_t& v) {
            v = value;
            return true;
        });
    });
}

// The span x1 ... x2 (x1 <= x2) of row y, cut to the clip rectangle.
void PaintSpan(const SpanPaint& paint, FrameCursor& cursor, int32_t y, int32_t x1, int32_t x2) {
    FrameClip clip;
    if (paint.layout.bits == 0 || !FrameClipRect({x1, y, x2, y}, FrameClipArea(), clip)) return;
    PaintClippedSpan(paint, cursor, y, clip.rect.left, clip.Width());
}

// The spans x1 ... x2 of rows top ... bottom. When the cut spans cover whole
// scan lines, stored plainly, the rows follow each other in video memory
// and go as one run through the window: the same bytes in the same order,
// so the same bank moves.
void PaintRows(SpanPaint& paint, FrameCursor& cursor, int32_t top, int32_t bottom, int32_t x1, int32_t x2) {
    FrameClip clip;
    if (paint.layout.bits == 0 || !FrameClipRect({x1, top, x2, bottom}, FrameClipArea(), clip)) return;
    const uint32_t rowBytes = static_cast<uint32_t>(clip.Width()) * paint.layout.bytes;
    paint.pattern.stream = static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(clip.Height()) >= FRAME_STREAM_BYTES;
    const bool wholeLines = paint.rule == WriteRule::Store &&
                            rowBytes == ReadLe16(GraphicsState.ModeInfo, MI_BYTES_PER_SCAN_LINE) &&
                            clip.rect.bottom + GraphicsState.OriginY <= 0xFFFF;
    if (wholeLines) {
        const uint32_t address =
            FrameAddress(paint.layout, static_cast<int16_t>(clip.rect.left), static_cast<int16_t>(clip.rect.top));
        FrameFillRun(cursor, address, paint.layout.bytes, clip.Height() * clip.Width(), paint.pattern);
        return;
    }
    if (paint.rule != WriteRule::Store || clip.rect.bottom + GraphicsState.OriginY > 0xFFFF) {
        for (int32_t y = clip.rect.top; y <= clip.rect.bottom; ++y)
            PaintClippedSpan(paint, cursor, y, clip.rect.left, clip.Width());
        return;
    }
    // Each row one scan line on from the last.
    const uint32_t pitch = ReadLe16(GraphicsState.ModeInfo, MI_BYTES_PER_SCAN_LINE);
    uint32_t address =
        FrameAddress(paint.layout, static_cast<int16_t>(clip.rect.left), static_cast<int16_t>(clip.rect.top));
    if (rowBytes < FRAME_SHORT_ROWS_BYTES && (paint.pattern.period != 3 || paint.pattern.uniform)) {
        FrameFillShortRows(cursor, address, rowBytes, pitch, clip.Height(), paint.pattern);
        return;
    }
    if (FrameFillRowsAcrossGaps(cursor, address, rowBytes, pitch, clip.Height(), paint.pattern)) return;
    for (int32_t y = clip.rect.top; y <= clip.rect.bottom; ++y, address += pitch)
        FrameFillRun(cursor, address, paint.layout.bytes, clip.Width(), paint.pattern);
}

// One pixel tested against the clip rectangle on its own.
void PaintPoint(const SpanPaint& paint, FrameCursor& cursor, int32_t x, int32_t y) {
    if (!FrameInsideClip(x, y)) return;
    const uint32_t address = FrameAddress(paint.layout, static_cast<int16_t>(x), static_cast<int16_t>(y));
    FrameDispatch(paint.layout.bits, [&](auto format) {
        FrameWritePixel<decltype(format)::bits>(cursor, address, paint.rule, paint.pattern.value);
    });
}

void SortPair(int16_t& low, int16_t& high) {
    if (high < low) std::swap(low, high);
}

// Whether one scan line on is always pitch bytes on, and one pixel on its
// size, inside the clip rectangle: unless an origin pushes a row or column
// of it past the 16 bits the address rule forms them in.
bool ClipAddressesStep() {
    return GraphicsState.ClipBottom - 1 + GraphicsState.OriginY <= 0xFFFF &&
           GraphicsState.ClipRight - 1 + GraphicsState.OriginX <= 0xFFFF;
}

// The solid line x1 ... x2 of row y stored plainly, as one span when that
// touches the window as the pixels one by one from x1 to x2 would: from the
// left, or from the right inside one window. False when it cannot.
bool PaintLineSpan(const SpanPaint& paint, FrameCursor& cursor, int32_t y, int32_t x1, int32_t x2) {
    FrameClip clip;
    if (!FrameClipRow(y, x1, x2, FrameClipArea(), clip)) return true;
    const uint32_t address =
        FrameAddress(paint.layout, static_cast<int16_t>(clip.rect.left), static_cast<int16_t>(y));
    const uint32_t bytes = static_cast<uint32_t>(clip.Width()) * paint.layout.bytes;
    if (x1 > x2 && address >> 16 != (address + bytes - 1) >> 16) return false;
    FrameFillRun(cursor, address, paint.layout.bytes, clip.Width(), paint.pattern);
    return true;
}

// `count` pixels from p on, `step` bytes apart, for a line along an axis or
// at 45 degrees. Four a step, so that the loop runs as many times in most
// windows of the line, and the last up to three each stored at its own
// address or, past the count, into a spare pixel: a loop whose count
// changes from window to window (12 or 13 rows) is mispredicted at its end
// in every window. A column whose scan line is a whole number of
// kilobytes, so that its stores fall into a few cache sets, waits on the
// caches instead, and four stores in flight at a time only crowd them: it
// keeps a store a step (10% faster at 5,120 bytes; at 5,184, four a step
// are 7% faster).
template <int Bits>
inline void StoreEvenSteps(uint8_t* p, int32_t step, uint32_t count, uint32_t value) {
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        uint8_t* q = p + static_cast<ptrdiff_t>(i) * step;
        FrameStorePixel<Bits>(q, value);
        FrameStorePixel<Bits>(q + step, value);
        FrameStorePixel<Bits>(q + 2 * step, value);
        FrameStorePixel<Bits>(q + 3 * step, value);
    }
    uint8_t spare[4];
    const ptrdiff_t at = static_cast<ptrdiff_t>(i) * step;
    FrameStorePixel<Bits>(count > i ? p + at : spare, value);
    FrameStorePixel<Bits>(count > i + 1 ? p + (at + step) : spare, value);
    FrameStorePixel<Bits>(count > i + 2 ? p + (at + 2 * step) : spare, value);
}

// The solid line of PaintLineSteps stored plainly at the same step every
// time (along an axis, at 45 degrees), from address on for pixels pixels:
// each window takes the pixels that fit in it at once, and the first pixel
// past it moves the window itself, unless it straddles the window's end.
// Out of line, so that the uneven walk keeps its registers.
template <int Bits>
[[gnu::noinline]] void PaintEvenLineSteps(FrameCursor& cursor, uint32_t address, int32_t pixels, int32_t step,
                                          uint32_t value) {
    constexpr uint32_t lastOffset = FRAME_WINDOW_BYTES - PixelBits<Bits>::bytes;
    // The most one step moves the address up or down in 32-bit fixed point,
    // rounded down, so a quotient by multiplication is never too large.
    const uint64_t upReciprocal = step > 0 ? 0xFFFFFFFFull / static_cast<uint32_t>(step) : 0;
    const uint64_t downReciprocal = step < 0 ? 0xFFFFFFFFull / static_cast<uint32_t>(-step) : 0;
    const bool columnInFewSets = step % 1024 == 0;
    // The offset from the window's start, modulo 2^32: below 0 it is huge.
    uint32_t base = cursor.bank << 16;
    uint8_t* window = cursor.window;
    uint32_t offset = address - base;
    for (;;) {
        if (window == nullptr || offset > lastOffset) {
            const uint32_t at = base + offset;
            if ((at & 0xFFFF) > lastOffset) {
                FrameWritePixel<Bits>(cursor, at, WriteRule::Store, value);
                if (--pixels == 0) return;
                base = cursor.bank << 16;
                window = cursor.window;
                offset = at - base + static_cast<uint32_t>(step);
                continue;
            }
            window = cursor.At(at >> 16);
            base = at & ~0xFFFFu;
            offset = at & 0xFFFF;
        }
        // None for a step of no bytes (a scan line as long as a pixel): then all the pixels fit.
        uint64_t fit = UINT32_MAX;
        if (step > 0) fit = ((lastOffset - offset) * upReciprocal) >> 32;
        if (step < 0) fit = (offset * downReciprocal) >> 32;
        const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint32_t>(pixels), fit + 1));
        uint8_t* p = window + offset;
        if (columnInFewSets) {
            for (uint32_t k = count; k > 0; --k, p += step) FrameStorePixel<Bits>(p, value);
        } else {
            StoreEvenSteps<Bits>(p, step, count, value);
        }
        pixels -= static_cast<int32_t>(count);
        if (pixels == 0) return;
        offset += count * static_cast<uint32_t>(step);
    }
}

// A solid x-major line stored plainly, not horizontal, from address on,
// in runs: the pixels between two diagonal steps share a row, so
// the Bresenham rule is followed a run at a time rather than a pixel at a
// time, and a run is a few stores. With q and r the quotient and remainder
// of major / minor, the run after a diagonal step taken at decision value e
// (0 <= e < 2 minor) has q straight steps when e < 2r and q - 1 otherwise,
// and the next diagonal step comes at e + 2 minor - 2r or e - 2r: the same
// steps the rule takes one by one. A run inside the window is stored
// straight into it; one that meets a window end goes pixel by pixel through
// the rule, so the window moves as a walk of the pixels in drawing order
// moves it. pixels counts what is left along the major axis and minorRoom
// the diagonal steps left inside the clip rectangle.
template <int Bits>
void PaintLineRuns(FrameCursor& cursor, uint32_t address, int32_t pixels, int32_t minorRoom, int32_t d,
                   int32_t major, int32_t minor, int32_t straight, int32_t diagonal, uint32_t value) {
    constexpr uint32_t bytes = PixelBits<Bits>::bytes;
    // Address arithmetic is modulo 2^32, as the walk's.
    const uint32_t step = static_cast<uint32_t>(straight);
    uint8_t word[24];
    for (uint32_t k = 0; k + bytes <= sizeof word; k += bytes) FrameStorePixel<Bits>(word + k, value);
    // A run of n pixels from at, the window moved as the rule moves it.
    auto storeRun = [&](uint32_t at, int32_t n) {
        const uint32_t low = straight > 0 ? at : at + static_cast<uint32_t>(n - 1) * step;
        const uint32_t span = static_cast<uint32_t>(n) * bytes;
        if ((low & 0xFFFF) + span > FRAME_WINDOW_BYTES) {
            for (int32_t k = 0; k < n; ++k)
                FrameWritePixel<Bits>(cursor, at + static_cast<uint32_t>(k) * step, WriteRule::Store, value);
            return;
        }
        FrameFillOverlapping<bytes>(cursor.At(low >> 16) + (low & 0xFFFF), span, word);
    };
    const int32_t q = major / minor, twiceR = 2 * (major % minor), twiceMinor = 2 * minor;
    // The first run: straight steps until the decision value is no longer negative.
    const int32_t firstSteps = d >= 0 ? 0 : (twiceMinor - 1 - d) / twiceMinor;
    int32_t e = d + twiceMinor * firstSteps;
    const int32_t first = std::min(firstSteps + 1, pixels);
    storeRun(address, first);
    pixels -= first;
    address += static_cast<uint32_t>(first - 1) * step + static_cast<uint32_t>(diagonal);
    // The runs after it are of q + 1 pixels or q: what each takes worked
    // out once.
    struct Run {
        int32_t pixels;
        int32_t e;          // added to the decision value
        uint32_t advance;   // from its first pixel to the next run's
        uint32_t low;       // from its first pixel to its lowest address
        uint32_t span;      // its bytes
        uint32_t fitBelow;  // the window offsets of its lowest address that leave it inside: below this
    };
    auto runOf = [&](int32_t steps, int32_t ePlus) {
        const uint32_t span = static_cast<uint32_t>(steps + 1) * bytes;
        return Run{steps + 1,
                   ePlus,
                   static_cast<uint32_t>(steps) * step + static_cast<uint32_t>(diagonal),
                   straight > 0 ? 0u : static_cast<uint32_t>(steps) * step,
                   span,
                   span <= FRAME_WINDOW_BYTES ? FRAME_WINDOW_BYTES - span + 1 : 0};
    };
    const Run longRun = runOf(q, twiceMinor - twiceR), shortRun = runOf(q - 1, -twiceR);
    // The window's start and address, kept while no run needs another.
    uint32_t base = cursor.bank << 16;
    uint8_t* window = cursor.window;
    // The step after a run's last pixel is diagonal; at the clip's edge it leaves.
    for (; pixels > 0 && minorRoom > 0; --minorRoom) {
        // The decision value worked out from the two runs' increments, not
        // through the run chosen, so that from one run to the next it
        // waits for no load.
        const bool isLong = e < twiceR;
        const Run& run = isLong ? longRun : shortRun;
        e += isLong ? longRun.e : shortRun.e;
        if (run.pixels >= pixels) {
            storeRun(address, pixels);
            return;
        }
        const uint32_t lowOffset = address + run.low - base;
        if (window != nullptr && lowOffset < run.fitBelow) {
            FrameFillOverlapping<bytes>(window + lowOffset, run.span, word);
        } else {
            storeRun(address, run.pixels);
            base = cursor.bank << 16;
            window = cursor.window;
        }
        pixels -= run.pixels;
        address += run.advance;
    }
}

// How many steps of a line from a window offset keep every pixel inside
// the window, rounded down (never too many), one bound for each way the
// address moves: the steps that fit in room bytes that way are
// (room - slack) x factor / 2^32.
struct LineStepBound {
    uint32_t slack;
    uint64_t factor;  // 0 for a y-major way no step goes
    [[gnu::always_inline]] uint64_t Steps(uint32_t room) const {
        return ((room - std::min(room, slack)) * factor) >> 32;
    }
};
struct LineWindowFit {
    LineStepBound up, down;
};

// A y-major way: 2^32 / the longest step.
inline LineStepBound LongestStepBound(int32_t step) {
    return {0, step != 0 ? 0xFFFFFFFFull / static_cast<uint32_t>(step) : 0};
}

// An x-major way: the factor 2^32 major / (majorBytes major + minorBytes
// minor), capped so that the product stays in 64 bits; the cap for a way no
// step goes, which then bounds nothing.
inline LineStepBound DiagonalCountBound(int32_t major, int32_t minor, int32_t majorBytes, int32_t minorBytes) {
    constexpr uint64_t mostFactor = uint64_t{1} << 47;
    const uint64_t perMajor = static_cast<uint64_t>(majorBytes) * static_cast<uint32_t>(major) +
                              static_cast<uint64_t>(minorBytes) * static_cast<uint32_t>(minor);
    if (perMajor == 0) return {0, mostFactor};
    return {static_cast<uint32_t>(minorBytes), std::min(mostFactor, (static_cast<uint64_t>(major) << 32) / perMajor)};
}

// The bounds of a line of these steps. A y-major step moves the address
// at most its longest step, and bounding by that costs a window the least.
// An x-major line's diagonal steps, which change its row, are few: of k
// steps at most k minor / major + 1 are diagonal (the decision value stays
// in [2 minor - 2 major, 2 minor)), so k steps move the address at most
// k (majorBytes + minorBytes minor / major) + minorBytes either way,
// majorBytes and minorBytes being what a straight step and a diagonal
// step's minor part move it that way; the longest step would bound it to
// one row's worth of pixels.
template <bool XMajor>
[[gnu::always_inline]] inline LineWindowFit LineFitFor(int32_t major, int32_t minor, int32_t straight,
                                                       int32_t diagonal) {
    if constexpr (XMajor) {
        const int32_t minorPart = diagonal - straight;
        return {DiagonalCountBound(major, minor, std::max(straight, 0), std::max(minorPart, 0)),
                DiagonalCountBound(major, minor, std::max(-straight, 0), std::max(-minorPart, 0))};
    } else {
        return {LongestStepBound(std::max({0, straight, diagonal})),
                LongestStepBound(std::max({0, -straight, -diagonal}))};
    }
}

template <bool XMajor>
[[gnu::always_inline]] inline uint64_t LineStepsInWindow(const LineWindowFit& fit, uint32_t offset,
                                                         uint32_t lastOffset) {
    if constexpr (XMajor) {
        return std::min(fit.up.Steps(lastOffset - offset), fit.down.Steps(offset));
    } else {
        uint64_t steps = UINT32_MAX;
        if (fit.up.factor != 0) steps = std::min(steps, fit.up.Steps(lastOffset - offset));
        if (fit.down.factor != 0) steps = std::min(steps, fit.down.Steps(offset));
        return steps;
    }
}

// The same line pixel by pixel: y-major, since a run down a column would
// be a store a pixel anyway, and x-major when its runs are too short to be
// worth storing as runs. Where the window holds the pixel wholly (so the
// pixel by pixel rule would not move it either), the steps that keep every
// pixel in that window are worked out and taken storing straight into it;
// any other pixel goes by the rule. Out of line, as the even steps are: in
// DrawLine's registers a y-major line drew 6 to 10% slower.
template <int Bits, bool XMajor>
[[gnu::noinline]] void PaintLinePixels(FrameCursor& cursor, uint32_t address, int32_t pixels, int32_t minorRoom,
                                       int32_t d, int32_t major, int32_t minor, int32_t straight, int32_t diagonal,
                                       uint32_t value) {
    constexpr uint32_t lastOffset = FRAME_WINDOW_BYTES - PixelBits<Bits>::bytes;
    const LineWindowFit fits = LineFitFor<XMajor>(major, minor, straight, diagonal);
    // The offset from the window's start, modulo 2^32: below 0 it is huge.
    uint32_t base = cursor.bank << 16;
    uint8_t* window = cursor.window;
    uint32_t offset = address - base;
    for (;;) {
        if (window != nullptr && offset <= lastOffset) {
            const uint64_t fit = LineStepsInWindow<XMajor>(fits, offset, lastOffset);
            // No more steps than the diagonal ones left inside the clip, either.
            const uint32_t safe = static_cast<uint32_t>(
                std::min<uint64_t>(static_cast<uint32_t>(std::min(pixels - 1, minorRoom)), fit));
            uint8_t* p = window + offset;
            for (uint32_t k = safe; k > 0; --k) {
                FrameStorePixel<Bits>(p, value);
                if (d < 0) {
                    d += 2 * minor;
                    p += straight;
                } else {
                    d += 2 * (minor - major);
                    p += diagonal;
                    --minorRoom;
                }
            }
            FrameStorePixel<Bits>(p, value);
            offset = static_cast<uint32_t>(p - window);
            pixels -= static_cast<int32_t>(safe);
        } else {
            const uint32_t at = base + offset;
            FrameWritePixel<Bits>(cursor, at, WriteRule::Store, value);
            base = cursor.bank << 16;
            window = cursor.window;
            offset = at - base;
        }
        if (--pixels == 0) return;
        if (d < 0) {
            d += 2 * minor;
            offset += static_cast<uint32_t>(straight);
        } else {
            // A diagonal step at the clip's edge leaves it.
            if (minorRoom-- == 0) return;
            d += 2 * (minor - major);
            offset += static_cast<uint32_t>(diagonal);
        }
    }
}

// The Bresenham line of DrawLine, clipped once: a straight line enters the
// clip rectangle at most once and leaves it at most once, so the pixels
// before it are only counted off (the style turns for each), and from the
// first pixel inside on the address is stepped by the pixel size and the
// scan line, pixel by pixel through the write rule, until the line leaves.
template <int Bits>
void PaintLineSteps(const SpanPaint& paint, FrameCursor& cursor, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    uint16_t style) {
    constexpr int32_t bytes = static_cast<int32_t>(PixelBits<Bits>::bytes);
    const int32_t left = GraphicsState.ClipLeft, right = GraphicsState.ClipRight;
    const int32_t top = GraphicsState.ClipTop, bottom = GraphicsState.ClipBottom;
    auto inside = [&](int32_t x, int32_t y) { return x >= left && x < right && y >= top && y < bottom; };
    // A line wholly beside the clip (a frame's edge just off the screen)
    // would otherwise be walked pixel by pixel to find none inside.
    if (std::max(x1, x2) < left || std::min(x1, x2) >= right || std::max(y1, y2) < top ||
        std::min(y1, y2) >= bottom) {
        return;
    }
    const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const bool xMajor = dy < dx;  // a 45-degree line is y-major
    const int32_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int32_t stepX = x1 > x2 ? -1 : 1, stepY = y1 > y2 ? -1 : 1;
    const int32_t pitch = ReadLe16(GraphicsState.ModeInfo, MI_BYTES_PER_SCAN_LINE);
    const int32_t straight = xMajor ? stepX * bytes : stepY * pitch;
    const int32_t diagonal = stepX * bytes + stepY * pitch;
    int32_t d = 2 * minor - major;
    int32_t x = x1, y = y1, i = 0;
    auto step = [&]() {
        // The style is consumed by every pixel, drawn or clipped.
        style = static_cast<uint16_t>((style << 1) | (style >> 15));
        if (d < 0) {
            d += 2 * minor;
            if (xMajor) x += stepX; else y += stepY;
            return straight;
        }
        d += 2 * (minor - major);
        x += stepX;
        y += stepY;
        return diagonal;
    };
    for (; i <= major && !inside(x, y); ++i) step();
    if (i > major) return;
    uint32_t address = FrameAddress(paint.layout, static_cast<int16_t>(x), static_cast<int16_t>(y));
    const WriteRule rule = paint.rule;
    const uint32_t value = paint.pattern.value;
    if (style != 0xFFFF || rule != WriteRule::Store) {
        for (; i <= major && inside(x, y); ++i) {
            if (style & 0x8000) FrameWritePixel<Bits>(cursor, address, rule, value);
            address += static_cast<uint32_t>(step());
        }
        return;
    }
    // A solid line stored plainly, as a bevel's edges are. The pixels left
    // along the major axis and the moves left along the minor one are
    // counted once; what the window holds wholly (so the pixel by pixel
    // rule would not move it either) is stored straight into it, any other
    // pixel goes by the rule.
    const int32_t majorAt = xMajor ? x : y, majorStep = xMajor ? stepX : stepY;
    const int32_t majorLow = xMajor ? left : top, majorHigh = xMajor ? right : bottom;
    const int32_t minorAt = xMajor ? y : x, minorStep = xMajor ? stepY : stepX;
    const int32_t minorLow = xMajor ? top : left, minorHigh = xMajor ? bottom : right;
    int32_t pixels = std::min(major - i, majorStep > 0 ? majorHigh - 1 - majorAt : majorAt - majorLow) + 1;
    int32_t minorRoom = minorStep > 0 ? minorHigh - 1 - minorAt : minorAt - minorLow;
    // A line along an axis or at 45 degrees takes the same step every time
    // (and at 45 degrees leaves the clip on either axis after as many).
    if (minor == 0 || minor == major) {
        if (minor == major) pixels = std::min(pixels, minorRoom + 1);
        PaintEvenLineSteps<Bits>(cursor, address, pixels, minor == 0 ? straight : diagonal, value);
        return;
    }
    // Rows go in runs, columns and rows of runs shorter than four pixels
    // pixel by pixel: a run's own reckoning costs more than a few stores
    // (a line of slope 1/2 drew 16% faster so).
    if (xMajor && major >= 4 * minor)
        PaintLineRuns<Bits>(cursor, address, pixels, minorRoom, d, major, minor, straight, diagonal, value);
    else if (xMajor)
        PaintLinePixels<Bits, true>(cursor, address, pixels, minorRoom, d, major, minor, straight, diagonal, value);
    else
        PaintLinePixels<Bits, false>(cursor, address, pixels, minorRoom, d, major, minor, straight, diagonal, value);
}

// The circle decision process: f(x, y) for every state from (0, r) up to and
// including the first with x >= y.
template <typename F>
void ForEachCircleState(int32_t r, F&& f) {
    int32_t x = 0, y = r, d = -2 * r;
    for (;;) {
        f(x, y);
        if (x >= y) return;
        ++x;
        if (d < 0) {
            d += 4 * x;
        } else {
            d += 4 * (x - y);
            --y;
        }
    }
}

int32_t CircleLastX(int32_t r) {
    int32_t last = 0;
    ForEachCircleState(r, [&](int32_t x, int32_t) { last = x; });
    return last;
}

}  // namespace

void DrawHLine(int16_t y, int16_t x1, int16_t x2, ColourValue colour) {
    SortPair(x1, x2);
    const SpanPaint paint = PrepareSpanPaint(colour, WriteRow::Span);
    FrameCursor cursor;
    PaintSpan(paint, cursor, y, x1, x2);
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour, uint16_t style) {
    const SpanPaint paint = PrepareSpanPaint(colour, WriteRow::Pixel);
    if (paint.layout.bits == 0) return;
    FrameCursor cursor;
    if (ClipAddressesStep()) {
        // A bevel's edges: solid rows as one span, everything else stepped.
        if (y1 == y2 && style == 0xFFFF && paint.rule == WriteRule::Store && PaintLineSpan(paint, cursor, y1, x1, x2))
            return;
        FrameDispatch(paint.layout.bits, [&](auto format) {
            PaintLineSteps<decltype(format)::bits>(paint, cursor, x1, y1, x2, y2, style);
        });
        return;
    }
    const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const bool xMajor = dy < dx;  // a 45-degree line is y-major
    const int32_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int32_t stepX = x1 > x2 ? -1 : 1, stepY = y1 > y2 ? -1 : 1;
    int32_t d = 2 * minor - major;
    int32_t x = x1, y = y1;
    for (int32_t i = 0; i <= major; ++i) {
        // The style is consumed by every pixel, drawn or clipped.
        const bool draw = (style & 0x8000) != 0;
        style = static_cast<uint16_t>((style << 1) | (style >> 15));
        if (draw) PaintPoint(paint, cursor, x, y);
        if (d < 0) {
            d += 2 * minor;
            if (xMajor) x += stepX; else y += stepY;
        } else {
            d += 2 * (minor - major);
            x += stepX;
            y += stepY;
        }
    }
}

void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour) {
    SortPair(x1, x2);
    SortPair(y1, y2);
    const SpanPaint paint = PrepareSpanPaint(colour, WriteRow::Span);
    FrameCursor cursor;
    PaintSpan(paint, cursor, y1, x1, x2);
    if (ClipAddressesStep()) {
        // The sides row by row, left then right as ever: each side tested
        // against the clip once, the rows cut once, the addresses stepped.
        const int32_t top = std::max<int32_t>(y1 + 1, GraphicsState.ClipTop);
        const int32_t bottom = std::min<int32_t>(y2 - 1, GraphicsState.ClipBottom - 1);
        const bool leftSide = x1 >= GraphicsState.ClipLeft && x1 < GraphicsState.ClipRight;
        const bool rightSide = x2 != x1 && x2 >= GraphicsState.ClipLeft && x2 < GraphicsState.ClipRight;
        if (top <= bottom && (leftSide || rightSide)) {
            const uint32_t pitch = ReadLe16(GraphicsState.ModeInfo, MI_BYTES_PER_SCAN_LINE);
            uint32_t leftAddress = FrameAddress(paint.layout, x1, static_cast<int16_t>(top));
            uint32_t rightAddress = FrameAddress(paint.layout, x2, static_cast<int16_t>(top));
            FrameDispatch(paint.layout.bits, [&](auto format) {
                constexpr int bits = decltype(format)::bits;
                for (int32_t y = top; y <= bottom; ++y, leftAddress += pitch, rightAddress += pitch) {
                    if (leftSide) FrameWritePixel<bits>(cursor, leftAddress, paint.rule, paint.pattern.value);
                    if (rightSide) FrameWritePixel<bits>(cursor, rightAddress, paint.rule, paint.pattern.value);
                }
            });
        }
    } else {
        for (int32_t y = y1 + 1; y < y2; ++y) {
            PaintPoint(paint, cursor, x1, y);
            if (x2 != x1) PaintPoint(paint, cursor, x2, y);
        }
    }
    if (y2 != y1) PaintSpan(paint, cursor, y2, x1, x2);
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour) {
    SortPair(x1, x2);
    SortPair(y1, y2);
    FrameCursor cursor;
    // A small opaque box (a bevel's face, a button, a glyph's cell) of
    // pixels a 4-byte word holds whole goes straight to its rows' stores,
    // the way PaintRows would send it, without making a pattern first.
    const FrameLayout layout = FrameCurrentLayout();
    if (layout.bytes != 3 && layout.bits != 0 && FrameRuleFor(layout.bits, WriteRow::Span) == WriteRule::Store) {
        FrameClip clip;
        if (!FrameClipRect({x1, y1, x2, y2}, FrameClipArea(), clip)) return;
        const uint32_t rowBytes = static_cast<uint32_t>(clip.Width()) * layout.bytes;
        const uint32_t pitch = ReadLe16(GraphicsState.ModeInfo, MI_BYTES_PER_SCAN_LINE);
        if (rowBytes < FRAME_SHORT_ROWS_BYTES && rowBytes != pitch &&
            clip.rect.bottom + GraphicsState.OriginY <= 0xFFFF) {
            FrameFillShortRowsOf(cursor,
                                 FrameAddress(layout, static_cast<int16_t>(clip.rect.left),
                                              static_cast<int16_t>(clip.rect.top)),
                                 rowBytes, pitch, clip.Height(), layout.bytes, FramePixelValue(layout.bits, colour));
            return;
        }
    }
    SpanPaint paint = PrepareSpanPaint(colour, WriteRow::Span);
    PaintRows(paint, cursor, y1, y2, x1, x2);
}

void DrawCircle(int16_t cx, int16_t cy, int16_t r, ColourValue colour) {
    if (r <= 0) return;
    const SpanPaint paint = PrepareSpanPaint(colour, WriteRow::Pixel);
    FrameCursor cursor;
    ForEachCircleState(r, [&](int32_t x, int32_t y) {
        // Each point of the outline once: the last state, when past the
        // diagonal, mirrors the one before it; on an axis or the diagonal
        // the eight reflections fall together in pairs.
        if (x > y) return;
        if (x == 0) {
            PaintPoint(paint, cursor, cx, cy - y);
            PaintPoint(paint, cursor, cx, cy + y);
            PaintPoint(paint, cursor, cx - y, cy);
            PaintPoint(paint, cursor, cx + y, cy);
            return;
        }
        PaintPoint(paint, cursor, cx - x, cy - y);
        PaintPoint(paint, cursor, cx + x, cy - y);
        PaintPoint(paint, cursor, cx - x, cy + y);
        PaintPoint(paint, cursor, cx + x, cy + y);
        if (x == y) return;
        PaintPoint(paint, cursor, cx - y, cy - x);
        PaintPoint(paint, cursor, cx + y, cy - x);
        PaintPoint(paint, cursor, cx - y, cy + x);
        PaintPoint(paint, cursor, cx + y, cy + x);
    });
}

void FillCircle(int16_t cx, int16_t cy, int16_t r, ColourValue colour) {
    if (r <= 0) return;
    const SpanPaint paint = PrepareSpanPaint(colour, WriteRow::Span);
    FrameCursor cursor;
    // Rows at distances 0 ... lastX from the centre take their ends from the
    // arcs near the horizontal axis (half width y of the state whose x is the
    // distance); the rows beyond, the caps, from the arcs near the top and
    // bottom (half width the largest x with that y). Where the two meet they
    // agree, so every row is drawn once, from one run.
    const int32_t lastX = CircleLastX(r);
    auto paintCap = [&](int32_t direction) {
        int32_t capY = r, capX = 0;
        ForEachCircleState(r, [&](int32_t x, int32_t y) {
            if (y != capY && capY > lastX)
                PaintSpan(paint, cursor, cy + direction * capY, cx - capX, cx + capX);
            capY = y;
            capX = x;
        });
    };
    paintCap(-1);
    ForEachCircleState(r, [&](int32_t x, int32_t y) { PaintSpan(paint, cursor, cy - x, cx - y, cx + y); });
    ForEachCircleState(r, [&](int32_t x, int32_t y) {
        if (x > 0) PaintSpan(paint, cursor, cy + x, cx - y, cx + y);
    });
    paintCap(1);
}

void ClearClipArea(ColourValue colour) {
    SpanPaint paint = PrepareSpanPaint(colour, WriteRow::Clear);
    FrameCursor cursor;
    PaintRows(paint, cursor, GraphicsState.ClipTop, GraphicsState.ClipBottom - 1, GraphicsState.ClipLeft,
              GraphicsState.ClipRight - 1);
}
