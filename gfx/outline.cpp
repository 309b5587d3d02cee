// The move and resize outline loops.
#include "gfx/outline.h"

#include "core/forms.h"
#include "core/globals.h"
#include "kernel/kernel.h"
#include "mouse/mouse.h"
#include "pointer/pointer.h"
#include "slots/slots.h"
#include "xms/xms.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint16_t OUTLINE_SOLID = 0xFFFF;
// Bytes of strip block per pixel of edge length: two rows of 4-byte pixels,
// four times over.
constexpr uint32_t STRIP_BYTES_PER_PIXEL = 32;
// Bit 0 of MouseButtons, as the driver's handler stores it.
constexpr uint16_t LEFT_BUTTON = 1;

// The order in which strips are allocated, saved, restored and freed.
enum StripEdge { STRIP_LEFT, STRIP_TOP, STRIP_BOTTOM, STRIP_RIGHT, STRIP_COUNT };

// A rectangle between two inclusive corners. 32 bits, so that a far corner
// past the 16-bit range is still placed right and then cut to the screen.
struct OutlineBox {
    int32_t left, top, right, bottom;
};

struct OutlineTrack {
    bool resize;
    int32_t x0, y0, w, h;  // the form's rectangle at the start
    XmsHandle strips[STRIP_COUNT];
    bool saveUnder;  // every strip block and the slot directory exist
};

// The outline the displacement (dx, dy) describes.
OutlineBox OutlineAt(const OutlineTrack& track, int16_t dx, int16_t dy) {
    if (track.resize) return {track.x0, track.y0, track.x0 - dx + track.w, track.y0 - dy + track.h};
    int32_t ox = track.x0 - dx, oy = track.y0 - dy;
    return {ox, oy, ox + track.w, oy + track.h};
}

// One edge's strip of an outline, two pixels thick, corners ordered and cut
// to the screen (which the saves clip to as well): the slot then never holds
// more than the visible part, however far the outline reaches. False when
// none of it is on the screen.
bool StripOf(const OutlineBox& outline, int edge, OutlineBox& strip) {
    switch (edge) {
        case STRIP_LEFT: strip = {outline.left, outline.top, outline.left + 1, outline.bottom}; break;
        case STRIP_TOP: strip = {outline.left, outline.top, outline.right, outline.top + 1}; break;
        case STRIP_BOTTOM: strip = {outline.left, outline.bottom, outline.right, outline.bottom + 1}; break;
        default: strip = {outline.right, outline.top, outline.right + 1, outline.bottom}; break;
    }
    if (strip.left > strip.right) std::swap(strip.left, strip.right);
    if (strip.top > strip.bottom) std::swap(strip.top, strip.bottom);
    strip.left = std::max(strip.left, 0);
    strip.top = std::max(strip.top, 0);
    strip.right = std::min<int32_t>(strip.right, GetScreenWidth() - 1);
    strip.bottom = std::min<int32_t>(strip.bottom, GetScreenHeight() - 1);
    return strip.left <= strip.right && strip.top <= strip.bottom;
}

void SaveStrips(const OutlineTrack& track, const OutlineBox& outline) {
    OutlineBox strip;
    for (int edge = 0; edge < STRIP_COUNT; ++edge) {
        if (!StripOf(outline, edge, strip)) continue;
        SaveSlotRect(static_cast<int16_t>(strip.left), static_cast<int16_t>(strip.top),
                     static_cast<int16_t>(strip.right), static_cast<int16_t>(strip.bottom), track.strips[edge]);
    }
}

// Cut the same way as when saved, so a strip off the screen, which saved
// nothing, restores nothing either.
void RestoreStrips(const OutlineTrack& track, const OutlineBox& outline) {
    OutlineBox strip;
    for (int edge = 0; edge < STRIP_COUNT; ++edge) {
        if (!StripOf(outline, edge, strip)) continue;
        RestoreSlotRect(static_cast<int16_t>(strip.left), static_cast<int16_t>(strip.top), track.strips[edge]);
    }
}

// An end of an outline line, held to one pixel beyond the screen: the lines
// are horizontal or vertical, so this keeps every pixel they put on the
// screen and spares walking pixels that no clip rectangle lets through.
int16_t LineEnd(int32_t value, int16_t screenSize) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, -1, screenSize));
}

