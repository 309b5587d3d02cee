// The event dispatcher: once per pass of the main loop, after input posting,
// it turns the event flags of one object (the pass's target) into changes
// of state: focus and form activation on a press, then the behaviour of the
// target's type. It never paints; it changes properties and marks objects
// for repainting, and the painting walk of the same pass draws the result.
//
//   DispatchEvents --> focus, activation (BringToFront, MarkForRepaint)   (dispatch.cpp)
//                  --> one section by type:  form       DispatchForm      (window.h)
//                                            button, check box, option box,
//                                            scroll bar  Dispatch...      (controls.cpp)
//                                            text box    DispatchTextBox  (textbox.cpp)
//                                            list box    DispatchListBox  (listbox.cpp)
//   the sections --> key and button repeat                                 (repeat.cpp)
//                --> the cursor of text and list boxes                    (box_cursor.cpp)
//
// Calls go down this picture only: the entry calls the sections, the
// sections the repeat and the box cursor, and nothing calls back up.
//
// Text and list boxes share the key taking below: a held key repeats after
// half a second, then at most once per change of the clock. The left button
// is taken by the same rule, so an arrow of a scroll bar steps once on the
// press and repeats by the clock while it is held, however fast passes run.
//
// Builds on: objects.h, forms.h, globals.h (FocusHandle, ActiveForm),
// hierarchy.h, metrics.h (the measurements the painter draws by too), memo.h
// (the line stores of text and list boxes), platform.h (the DOS time of
// day). State: KeyPressTime, KeyRepeatTime, ButtonPressTime,
// ButtonRepeatTime (repeat.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "core/objects.h"

// ---- Key and button repeat (repeat.cpp) -------------------------------------------------

// Clock times (seconds since midnight) at which a text or list box last took
// a key press, and last took any key.
extern double KeyPressTime;
extern double KeyRepeatTime;
// Clock times at which the left button last went down, and last took a step.
extern double ButtonPressTime;
extern double ButtonRepeatTime;

// A held key or button is taken again only this long after its press, and
// only once the clock has moved on from the last one taken.
inline constexpr double KEY_REPEAT_DELAY_SECONDS = 0.5;
inline constexpr double KEY_REPEAT_STEP_SECONDS = 0.005;
inline constexpr double SECONDS_PER_DAY = 86400.0;

// The time of day in seconds since midnight with hundredths, as single
// precision; it moves on about 18 times a second.
float DispatchClock();
// Seconds from an earlier clock reading to now. The clock starts again at 0
// at midnight; a reading later than now is taken as yesterday's.
double DispatchClockSince(double earlier);
// Whether target takes its key this pass: a key press always, a held key once
// the repeat delay has passed and the clock has moved on. Taking a key
// records the times.
bool DispatchTakeKey(ObjectHandle target);
// Whether the left button takes a step on target this pass: its press
// always, a hold by the same clock rule as a held key. DispatchEvents asks
// it once a pass and hands the answer to the sections (DispatchEntry), so
// that every press starts the half second, whatever it lands on.
bool DispatchTakeButton(ObjectHandle target);

// All four times back to 0, for tests (CoreReset calls it).
void DispatchReset();

// ---- Key texts ----------------------------------------------------------------------
// Extended keys are a zero byte followed by their scan code.

inline const std::string KEY_DOWN("\0\x50", 2);
inline const std::string KEY_UP("\0\x48", 2);
inline const std::string KEY_LEFT("\0\x4B", 2);
inline const std::string KEY_RIGHT("\0\x4D", 2);
inline const std::string KEY_HOME("\0\x47", 2);
inline const std::string KEY_PAGE_DOWN("\0\x51", 2);
inline const std::string KEY_PAGE_UP("\0\x49", 2);
inline const std::string KEY_END("\0\x4F", 2);
inline const std::string KEY_DELETE("\0\x53", 2);
inline const std::string KEY_ENTER("\x0D", 1);
inline const std::string KEY_BACKSPACE("\x08", 1);
inline const std::string KEY_ESCAPE("\x1B", 1);
// One-byte key texts from here to here are characters a text box takes.
inline constexpr uint8_t KEY_FIRST_PRINTABLE = 32;
inline constexpr uint8_t KEY_LAST_PRINTABLE = 252;

// ---- The dispatcher (dispatch.cpp) --------------------------------------------------------

// What every section starts from: the target and its values read at entry.
struct DispatchEntry {
    ObjectHandle target;
    int16_t type, shown, parent;
    int16_t width, height;
    int16_t mouseX, mouseY;
    int rx, ry;       // the mouse relative to the target's absolute top-left corner
    bool buttonStep;  // the left button takes a step this pass (DispatchTakeButton)
};

// One pass's dispatch. target may be 0 (then only ActiveForm's first-call
// rule applies); keyText is read, never changed.
void DispatchEvents(ObjectHandle target, int16_t mouseX, int16_t mouseY, const std::string& keyText);

// ---- The cursor of text and list boxes (box_cursor.cpp) --------------------------------------
// Both boxes keep a view scrolled by rows and columns and a cursor in it, and
// share the cursor keys and the first steps of keeping the cursor in view.

struct BoxCursor {
    int sr, sc;  // rows and columns scrolled off (0-based)
    int cr, cc;  // the cursor (1-based)
    int vr, vc;  // the cursor's place in the view: cr - sr, cc - sc
};

// The box's scroll and cursor as stored, a negative scroll read as 0 and a
// cursor below 1 as 1, and the cursor's place in the view from them.
BoxCursor DispatchReadCursor(ObjectHandle box);
// Down, Up, Left and Right move the cursor in the view, Home goes to the
// first column, Page Down and Page Up scroll by the rows in view. False,
// with nothing changed, for any other key.
bool DispatchMoveCursor(const std::string& keyText, int rows, BoxCursor& c);
// The first steps of keeping the cursor in view, after a click or a key
// moved its place in the view: a place below the last of the rows in view or
// above the first scrolls the view by one row and stays on the row at that
// edge, and the same across the cols in view; then negative scrolls are
// raised to 0, and the cursor follows from its place in the view, raised to 1.
void DispatchKeepCursorInView(int rows, int cols, BoxCursor& c);
// PR_SCROLLROW, PR_SCROLLCOL, PR_CURSORROW and PR_CURSORCOL as they stand;
// a negative scroll is stored too, and every reader takes it as 0.
void DispatchStoreCursor(ObjectHandle box, const BoxCursor& c);

// ---- Control sections (the form section is in window.h) ------------------------------------

void DispatchButton(const DispatchEntry& entry);
void DispatchCheckBox(const DispatchEntry& entry);
void DispatchOptionBox(const DispatchEntry& entry);
void DispatchScrollBar(const DispatchEntry& entry);
void DispatchTextBox(const DispatchEntry& entry, const std::string& keyText);
void DispatchListBox(const DispatchEntry& entry, const std::string& keyText);

// What the list box section does in a pass without a click or a key, done
// at once: the cursor back on an item and the view back on the cursor. The
// box is marked when either moved. For an application that has changed a
// box's PR_COLUMNS (or its store, size, scroll or cursor) in a pass in which
// the box was not the target: the section would set the box right only when
// it is next one, and the paint in between would show the cursor on no item.
// Anything but a list box is left alone.
void FitListBoxCursor(ObjectHandle box);
