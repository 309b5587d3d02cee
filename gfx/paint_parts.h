// Inside the painter: the properties PaintObject reads once for every object,
// the drawing of each group of types, and the number rules they share.
// Not for use outside gfx.
//
// Builds on: paint.h, core/metrics.h (the measurements and number rules
// the dispatcher goes by too). State: none.
#pragma once

#include <cstdint>
#include <string>

#include "core/metrics.h"
#include "gfx/paint.h"

// What the common frame reads before drawing. For a form x and y are its
// PR_LEFT and PR_TOP, for a control its PR_ABSLEFT and PR_ABSTOP.
struct PaintedObject {
    ObjectHandle handle;
    int16_t type;
    int16_t x, y, width, height;
    int16_t style;
    int16_t winState;
    ColourValue text, face, light, dark;
    std::string caption;
};

// Inclusive corners of a part of the screen.
struct PaintedArea {
    int left, top, right, bottom;
};

// One file per group of types.
void PaintForm(const PaintedObject& object);
// The parts of a form PaintForm draws over its body, in this order: the
// title bar with its caption and buttons, then the grip while the form shows
// one (FormShowsGrip). The walk draws them again over any control of the
// form that was drawn across them, and the hit test gives them to the form.
void PaintFormTitleBar(const PaintedObject& form);
void PaintFormGrip(const PaintedObject& form);
// Where those two are drawn: the bar from the form's top edge down to
// TitleHeight below it, the grip's button in the far corner.
PaintedArea FormTitleBarArea(const PaintedObject& form);
PaintedArea FormGripArea(const PaintedObject& form);
void PaintButton(const PaintedObject& object);
void PaintLabel(const PaintedObject& object);
void PaintCheckOrOption(const PaintedObject& object);
void PaintScrollBar(const PaintedObject& object);
void PaintTextBox(const PaintedObject& object);
void PaintListBox(const PaintedObject& object);

// ---- The primitives on int coordinates ------------------------------------------------------
// The painters add offsets in int; these hold each coordinate to the 16-bit
// range (ClampCoord) on the way into the primitive of the same name.

void BevelBoxAt(int x1, int y1, int x2, int y2, ColourValue light, ColourValue fill, ColourValue dark);
void BevelFrameAt(int x1, int y1, int x2, int y2, ColourValue light, ColourValue dark);
void GlyphButtonAt(int x, int y, int size, int16_t glyph, ColourValue light, ColourValue fill,
                   ColourValue glyphColour, ColourValue dark);
void TextAt(int x, int y, const std::string& text, ColourValue foreground, ColourValue background);
void TextInBoxAt(int x1, int y1, int x2, int y2, const std::string& text, int16_t align, ColourValue foreground,
                 ColourValue background);

// ---- Number rules ------------------------------------------------------------------------
// R, round half to even, and the scroll thumb's place are the dispatcher's
// too: RoundHalfEven and ScrollThumbGeometry (core/metrics.h).

// A coordinate computed in int, held to the 16-bit range the kernel takes.
int16_t ClampCoord(int value);
