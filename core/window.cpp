// The form section of the dispatcher.
#include "core/window.h"

// Forms do not move, resize or change state yet: the section takes its
// place in the dispatcher and does nothing.
void DispatchForm(const DispatchEntry&) {}
