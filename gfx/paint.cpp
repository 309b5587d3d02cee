// The painter's common frame and the painting walk over the forms.
#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "gfx/paint_parts.h"
#include "kernel/kernel.h"

namespace {

PaintedObject ReadPaintedObject(ObjectHandle h, int16_t type) {
    const bool form = type == OT_FORM;
    return PaintedObject{
        h,
        type,
        GetProp(h, form ? PR_LEFT : PR_ABSLEFT),
        GetProp(h, form ? PR_TOP : PR_ABSTOP),
        GetProp(h, PR_WIDTH),
        GetProp(h, PR_HEIGHT),
        GetProp(h, PR_STYLE),
        GetProp(h, PR_WINSTATE),
        GetPropLong(h, PR_TEXTCOLOR),
        GetPropLong(h, PR_FACECOLOR),
        GetPropLong(h, PR_LIGHTCOLOR),
        GetPropLong(h, PR_DARKCOLOR),
        CaptionOf(h),
    };
}

// Where a walk drew, object by object, and the parts of forms it drew
// again: inclusive corners, as a form's clip rectangle takes them. At most
// one area per object, and two more per form.
struct DrawnArea {
    ObjectHandle object;
    PaintedArea area;
};
constexpr int DRAWN_AREAS_MOST = 3 * OBJECT_TABLE_ENTRIES;
struct DrawnAreas {
    DrawnArea areas[DRAWN_AREAS_MOST];
    int count = 0;
};

void NoteDrawn(DrawnAreas& drawn, ObjectHandle h, const PaintedArea& area) {
    if (drawn.count < DRAWN_AREAS_MOST) drawn.areas[drawn.count++] = {h, area};
}

PaintedArea AreaOf(ObjectHandle h) {
    const bool form = IsForm(h);
    const int left = GetProp(h, form ? PR_LEFT : PR_ABSLEFT), top = GetProp(h, form ? PR_TOP : PR_ABSTOP);
    return {left, top, left + GetProp(h, PR_WIDTH), top + GetProp(h, PR_HEIGHT)};
}

bool Overlap(const PaintedArea& a, const PaintedArea& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// One step of the walk: p if marked, then its child controls laid out and
// painted in handle order, depth first (LayOutChild skips the children of a
// minimized form). Painting changes no parent or type, so the tree is read
// once per walk and handed down; drawn gets the area of every object drawn.
void LayoutAndPaint(const ChildControlLists& tree, ObjectHandle p, int depth, DrawnAreas& drawn) {
    if (GetProp(p, PR_PAINTED) == 0) NoteDrawn(drawn, p, AreaOf(p));
    PaintObject(p);
    if (depth >= HIERARCHY_MAX_DEPTH || p < 1 || p > MAX_OBJECT_HANDLE) return;
    for (ObjectHandle a = tree.first[p]; a != 0; a = tree.next[a]) {
        if (LayOutChild(p, a)) LayoutAndPaint(tree, a, depth + 1, drawn);
    }
}

// A form's title bar and grip stay above its controls. Where a control
// drawn in this walk (from entry `first` of drawn on) lies across either,
// that part is drawn again over it: a form at its least size has its first
// control under the grip, and what a person sees there must be the grip
// the hit test gives the press to. Drawn again, the part is noted as drawn,
// so a form above that lies over it is drawn again as well.
void KeepFormFrameOnTop(ObjectHandle f, DrawnAreas& drawn, int first) {
    if (!IsForm(f) || GetProp(f, PR_VISIBLE) == 0) return;
    const PaintedObject form = ReadPaintedObject(f, OT_FORM);
    const PaintedArea bar = FormTitleBarArea(form), grip = FormGripArea(form);
    const bool showsGrip = FormShowsGrip(form.style, form.winState);
    bool overBar = false, overGrip = false;
    for (int i = first; i < drawn.count; ++i) {
        if (drawn.areas[i].object == f) continue;
        overBar = overBar || Overlap(drawn.areas[i].area, bar);
        overGrip = overGrip || (showsGrip && Overlap(drawn.areas[i].area, grip));
    }
    if (overBar) {
        PaintFormTitleBar(form);
        NoteDrawn(drawn, f, bar);
    }
    if (overGrip) {
        PaintFormGrip(form);
        NoteDrawn(drawn, f, grip);
    }
}

void LayoutAndPaintForm(const ChildControlLists& tree, ObjectHandle f, DrawnAreas& drawn) {
    const int first = drawn.count;
    LayoutAndPaint(tree, f, 0, drawn);
    KeepFormFrameOnTop(f, drawn, first);
}

}  // namespace

void PaintObject(ObjectHandle handle) {
    if (handle == 0 || GetProp(handle, PR_PAINTED) != 0) return;
    const int16_t type = GetProp(handle, PR_TYPE);
    if (type == OT_FORM ? GetProp(handle, PR_VISIBLE) != 0 : GetProp(handle, PR_SHOWN) != 0) {
        const PaintedObject object = ReadPaintedObject(handle, type);
        switch (type) {
        case OT_FORM: PaintForm(object); break;
        case OT_BUTTON: PaintButton(object); break;
        case OT_LABEL: PaintLabel(object); break;
        case OT_CHECKBOX:
        case OT_OPTIONBOX: PaintCheckOrOption(object); break;
        case OT_SCROLLBAR: PaintScrollBar(object); break;
        case OT_TEXTBOX: PaintTextBox(object); break;
        case OT_LISTBOX: PaintListBox(object); break;
        default: break;
        }
    }
    // Also when nothing was drawn: an invisible or untyped object is up to date too.
    SetProp(handle, PR_PAINTED, 1);
}

void PaintAllForms() {
    ChildControlLists tree;
    ListChildControls(tree);
    DrawnAreas drawn;
    for (ObjectHandle f : FormList) {
        if (f == 0) break;
        if (!IsForm(f)) continue;
        const int left = GetProp(f, PR_LEFT);
        const int top = GetProp(f, PR_TOP);
        // The far edges come from the position before it is held on the screen.
        const int right = left + GetProp(f, PR_WIDTH);
        const int bottom = top + GetProp(f, PR_HEIGHT);
        // What a lower form drew inside its rectangle may lie under this form:
        // the form is drawn again over it, or a control of a form behind
        // would show through the forms in front of it. Asked for as any
        // repaint is, within the paint already under way.
        const PaintedArea area{left, top, right, bottom};
        for (int i = 0; i < drawn.count; ++i) {
            if (Overlap(drawn.areas[i].area, area)) {
                MarkForRepaint(f);
                break;
            }
        }
        SetClipRect(ClampCoord(std::max(left, 0)), ClampCoord(std::max(top, 0)), ClampCoord(right + 1),
                    ClampCoord(bottom + 1));
        LayoutAndPaintForm(tree, f, drawn);
        SetClipRect(0, 0, ScreenWidth, ScreenHeight);
    }
}
