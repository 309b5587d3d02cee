// The measurements and number rules that the dispatcher and the painter both
// go by: what a person clicks is worked out from the same numbers as what is
// drawn there, so a box cannot be drawn one way and clicked another.
//
// Builds on: nothing. State: none.
#pragma once

#include <cstdint>

// ---- Number rules -------------------------------------------------------------------

// R(x): x to the nearest integer, an exact half to the even neighbour, held to
// the 16-bit range (a ratio blown up by a tiny track gives the nearest end,
// never an overflow); NaN gives 0.
int16_t RoundHalfEven(double x);