void DrawOutline(const OutlineBox& outline, ColourValue colour) {
    int16_t width = GetScreenWidth(), height = GetScreenHeight();
    int16_t left = LineEnd(outline.left, width), right = LineEnd(outline.right, width);
    int16_t top = LineEnd(outline.top, height), bottom = LineEnd(outline.bottom, height);
    DrawLine(left, top, left, bottom, colour, OUTLINE_SOLID);
    DrawLine(left, top, right, top, colour, OUTLINE_SOLID);
    DrawLine(left, bottom, right, bottom, colour, OUTLINE_SOLID);
    DrawLine(right, top, right, bottom, colour, OUTLINE_SOLID);
}

// 32 bytes per pixel of the longer of the edge and the screen's side: a strip
// cut to the screen always fits, whatever the outline grows to.
uint32_t StripBlockBytes(int32_t edgeLength, int16_t screenSide) {
    return STRIP_BYTES_PER_PIXEL * static_cast<uint32_t>(std::max<int32_t>({edgeLength, screenSide, 0}));
}

void TrackOutline(ObjectHandle handle, int16_t& dx, int16_t& dy, bool resize) {
    OutlineTrack track{};
    track.resize = resize;
    if (IsForm(handle)) {
        track.x0 = GetProp(handle, PR_LEFT);
        track.y0 = GetProp(handle, PR_TOP);
    }
    track.w = GetProp(handle, PR_WIDTH);
    track.h = GetProp(handle, PR_HEIGHT);

    int16_t mx0 = MouseX(), my0 = MouseY();
    int16_t cx = mx0, cy = my0;

    track.strips[STRIP_LEFT] = XmsAlloc(StripBlockBytes(track.h, GetScreenHeight()));
    track.strips[STRIP_TOP] = XmsAlloc(StripBlockBytes(track.w, GetScreenWidth()));
    track.strips[STRIP_BOTTOM] = XmsAlloc(StripBlockBytes(track.w, GetScreenWidth()));
    track.strips[STRIP_RIGHT] = XmsAlloc(StripBlockBytes(track.h, GetScreenHeight()));
    track.saveUnder = std::none_of(std::begin(track.strips), std::end(track.strips), [](XmsHandle strip) { return strip == 0; });

    DrawState drawState = SaveDrawState();
    SetTransparentPixel(COLOUR_NONE);
    SetTranslucency(0);

    // Hidden before the first save, so no strip keeps the pointer's image.
    HideCursor();
    if (track.saveUnder) {
        // Where the first outline goes: the form's own rectangle for the dispatcher's (0, 0).
        SaveStrips(track, OutlineAt(track, dx, dy));
        // The directory comes with the first save; without it no strip could be put back.
        track.saveUnder = SlotDirectory != 0;
    }
    // No outline then: the pointer shows where the mouse is instead.
    if (!track.saveUnder) ShowCursor();

    uint16_t b0 = MouseButtons();
    ColourValue colour = ColourHighlight;
    // The loop follows the left press the dispatcher saw. Released already
    // (pressed and let go before the loop began), the drag is over: waiting
    // for the next change of the buttons would hold the program until the
    // next press, and then move the form to wherever that press happened.
    bool following = (b0 & LEFT_BUTTON) != 0;
    while (following) {
        if (track.saveUnder) DrawOutline(OutlineAt(track, dx, dy), colour);
        int16_t pdx = dx, pdy = dy;
        int16_t px, py;
        uint16_t b;
        do {
            RefreshCursor();
            px = cx;
            py = cy;
            cx = MouseX();
            cy = MouseY();
            b = MouseButtons();
        } while (cx == px && cy == py && b == b0);
        dx = static_cast<int16_t>(mx0 - cx);
        dy = static_cast<int16_t>(my0 - cy);
        if (resize) {
            // The far corner stops at the top-left corner: a line, not a reversed box.
            if (track.w - dx < 0) dx = static_cast<int16_t>(track.w);
            if (track.h - dy < 0) dy = static_cast<int16_t>(track.h);
        }
        if (track.saveUnder) {
            RestoreStrips(track, OutlineAt(track, pdx, pdy));
            SaveStrips(track, OutlineAt(track, dx, dy));
        }
        following = b == b0;
    }

    for (XmsHandle strip : track.strips) {
        if (strip != 0) XmsFree(strip);
    }
    RestoreDrawState(drawState);
    ShowCursor();
}

}  // namespace

void TrackFormMove(ObjectHandle handle, int16_t& dx, int16_t& dy) { TrackOutline(handle, dx, dy, false); }

void TrackFormResize(ObjectHandle handle, int16_t& dx, int16_t& dy) { TrackOutline(handle, dx, dy, true); }
