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

// ---- Scroll thumbs ------------------------------------------------------------------
// A scroll bar control and a text box's built-in bars work alike: the thumb
// stands for a page of the values min to max + page spread over a track of
// t pixels, ratio = (max - min + page) / t values a pixel, in double
// precision. The painter places the thumb from the value, the dispatcher the
// value from a press on the track; both by the two calls below.

// Where the thumb is drawn: length n (its two corners n apart, so it covers
// n + 1 pixels) and offset p from the channel start,
//   n = R(page / ratio + 2), p = R((value - min) / ratio + 1).
// False, with n and p untouched, when max - min + page is 0: the ratio is 0
// and the caller decides. A track of 0 pixels gives the thumb the ratio takes
// as the track shrinks to nothing: length 2 at offset 1, filling the
// channel's inside.
bool ScrollThumbGeometry(int min, int max, int page, int value, int track, int16_t& length, int16_t& offset);
// The value a press on the track gives, the thumb's centre under the mouse:
//   thumb = R(page / ratio), value = R((mouse - thumb / 2 - start) x ratio + min),
// mouse the press's distance from the bar's start, start the distance the
// rule takes off it (a scroll bar's arrow side + 2, a text box's bar
// thickness). A track of 0 pixels, or a range of 0, gives no ratio to go by:
// the value stays as it is.
int ScrollTrackValue(int mouse, int start, int min, int max, int page, int track, int value);
