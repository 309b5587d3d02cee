// The form section of the dispatcher and the window states.
#include "core/window.h"

#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "core/metrics.h"
#include "core/objects.h"

#include <algorithm>

FormTracker FormMoveTracker = nullptr;
FormTracker FormResizeTracker = nullptr;

namespace {

constexpr ObjectHandle DESKTOP = 1;

bool HasStyle(int16_t style, int16_t bit) { return (style & bit) != 0; }

// A title-bar button: rx strictly between the two bounds, ry strictly inside the bar's middle.
bool InButton(int rx, int ry, int after, int before) {
    return rx > after && rx < before && ry > 2 && ry < TitleHeight - 2;
}

// A form's rectangle, and the normal rectangle it keeps while maximized or
// minimized (the desktop's: the area a maximized form fills).
constexpr int16_t RECTANGLE[4] = {PR_LEFT, PR_TOP, PR_WIDTH, PR_HEIGHT};
constexpr int16_t RESTORE_RECTANGLE[4] = {PR_RESTORELEFT, PR_RESTORETOP, PR_RESTOREWIDTH, PR_RESTOREHEIGHT};

void CopyRectangle(ObjectHandle from, const int16_t (&fromFields)[4], ObjectHandle to,
                   const int16_t (&toFields)[4]) {
    for (int i = 0; i < 4; ++i) SetProp(to, toFields[i], GetProp(from, fromFields[i]));
}

// The bar of a minimized form: its slot counts the forms created before it
// (the desktop included), bottom row first, as many to a row as the screen
// holds whole.
void PlaceMinimizedBar(ObjectHandle form) {
    int before = 0;
    for (ObjectHandle h = 1; h < form && h <= MAX_OBJECT_HANDLE; ++h) {
        if (ObjectTable[h].inUse != 0 && IsForm(h)) before++;
    }
    const int slot = before - 1;
    const int perRow = std::max(1, ScreenWidth / MINIMIZED_WIDTH);
    int column = slot, row = 0;
    if (slot >= perRow) {
        column = slot % perRow;
        row = slot / perRow;
    }
    SetProp(form, PR_LEFT, static_cast<int16_t>(MINIMIZED_WIDTH * column));
    SetProp(form, PR_TOP, static_cast<int16_t>(ScreenHeight - TitleHeight * (row + 1)));
    SetProp(form, PR_WIDTH, MINIMIZED_WIDTH);
    SetProp(form, PR_HEIGHT, TitleHeight);
    SetProp(form, PR_SHOWN, 0);
}

}  // namespace

void DispatchForm(const DispatchEntry& entry) {
    const ObjectHandle f = entry.target;
    const int16_t left = GetProp(f, PR_LEFT), top = GetProp(f, PR_TOP);
    const int16_t state = GetProp(f, PR_WINSTATE), style = GetProp(f, PR_STYLE);
    const int rx = entry.mouseX - left, ry = entry.mouseY - top;
    const int w = entry.width, h = entry.height, t = TitleHeight;
    const bool tracks = state == WS_NORMAL && f != DESKTOP && GetProp(f, PR_EVLDOWN) != 0;

    if (!HasStyle(style, FS_NOMOVE) && tracks && rx < w - 3 * t && ry < t) {
        int16_t dx = 0, dy = 0;
        if (FormMoveTracker != nullptr) FormMoveTracker(f, dx, dy);
        SetProp(f, PR_LEFT, static_cast<int16_t>(left - dx));
        SetProp(f, PR_TOP, static_cast<int16_t>(top - dy));
        if (dx != 0 || dy != 0) {
            SetProp(f, PR_EVMOVED, -1);
            MarkForRepaint(DESKTOP);
        }
    }

    if (!HasStyle(style, FS_NORESIZE) && tracks && rx > w - RESIZE_GRIP_SIZE && ry > h - RESIZE_GRIP_SIZE) {
        int16_t dx = 0, dy = 0;
        if (FormResizeTracker != nullptr) FormResizeTracker(f, dx, dy);
        int newWidth = w - dx, newHeight = h - dy;
        if (newHeight < t + FORM_MIN_HEIGHT_BELOW_TITLE) newHeight = t + FORM_MIN_HEIGHT_BELOW_TITLE;
        if (newWidth < FORM_MIN_WIDTH) newWidth = FORM_MIN_WIDTH;
        SetProp(f, PR_WIDTH, static_cast<int16_t>(newWidth));
        SetProp(f, PR_HEIGHT, static_cast<int16_t>(newHeight));
        // A form made smaller than the least size grows to it even on a
        // click without a drag; the screen and the application must learn
        // of that as of any resize, or hit testing finds a form not drawn.
        if (dx != 0 || dy != 0 || newWidth != w || newHeight != h) {
            SetProp(f, PR_EVRESIZED, -1);
            MarkForRepaint(DESKTOP);
        }
    }

    if (GetProp(f, PR_EVLCLICK) == 0) return;
    if (!HasStyle(style, FS_NOCLOSE) && InButton(rx, ry, w - t + 2, w - 2)) SetProp(f, PR_EVCLOSE, -1);
    // A minimized form shows its restore button whatever its style, and the
    // button is its only way back to its rectangle, so there it always acts.
    const bool middleButtonActs = state == WS_MINIMIZED || !HasStyle(style, FS_NOMAXIMIZE);
    if (middleButtonActs && InButton(rx, ry, w - 2 * t + 2, w - t - 2)) {
        if (state == WS_NORMAL) {
            SetFormState(f, WS_MAXIMIZED);
            SetProp(f, PR_EVMAXIMIZE, -1);
        } else if (state == WS_MAXIMIZED || state == WS_MINIMIZED) {
            SetFormState(f, WS_NORMAL);
            SetProp(f, PR_EVRESTORE, -1);
        }
    }
    if (!HasStyle(style, FS_NOMINIMIZE) && InButton(rx, ry, w - 3 * t + 4, w - 2 * t)) {
        // Whatever the state: a minimized form stays so, but still gets the event.
        SetFormState(f, WS_MINIMIZED);
        SetProp(f, PR_EVMINIMIZE, -1);
    }
}

void SetFormState(ObjectHandle form, int16_t state) {
    if (form == 0) return;
    const int16_t current = GetProp(form, PR_WINSTATE);
    if (current == WS_NORMAL && state == WS_MAXIMIZED) {
        CopyRectangle(form, RECTANGLE, form, RESTORE_RECTANGLE);
        CopyRectangle(DESKTOP, RESTORE_RECTANGLE, form, RECTANGLE);
    } else if ((current == WS_MAXIMIZED || current == WS_MINIMIZED) && state == WS_NORMAL) {
        CopyRectangle(form, RESTORE_RECTANGLE, form, RECTANGLE);
        if (current == WS_MINIMIZED) SetProp(form, PR_SHOWN, GetProp(form, PR_VISIBLE));
    } else if ((current == WS_NORMAL || current == WS_MAXIMIZED) && state == WS_MINIMIZED) {
        // From maximized the normal rectangle saved when maximizing stays.
        if (current == WS_NORMAL) CopyRectangle(form, RECTANGLE, form, RESTORE_RECTANGLE);
        PlaceMinimizedBar(form);
    } else {
        return;
    }
    SetProp(form, PR_WINSTATE, state);
    MarkForRepaint(DESKTOP);
}

void WindowReset() {
    FormMoveTracker = nullptr;
    FormResizeTracker = nullptr;
}
