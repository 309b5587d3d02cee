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

// Painting changes no parent or type, so the tree is read once per walk.
void LayoutAndPaintBelow(const ChildControlLists& tree, ObjectHandle p, int depth) {
    PaintObject(p);
    if (depth >= HIERARCHY_MAX_DEPTH || p < 1 || p > MAX_OBJECT_HANDLE) return;
    for (ObjectHandle a = tree.first[p]; a != 0; a = tree.next[a]) {
        if (LayOutChild(p, a)) LayoutAndPaintBelow(tree, a, depth + 1);
    }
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

void LayoutAndPaint(ObjectHandle h) {
    ChildControlLists tree;
    ListChildControls(tree);
    LayoutAndPaintBelow(tree, h, 0);
}

void PaintAllForms() {
    ChildControlLists tree;
    ListChildControls(tree);
    for (ObjectHandle f : FormList) {
        if (f == 0) break;
        if (GetProp(f, PR_TYPE) != OT_FORM) continue;
        const int left = GetProp(f, PR_LEFT);
        const int top = GetProp(f, PR_TOP);
        // The far edges come from the position before it is held on the screen.
        const int right = left + GetProp(f, PR_WIDTH);
        const int bottom = top + GetProp(f, PR_HEIGHT);
        SetClipRect(ClampCoord(std::max(left, 0)), ClampCoord(std::max(top, 0)), ClampCoord(right + 1),
                    ClampCoord(bottom + 1));
        LayoutAndPaintBelow(tree, f, 0);
        SetClipRect(0, 0, ScreenWidth, ScreenHeight);
    }
}
