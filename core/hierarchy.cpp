// The object tree: form lookup, repaint marking, hit testing, stacking order, layout.
#include "core/hierarchy.h"

#include "core/forms.h"
#include "core/globals.h"
#include "core/metrics.h"

namespace {

bool IsValidHandle(ObjectHandle h) { return h >= 1 && h <= MAX_OBJECT_HANDLE; }

// Strictly inside: the edge pixels at left and top, and the column and row at
// left + width and top + height, are outside. In int, so no sum overflows.
bool StrictlyInside(int x, int y, int left, int top, int width, int height) {
    return left < x && x < left + width && top < y && y < top + height;
}

// Every object in use under its parent (a handle, not itself), forms too
// when asked for, each list in ascending handle order.
void ListChildren(ChildControlLists& lists, bool forms) {
    for (int h = 0; h < OBJECT_TABLE_ENTRIES; ++h) lists.first[h] = lists.next[h] = 0;
    // From the top down, each child goes to the front of its parent's list.
    for (ObjectHandle a = MAX_OBJECT_HANDLE; a >= 1; --a) {
        if (ObjectTable[a].inUse == 0 || (!forms && IsForm(a))) continue;
        const ObjectHandle parent = GetProp(a, PR_PARENT);
        if (!IsValidHandle(parent) || parent == a) continue;
        lists.next[a] = lists.first[parent];
        lists.first[parent] = a;
    }
}

void MarkSubtree(const ChildControlLists& children, ObjectHandle h, int depth) {
    RepaintPending = 1;
    SetProp(h, PR_PAINTED, 0);
    if (depth >= HIERARCHY_MAX_DEPTH) return;
    for (ObjectHandle i = children.first[h]; i != 0; i = children.next[i]) MarkSubtree(children, i, depth + 1);
}

// The parts of a form that stay its own whatever its controls cover: the
// title bar, from the top edge down to the bar's lower edge, and the grip
// while the form shows it. A form shrunk to its least size has its first
// control under the grip; were the control to take the press there, the form
// could never grow back.
bool OnFormFrame(ObjectHandle f, int x, int y) {
    const int rx = x - GetProp(f, PR_LEFT), ry = y - GetProp(f, PR_TOP);
    if (ry <= TitleHeight) return true;
    return FormShowsGrip(GetProp(f, PR_STYLE), GetProp(f, PR_WINSTATE)) &&
           rx > GetProp(f, PR_WIDTH) - RESIZE_GRIP_SIZE && ry > GetProp(f, PR_HEIGHT) - RESIZE_GRIP_SIZE;
}

ObjectHandle HitTestBelow(ObjectHandle c, int x, int y, int depth) {
    ObjectHandle result = c;
    if (depth >= HIERARCHY_MAX_DEPTH) return result;
    // The walk goes on after a hit, so the last sibling that holds the point,
    // the one painted last, wins.
    for (ObjectHandle a = 1; a <= MAX_OBJECT_HANDLE; ++a) {
        if (!IsChildControl(a, c) || GetProp(a, PR_SHOWN) == 0) continue;
        if (StrictlyInside(x, y, GetProp(a, PR_ABSLEFT), GetProp(a, PR_ABSTOP), GetProp(a, PR_WIDTH),
                           GetProp(a, PR_HEIGHT))) {
            result = HitTestBelow(a, x, y, depth + 1);
        }
    }
    return result;
}

}  // namespace

ObjectHandle TopLevelForm(ObjectHandle h) {
    for (int step = 0; step < TOP_LEVEL_FORM_STEPS; ++step) {
        if (!IsValidHandle(h)) return 0;
        const int16_t type = GetProp(h, PR_TYPE);
        if (type == OT_FORM) return h;
        // An untyped object stays where it is and so runs out of steps.
        if (type > 0) h = GetProp(h, PR_PARENT);
    }
    return 0;
}

void MarkForRepaint(ObjectHandle h) {
    if (!IsValidHandle(h)) return;
    // Every parent read once for the whole marking, not once for every object marked.
    ChildControlLists children;
    ListChildren(children, true);
    MarkSubtree(children, h, 0);
}

ObjectHandle HitTest(int16_t x, int16_t y) {
    for (int i = MAX_OBJECT_HANDLE; i >= 0; --i) {
        const ObjectHandle f = FormList[i];
        if (f == 0 || !IsForm(f) || GetProp(f, PR_VISIBLE) == 0) continue;
        if (!StrictlyInside(x, y, GetProp(f, PR_LEFT), GetProp(f, PR_TOP), GetProp(f, PR_WIDTH),
                            GetProp(f, PR_HEIGHT))) {
            continue;
        }
        // The controls of a minimized form keep their last absolute
        // positions, which may lie under its title bar now; they are not on
        // the screen, so the bar answers for itself.
        if (GetProp(f, PR_WINSTATE) == WS_MINIMIZED || OnFormFrame(f, x, y)) return f;
        return HitTestChildren(f, x, y);
    }
    return 0;
}

ObjectHandle HitTestChildren(ObjectHandle container, int16_t x, int16_t y) {
    return HitTestBelow(container, x, y, 0);
}

void BringToFront(ObjectHandle form) {
    if (form == 0) return;
    // Every entry but the form's own closes up, in order; the form goes on
    // the end. Entry 0 (the desktop) never moves.
    int kept = 1;
    bool found = false;
    int end = 1;
    for (; end < OBJECT_TABLE_ENTRIES && FormList[end] != 0; ++end) {
        if (FormList[end] == form) {
            found = true;
        } else {
            FormList[kept++] = FormList[end];
        }
    }
    if (!found) return;
    FormList[kept++] = form;
    for (; kept < end; ++kept) FormList[kept] = 0;
}

// ---- Layout ------------------------------------------------------------------------------

void ClientOrigin(ObjectHandle container, int16_t& x, int16_t& y) {
    if (IsForm(container)) {
        x = static_cast<int16_t>(GetProp(container, PR_LEFT) + 2);
        y = static_cast<int16_t>(GetProp(container, PR_TOP) + TitleHeight);
    } else {
        x = GetProp(container, PR_ABSLEFT);
        y = GetProp(container, PR_ABSTOP);
    }
}

bool IsChildControl(ObjectHandle a, ObjectHandle parent) {
    return a != parent && IsValidHandle(a) && ObjectTable[a].inUse != 0 && GetProp(a, PR_PARENT) == parent &&
           !IsForm(a);
}

void ListChildControls(ChildControlLists& lists) { ListChildren(lists, false); }

bool LayOutChild(ObjectHandle parent, ObjectHandle a) {
    if (IsForm(parent) && GetProp(parent, PR_WINSTATE) == WS_MINIMIZED) return false;
    int16_t x = 0;
    int16_t y = 0;
    ClientOrigin(parent, x, y);
    SetProp(a, PR_ABSLEFT, static_cast<int16_t>(x + GetProp(a, PR_LEFT)));
    SetProp(a, PR_ABSTOP, static_cast<int16_t>(y + GetProp(a, PR_TOP)));
    if (GetProp(parent, PR_SHOWN) != 0 && GetProp(a, PR_VISIBLE) != 0) SetProp(a, PR_SHOWN, 1);
    return true;
}
