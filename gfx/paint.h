// Painting: the five drawing primitives every form and control is made of,
// the painter of one object, and the walk that paints what is marked.
//
//   PaintAllForms: child lists read once; FormList bottom to top, clip = the form's
//                  rectangle, a form over what a lower one drew marked again
//     LayoutAndPaint(form): PaintObject(form), then each child control placed
//                           from its parent's client origin and painted, depth first;
//                           then the form's title bar and grip again over any control across them
//       PaintObject: forms | buttons, labels, check/option boxes, scroll bars | text and list boxes
//         DrawBevelBox, DrawBevelFrame, DrawGlyphButton, DrawTextAt, DrawTextInBox
//           kernel: DrawLine, FillBox, DrawBox, FillCircle, PrintText
//
// The primitives keep no state and draw straight into the frame buffer
// through whatever clip rectangle the kernel holds; PaintObject draws one
// object only while its PR_PAINTED is 0 and then sets it, so a walk redraws
// exactly what MarkForRepaint (core/hierarchy.h) marked since the last one.
// Corner pairs are inclusive; coordinates that leave the 16-bit range are
// held at its ends, so no sum wraps a drawing round to the other side.
//
// Builds on: core (objects, forms, globals, hierarchy, and metrics for the
// measurements the dispatcher clicks by), kernel (drawing and text), memo
// (the line stores of text and list boxes). State: none.
#pragma once

#include <cstdint>
#include <string>

#include "core/metrics.h"
#include "core/objects.h"

// ---- Glyphs of DrawGlyphButton ---------------------------------------------------------
// Any other code draws the button alone.

inline constexpr int16_t GlyphNone = 0;
inline constexpr int16_t GlyphClose = 1;
inline constexpr int16_t GlyphMaximize = 2;
inline constexpr int16_t GlyphRestore = 3;
inline constexpr int16_t GlyphMinimize = 4;
inline constexpr int16_t GlyphCheck = 5;
inline constexpr int16_t GlyphOption = 6;
inline constexpr int16_t GlyphArrowUp = 7;
inline constexpr int16_t GlyphArrowDown = 8;
inline constexpr int16_t GlyphArrowLeft = 9;
inline constexpr int16_t GlyphArrowRight = 10;
inline constexpr int16_t GlyphGrip = 11;

// Text in the 8 x 16 font the mode set selects: columns step by
// TEXT_CELL_WIDTH (core/metrics.h), wrapped lines of boxed text by 15.
inline constexpr int WRAPPED_LINE_STEP = 15;
inline constexpr char LINE_SEPARATOR = '\r';

// ---- Primitives -----------------------------------------------------------------------------

// The inside filled, then the top and left edges in light, the bottom and
// right edges in dark: the corners (x2, y1) and (x1, y2) end up dark.
void DrawBevelBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue light, ColourValue fill,
                  ColourValue dark);
// The four edges of DrawBevelBox without the fill.
void DrawBevelFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue light, ColourValue dark);
// A square button covering size + 1 pixels each way from (x, y), with one of
// the glyphs above drawn on it in glyphColour.
void DrawGlyphButton(int16_t x, int16_t y, int16_t size, int16_t glyph, ColourValue light, ColourValue fill,
                     ColourValue glyphColour, ColourValue dark);
// One line of text, the first cell's top-left corner at (x, y); a zero byte ends it.
void DrawTextAt(int16_t x, int16_t y, const std::string& text, ColourValue foreground, ColourValue background);
// Text laid out in the box: one line centred vertically when it fits across
// and holds no carriage return, otherwise pieces cut at each return and at
// the box width, 15 pixels apart from the top edge down. align 0 is left, 1
// centred. Only the text cells are painted.
void DrawTextInBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& text, int16_t align,
                   ColourValue foreground, ColourValue background);

// ---- The painter and the walk ---------------------------------------------------------------

// Draws the object when its PR_PAINTED is 0 (a form only when visible, a
// control only when shown), then sets PR_PAINTED to 1, drawn or not. Writes
// nothing else but a scroll bar's PR_VALUE, which it clamps into range.
void PaintObject(ObjectHandle handle);
// One painting walk: every form from the bottom of the FormList to the top,
// each clipped to its rectangle including the column and row at left + width
// and top + height, is painted by LayoutAndPaint (the walk's own step, in
// paint.cpp): the form if marked, then its child controls laid out and
// painted in handle order, depth first, the children of a minimized form
// skipped. Afterwards the clip is the whole screen again. A form
// that overlaps anything a form below it drew in this walk is marked and
// drawn again, so what is behind never shows through what is in front. A
// form's title bar and grip stay above its controls: drawn again over any
// control of the form drawn across them in the same walk.
void PaintAllForms();
