// The toolkit's shared globals: focus, active form, repaint flag, screen
// metrics, default colours.
//
// Builds on: objects.h (handles, colour values). State: the globals below;
// CoreReset returns them and the object model's tables to program start.
#pragma once

#include <cstdint>

#include "core/objects.h"

// TitleHeight at program start, and what a program sets that keeps the usual bar.
inline constexpr int16_t DEFAULT_TITLE_HEIGHT = 20;

// ---- Shared globals -----------------------------------------------------------------
// Colours are colour values (red in bits 16-23, green 8-15, blue 0-7; in
// 8-bit modes the palette index). Creation copies the current default colours
// into each record, so changing them later leaves existing objects alone.

extern ObjectHandle FocusHandle;  // focused object, 0 at start; changed only by the dispatcher
extern ObjectHandle ActiveForm;   // the active form, 0 when none
extern int16_t RepaintPending;    // non-zero once a repaint was asked for: see below
extern int16_t ScreenWidth;       // graphics screen size in pixels, set by the application
extern int16_t ScreenHeight;
extern int16_t TitleHeight;       // every form's title bar height in pixels (DEFAULT_TITLE_HEIGHT)
extern int16_t ColourDepth;       // bits per pixel asked of the mode search (32)

extern ColourValue ColourFace;         // default face of forms and controls
extern ColourValue ColourHighlight;    // light bevel edge
extern ColourValue ColourShadow;       // dark bevel edge
extern ColourValue ColourActiveTitle;  // title bar of the active form
extern ColourValue ColourFieldFace;    // face of text and list boxes
extern ColourValue ColourGlyph;        // glyph colour; never assigned, stays 0

// RepaintPending, who sets it and who clears it. There is one way to ask for
// a repaint: MarkForRepaint (hierarchy.h), which clears PR_PAINTED on the
// object and its descendants and sets RepaintPending. The dispatcher's
// sections, the application, and the painting walk (when a form must be
// drawn again over what a form below it drew) all ask so; nothing else sets
// the flag. The main loop reads it before its paint, hides the pointer
// around the paint when it is set, and clears it after the paint: as the
// walk may set it again on its way, the loop reads it once, before.
// Every table and global of the core back to its state at program start.
void CoreReset();
