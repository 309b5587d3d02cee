// The measurements and number rules that the dispatcher and the painter both
// go by: what a person clicks is worked out from the same numbers as what is
// drawn there, so a control cannot be drawn one way and clicked another.
//
// Builds on: nothing. State: none.
#pragma once

#include <cstdint>

// ---- Scroll bar controls ----------------------------------------------------------------
// Square arrow buttons as wide as the bar is thick at its two ends, the
// channel between them. The thumb's track is the channel less the 4 pixels
// of its margins; the thumb itself is placed by the calls at the end.

inline constexpr int SCROLL_TRACK_MARGINS = 4;
// PR_ORIENTATION: 1 vertical, 0 or 2 horizontal; a bar of any other value
// is neither drawn nor moved.
inline bool ScrollBarIsVertical(int16_t orientation) { return orientation == 1; }
inline bool ScrollBarIsHorizontal(int16_t orientation) { return orientation == 0 || orientation == 2; }
// The track of a bar length pixels long and thickness pixels thick.
inline int ScrollBarTrack(int length, int thickness) { return length - 2 * thickness - SCROLL_TRACK_MARGINS; }

// ---- Text and list boxes -------------------------------------------------------------
// Both boxes show their store's lines in cells of the 8 x 16 font, the first
// cell BOX_FRAME pixels inside the box's top-left corner. A text box may
// carry a bar BOX_BAR pixels thick down its right edge, along its bottom
// edge, or both (PR_SCROLLBARS); from the box's edge, L its height (or width):
//
//   0 .. 10      10 .. L - 20      L - 20 .. L - 10      L - 10 .. L
//   arrow        channel           arrow                 corner
//
// The thumb's track is the channel less the thumb's margins, as on a scroll
// bar control: L less BOX_BAR_TRACK_MARGIN in all.

inline constexpr int TEXT_CELL_WIDTH = 8;    // columns step by this many pixels
inline constexpr int TEXT_CELL_HEIGHT = 16;  // and rows by this many
inline constexpr int BOX_FRAME = 2;
inline constexpr int BOX_BAR = 10;  // a built-in bar's thickness, and the side of its arrows
inline constexpr int BOX_BAR_TRACK_MARGIN = 3 * BOX_BAR + SCROLL_TRACK_MARGINS;
// A list box shows an item cell only when it ends at least this many
// characters short of the characters that fit across the box.
inline constexpr int LIST_CELL_END_MARGIN = 2;

// PR_SCROLLBARS of a text box.
inline constexpr int16_t SCROLLBARS_VERTICAL = 1;
inline constexpr int16_t SCROLLBARS_HORIZONTAL = 2;
inline constexpr int16_t SCROLLBARS_BOTH = 3;
// The bars a PR_SCROLLBARS value puts down the right edge, and along the
// bottom: 1 or 0, so that they count in sums.
inline int VerticalBarsOf(int16_t bars) { return bars == SCROLLBARS_VERTICAL || bars == SCROLLBARS_BOTH ? 1 : 0; }
inline int HorizontalBarsOf(int16_t bars) {
    return bars == SCROLLBARS_HORIZONTAL || bars == SCROLLBARS_BOTH ? 1 : 0;
}

// The whole text rows and character columns that fit inside a box's frame,
// beside hb bars along its bottom and vb down its right edge (truncated
// towards zero, so a box too small for one gives 0 or less).
inline int BoxTextRows(int height, int hb) { return (height - BOX_FRAME - BOX_BAR * hb) / TEXT_CELL_HEIGHT; }
inline int BoxTextColumns(int width, int vb) { return (width - BOX_FRAME - BOX_BAR * vb) / TEXT_CELL_WIDTH; }
// The item columns a list box shows: cells of cellWidth characters (1 or
// more) across the character columns that fit, none when not one fits.
inline int ListCellsInView(int columns, int cellWidth) {
    const int cells = (columns - LIST_CELL_END_MARGIN) / cellWidth;
    return cells > 0 ? cells : 0;
}

// ---- Forms --------------------------------------------------------------------------------

// The resize grip in a form's far corner: a press more than RESIZE_GRIP_SIZE
// right and down into the form (rx > W - 10, ry > H - 10) is on it, and it
// is drawn as a glyph button of side GRIP_BUTTON_SIZE reaching the corner,
// inside the part that takes the press. When it shows: FormShowsGrip (forms.h).
inline constexpr int16_t RESIZE_GRIP_SIZE = 10;
inline constexpr int GRIP_BUTTON_SIZE = 8;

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
