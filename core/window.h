// Window management: the form section of the dispatcher (dragging by the
// title bar, resizing by the grip, the close, maximize/restore and minimize
// buttons) and the switch between a form's window states.
//
// Builds on: dispatch.h (the entry values), objects.h, forms.h, globals.h,
// hierarchy.h. State: none.
#pragma once

#include "core/dispatch.h"

// The form section: runs in every pass whose target is a form (the desktop
// included); entry.rx and entry.ry are not the form's, it recomputes them
// from PR_LEFT and PR_TOP.
void DispatchForm(const DispatchEntry& entry);
