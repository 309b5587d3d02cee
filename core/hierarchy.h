// The object tree: which form holds an object, marking for repaint, the
// object under a screen point, and the stacking order of the forms.
//
// Objects hang from each other through PR_PARENT: every form under the
// desktop (handle 1), controls under a form or another control. Forms stand
// in screen coordinates; a control's PR_LEFT and PR_TOP count from its
// parent's client origin, and the painting walk (gfx) turns them into
// PR_ABSLEFT and PR_ABSTOP on every pass through LayOutChild below. Hit tests
// use the absolute positions of the last walk.
//
//   FormList (bottom .. top)      desktop 1
//                                  +-- form --+-- control -- control ...
//                                  |          +-- control
//                                  +-- form ...
//
// Builds on: objects.h, forms.h, globals.h. State: none of its own; it reads
// and writes the object table, the FormList and RepaintPending.
#pragma once

#include <cstdint>

#include "core/objects.h"

// A descendant chain without repetition visits each of the 100 handles at
// most once, so no walk of a well-formed tree goes deeper; a deeper walk is
// going round a loop of PR_PARENT links and stops there instead.
inline constexpr int HIERARCHY_MAX_DEPTH = MAX_OBJECT_HANDLE;
// Parent steps TopLevelForm takes before it gives up: a control more than
// nine steps below its form has no form.
inline constexpr int TOP_LEVEL_FORM_STEPS = 10;

// The form that holds h (h itself for a form); 0 for a handle outside 1 to
// 100, an untyped object, or a chain that reaches no form in ten steps.
ObjectHandle TopLevelForm(ObjectHandle h);
// The one way to ask for a repaint: clears PR_PAINTED on h and every
// descendant and sets RepaintPending (globals.h says who clears it); a
// handle outside 1 to 100 changes nothing.
void MarkForRepaint(ObjectHandle h);
// The object under the screen point: the topmost visible form that holds it
// strictly inside its edges, then the deepest shown control there; 0 on no
// form. A minimized form answers for itself: its controls are not drawn. So
// does a form on its title bar (the rows from its top edge to TitleHeight
// below it) and on its grip while it shows one, whatever controls lie there:
// the painter keeps both above the controls, and a form at its least size
// can always be dragged and grown back.
ObjectHandle HitTest(int16_t x, int16_t y);
// The deepest shown descendant of the container under the point, or the
// container itself; among overlapping siblings the highest handle wins.
ObjectHandle HitTestChildren(ObjectHandle container, int16_t x, int16_t y);
// Moves a form at FormList index 1 or above to the top, the forms above it
// one entry down. A form not in the list there (the desktop included)
// changes nothing.
void BringToFront(ObjectHandle form);

// ---- Layout, for the painting walk ---------------------------------------------------

// The point a container's children count from: a form's PR_LEFT + 2 and
// PR_TOP + TitleHeight, a control's absolute position.
void ClientOrigin(ObjectHandle container, int16_t& x, int16_t& y);
// Whether a is a control hanging directly from parent: in use, not parent
// itself, PR_PARENT = parent, and not a form (forms are walked by stacking order).
bool IsChildControl(ObjectHandle a, ObjectHandle parent);
// The child controls of every object at once, each list in ascending handle
// order: what IsChildControl finds scanning all handles at each parent, read
// in one pass, for walks that change no PR_PARENT or PR_TYPE on the way.
struct ChildControlLists {
    ObjectHandle first[OBJECT_TABLE_ENTRIES];  // lowest child control of each handle, 0 for none
    ObjectHandle next[OBJECT_TABLE_ENTRIES];   // the next higher sibling, 0 after the last
};
void ListChildControls(ChildControlLists& lists);
// Places the child control a of parent: absolute position from the parent's
// client origin, and PR_SHOWN set to 1 when both the parent is shown and a is
// visible (never cleared). False, with a left alone, when parent is a
// minimized form: its children are neither laid out nor painted.
bool LayOutChild(ObjectHandle parent, ObjectHandle a);
