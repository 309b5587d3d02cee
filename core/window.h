// Window management: the form section of the dispatcher (dragging by the
// title bar, resizing by the grip, the close, maximize/restore and minimize
// buttons) and the switch between a form's three window states.
//
// Title-bar regions, relative to the form's top-left corner (rx, ry), W and
// H its size, T the title height; every bound strict:
//
//   drag area   rx < W - 3T,              ry < T          on a press
//   grip        rx > W - 10,              ry > H - 10     on a press
//   close       W - T + 2  < rx < W - 2,     2 < ry < T - 2   on a click
//   max/restore W - 2T + 2 < rx < W - T - 2, 2 < ry < T - 2   on a click
//   minimize    W - 3T + 4 < rx < W - 2T,    2 < ry < T - 2   on a click
//
// The outline loops that follow the mouse while a form is dragged or resized
// draw, so they live in gfx/ (gfx/outline.h), which core never includes. The
// form section reaches them through two hooks that the program sets at its
// graphics start-up, to TrackFormMove and TrackFormResize. While a hook is
// unset (tests of the object model, a program without graphics), a press in
// its region tracks nothing: the distance is 0 and the form stays put.
//
// How the form section behaves where a window could be managed more than one way:
// - Restoring a minimized form shows it again (PR_SHOWN back to PR_VISIBLE,
//   as creation set it), so a control that first becomes visible after the
//   restore is laid out as shown.
// - Minimized bars that would run off the right edge of the screen wrap to
//   the row above, ScreenWidth / 100 slots per row: the bar of a form created
//   late stays on the screen with its buttons, so it can be restored. Where
//   the bottom row has room (every demonstration screen but 320 x 240) the
//   slots are x = 100 x (k - 1) on the bottom row, k counting the forms
//   created before.
//
// Builds on: dispatch.h (the entry values), objects.h, forms.h, globals.h,
// hierarchy.h (MarkForRepaint). State: the two tracking hooks.
#pragma once

#include <cstdint>

#include "core/dispatch.h"
#include "core/forms.h"

// Width of a minimized form's bar, and of its slot on the bottom row.
inline constexpr int16_t MINIMIZED_WIDTH = 100;
// A resize leaves a form at least this wide, and at least T + 10 high.
inline constexpr int16_t FORM_MIN_WIDTH = 100;
inline constexpr int16_t FORM_MIN_HEIGHT_BELOW_TITLE = 10;

// A loop that follows the mouse from a press on the form until a button
// changes, and leaves in dx, dy the mouse's start position minus its end.
using FormTracker = void (*)(ObjectHandle form, int16_t& dx, int16_t& dy);
// Set by the program at start-up; null (as at program start) tracks nothing.
extern FormTracker FormMoveTracker;
extern FormTracker FormResizeTracker;

// The form section: runs in every pass whose target is a form (the desktop
// included); entry.rx and entry.ry are not the form's, it recomputes them
// from PR_LEFT and PR_TOP.
void DispatchForm(const DispatchEntry& entry);

// Switches form to WS_NORMAL, WS_MINIMIZED or WS_MAXIMIZED when the step is
// one of normal <-> maximized, either -> minimized, minimized -> normal,
// saving and restoring the normal rectangle, and marks the whole screen for
// repainting. Form 0, and every other pair of states, changes nothing.
void SetFormState(ObjectHandle form, int16_t state);

// Both hooks back to unset, for tests (CoreReset calls it).
void WindowReset();
