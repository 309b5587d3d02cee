// Lines, rectangles, circles and fills. Filled shapes are made of spans so
// that most pixels go through the block fill; only translucent spans go
// pixel by pixel.
#include <cstdlib>

#include "guest/layout.h"
#include "kernel/frame.h"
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
    return {layout, FrameRuleFor(layout.bits, row), FramePrepareFill(layout, FramePixelValue(layout.bits, colour))};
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
void PaintRows(const SpanPaint& paint, FrameCursor& cursor, int32_t top, int32_t bottom, int32_t x1, int32_t x2) {
    FrameClip clip;
    if (paint.layout.bits == 0 || !FrameClipRect({x1, top, x2, bottom}, FrameClipArea(), clip)) return;
    const uint32_t rowBytes = static_cast<uint32_t>(clip.Width()) * paint.layout.bytes;
    const bool wholeLines = paint.rule == WriteRule::Store &&
                            rowBytes == ReadLe16(GraphicsState.ModeInfo, MI_BYTES_PER_SCAN_LINE) &&
                            clip.rect.bottom + GraphicsState.OriginY <= 0xFFFF;
    if (!wholeLines) {
        for (int32_t y = clip.rect.top; y <= clip.rect.bottom; ++y)
            PaintClippedSpan(paint, cursor, y, clip.rect.left, clip.Width());
        return;
    }
    const uint32_t address =
        FrameAddress(paint.layout, static_cast<int16_t>(clip.rect.left), static_cast<int16_t>(clip.rect.top));
    FrameFillRun(cursor, address, paint.layout.bytes, clip.Height() * clip.Width(), paint.pattern);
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
    FrameCursor cursor;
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
    for (int32_t y = y1 + 1; y < y2; ++y) {
        PaintPoint(paint, cursor, x1, y);
        if (x2 != x1) PaintPoint(paint, cursor, x2, y);
    }
    if (y2 != y1) PaintSpan(paint, cursor, y2, x1, x2);
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour) {
    SortPair(x1, x2);
    SortPair(y1, y2);
    const SpanPaint paint = PrepareSpanPaint(colour, WriteRow::Span);
    FrameCursor cursor;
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
    const SpanPaint paint = PrepareSpanPaint(colour, WriteRow::Clear);
    FrameCursor cursor;
    PaintRows(paint, cursor, GraphicsState.ClipTop, GraphicsState.ClipBottom - 1, GraphicsState.ClipLeft,
              GraphicsState.ClipRight - 1);
}
