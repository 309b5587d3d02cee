// The small control sections of the dispatcher: buttons, check boxes,
// option boxes and scroll bars.
#include <algorithm>

#include "core/dispatch.h"
#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "core/metrics.h"

namespace {

// The value a press (or hold) at along gives on a bar length pixels long
// and thickness thick: one step down on the first arrow, one up on the
// second, the thumb's centre under the mouse on the track between them.
int ValueAlongBar(int along, int length, int thickness, int min, int max, int page, int step, int value) {
    if (along < thickness) return value - step;
    if (along > length - thickness) return value + step;
    if (thickness < along && along < length - thickness) {
        return ScrollTrackValue(along, thickness + 2, min, max, page, ScrollBarTrack(length, thickness), value);
    }
    return value;
}

}  // namespace

// Only a direct child of the active form reacts: drawn again, pressed or
// not, on the press and on the release. It asks for that paint as every
// other object does, so the main loop lifts the pointer that pressed it off
// it for the paint.
void DispatchButton(const DispatchEntry& entry) {
    const ObjectHandle t = entry.target;
    if (ActiveForm != entry.parent) return;
    if (GetProp(t, PR_EVLDOWN) != 0 || GetProp(t, PR_EVLUP) != 0) MarkForRepaint(t);
}

void DispatchCheckBox(const DispatchEntry& entry) {
    const ObjectHandle t = entry.target;
    if (GetProp(t, PR_EVLCLICK) == 0 || TopLevelForm(t) != ActiveForm) return;
    SetProp(t, PR_VALUE, GetProp(t, PR_VALUE) == 0 ? -1 : 0);
    SetProp(t, PR_EVCHANGE, -1);
    MarkForRepaint(t);
}

// Option boxes form one group per parent; a click sets this one, even when
// it was set already, and clears the others. The active form is not asked.
void DispatchOptionBox(const DispatchEntry& entry) {
    const ObjectHandle t = entry.target;
    if (GetProp(t, PR_EVLCLICK) == 0) return;
    SetProp(t, PR_VALUE, -1);
    SetProp(t, PR_EVCHANGE, -1);
    for (ObjectHandle i = 1; i <= MAX_OBJECT_HANDLE; ++i) {
        if (i == t || ObjectTable[i].inUse == 0 || GetProp(i, PR_TYPE) != OT_OPTIONBOX ||
            GetProp(i, PR_PARENT) != entry.parent) {
            continue;
        }
        SetProp(i, PR_VALUE, 0);
        MarkForRepaint(i);
    }
    MarkForRepaint(t);
}

// An arrow steps the value by one when the left button goes down on it, and
// again while it stays down as the clock says (entry.buttonStep), so one
// click is one step however fast passes come. The track puts the thumb's
// centre under the mouse on the press and on every pass it is held: where
// the thumb goes depends on the mouse alone, so following it each pass is
// the same at any pass rate, and a drag along the track follows the mouse
// at once. Arrows are squares of the bar's thickness; a pixel on the border
// of arrow and track belongs to neither.
void DispatchScrollBar(const DispatchEntry& entry) {
    const ObjectHandle t = entry.target;
    const int min = GetProp(t, PR_MIN);
    const int max = GetProp(t, PR_MAX);
    const int v = GetProp(t, PR_VALUE);
    const int page = GetProp(t, PR_PAGE);
    const int16_t o = GetProp(t, PR_ORIENTATION);
    const int w = entry.width, h = entry.height;
    const int rx = entry.rx, ry = entry.ry;
    const bool down = GetProp(t, PR_EVLDOWN) != 0 || GetProp(t, PR_EVLHELD) != 0;
    const int step = entry.buttonStep ? 1 : 0;
    int next = v;

    if (ScrollBarIsVertical(o) && down) next = ValueAlongBar(ry, h, w, min, max, page, step, v);
    if (ScrollBarIsHorizontal(o) && down) next = ValueAlongBar(rx, w, h, min, max, page, step, v);
    if (next > max) next = max;
    if (next < min) next = min;
    if (next != v) {
        SetProp(t, PR_EVCHANGE, -1);
        MarkForRepaint(t);
        SetProp(t, PR_VALUE, static_cast<int16_t>(next));
    }
}
