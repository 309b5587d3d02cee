// The object model: handles, the property map, the object table and property access.
//
// Every form and control is an object: a property record of bytes that the
// application owns, entered once in the global ObjectTable and from then on
// addressed by a small integer handle (1 to 100; 0 is "no object"). The
// toolkit reads and writes records only through GetProp/SetProp and their
// 32-bit twins, which find the record through the table on every call; the
// application may also address its own records directly by the same offsets
// (the Record... helpers below do that safely).
//
//   application record (bytes) <-- ObjectTable[handle] <-- GetProp(handle, PR_...)
//
// Every access is bounded by the record size given at registration: an offset
// that would leave the record reads 0 and ignores writes, as does handle 0, a
// handle outside 0 to 100, or a handle never registered. Offsets need not be
// even; the property map only uses even ones.
//
// The core's headers, one per seam: objects.h (this), forms.h (type codes,
// captions, stacking order, creation), globals.h (the shared globals and
// CoreReset), input.h (polling and posting), hierarchy.h (the object tree),
// and the dispatcher's beside them.
//
// Builds on: nothing. State: ObjectTable.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Handles and table sizes ----------------------------------------------------

using ObjectHandle = int16_t;  // 0 = no object; 1 to 100 registered objects; 1 the desktop
using ColourValue = int32_t;   // the kernel's colour value, declared alike so neither needs the other

inline constexpr int OBJECT_TABLE_ENTRIES = 101;  // indices 0 to 100, entry 0 never handed out
inline constexpr ObjectHandle MAX_OBJECT_HANDLE = 100;

// ---- Property map: offsets common to every object --------------------------------
// 16-bit signed little-endian words unless marked 32; booleans and events are -1 / 0.

inline constexpr int16_t PR_HANDLE = 0;        // the object's own handle, written by registration
inline constexpr int16_t PR_TYPE = 2;          // an OT_ code; 0 = registered but not typed
inline constexpr int16_t PR_VISIBLE = 4;       // visible flag given at creation
inline constexpr int16_t PR_SHOWN = 6;         // effective visibility (layout, minimize)
inline constexpr int16_t PR_PARENT = 8;        // parent handle; forms 1, the desktop 0
inline constexpr int16_t PR_LEFT = 10;         // forms: screen x; controls: from parent's client origin
inline constexpr int16_t PR_TOP = 12;
inline constexpr int16_t PR_WIDTH = 14;
inline constexpr int16_t PR_HEIGHT = 16;
inline constexpr int16_t PR_ABSLEFT = 18;      // controls: absolute screen x from layout
inline constexpr int16_t PR_RESTORELEFT = 18;  // forms: left saved while maximized or minimized
inline constexpr int16_t PR_ABSTOP = 20;       // controls: absolute screen y from layout
inline constexpr int16_t PR_RESTORETOP = 20;   // forms: top saved while maximized or minimized
// Offset 22 is not used.
inline constexpr int16_t PR_PAINTED = 24;      // 0 = needs painting, 1 = up to date
inline constexpr int16_t PR_STYLE = 26;        // FS_ bits for forms, CS_ bits for controls
inline constexpr int16_t PR_ORIENTATION = 26;  // scroll bars: 1 vertical, 0 or 2 horizontal
inline constexpr int16_t PR_TEXTCOLOR = 28;    // 32: caption and text colour
inline constexpr int16_t PR_FACECOLOR = 32;    // 32: face colour
inline constexpr int16_t PR_LIGHTCOLOR = 36;   // 32: top and left bevel edges
inline constexpr int16_t PR_DARKCOLOR = 40;    // 32: bottom and right bevel edges

// Events, -1 for the one pass in which they happened.
inline constexpr int16_t PR_EVLDOWN = 44;
inline constexpr int16_t PR_EVRDOWN = 46;
inline constexpr int16_t PR_EVLUP = 48;
inline constexpr int16_t PR_EVRUP = 50;
inline constexpr int16_t PR_EVLCLICK = 52;     // left up over the focused object
inline constexpr int16_t PR_EVRCLICK = 54;     // right up over the focused object
// Offsets 56 and 58 are not used but are cleared with the events.
inline constexpr int16_t PR_EVKEYDOWN = 60;    // posted on the focused object
inline constexpr int16_t PR_EVMOUSEMOVE = 62;
inline constexpr int16_t PR_EVCHANGE = 64;     // a control's value changed
inline constexpr int16_t PR_EVLHELD = 66;      // left button still down, every pass after the first
inline constexpr int16_t PR_EVRHELD = 68;
inline constexpr int16_t PR_EVLOSTFOCUS = 70;  // control lost focus, or form deactivated
inline constexpr int16_t PR_EVGOTFOCUS = 72;   // control got focus, or form activated
inline constexpr int16_t PR_EVKEYHELD = 74;
inline constexpr int16_t PR_EVKEYUP = 76;

// ---- Property map: forms (78 to 98) ---------------------------------------------
// Offset 78 is not used by forms but is cleared with their events.

inline constexpr int16_t PR_EVCLOSE = 80;
inline constexpr int16_t PR_EVMAXIMIZE = 82;
inline constexpr int16_t PR_EVRESTORE = 84;
inline constexpr int16_t PR_EVMINIMIZE = 86;
inline constexpr int16_t PR_EVMOVED = 88;
inline constexpr int16_t PR_EVRESIZED = 90;
inline constexpr int16_t PR_RESTOREWIDTH = 92;   // desktop: width a maximized form fills
inline constexpr int16_t PR_RESTOREHEIGHT = 94;  // desktop: height a maximized form fills
// Offset 96 is not used.
inline constexpr int16_t PR_WINSTATE = 98;       // a WS_ code

// ---- Property map: control state (78 to 100), never cleared per pass --------------

inline constexpr int16_t PR_VALUE = 78;       // check/option box: -1 set, 0 clear; scroll bar: position
inline constexpr int16_t PR_MIN = 80;         // scroll bar
inline constexpr int16_t PR_MAX = 82;         // scroll bar
inline constexpr int16_t PR_PAGE = 84;        // scroll bar: page size, sets the thumb length
inline constexpr int16_t PR_SCROLLROW = 78;   // text box: lines, list box: item rows scrolled off the top
inline constexpr int16_t PR_SCROLLCOL = 80;   // text box: characters, list box: item columns off the left
inline constexpr int16_t PR_CURSORROW = 82;   // 1-based
inline constexpr int16_t PR_CURSORCOL = 84;   // 1-based
inline constexpr int16_t PR_SCROLLBARS = 86;  // text box: 0 none, 1 vertical, 2 horizontal, 3 both
inline constexpr int16_t PR_LINESTORE = 88;   // text box, list box: handle of the line store
inline constexpr int16_t PR_COLUMNS = 90;     // list box: item columns per row
inline constexpr int16_t PR_SELECTED = 100;   // list box: selected item, 1-based

// Event words that ClearEventFlags resets: 44 to 76 on every typed object, to 90 on forms.
inline constexpr int16_t PR_FIRST_EVENT = 44;
inline constexpr int16_t PR_LAST_EVENT = 76;
inline constexpr int16_t PR_LAST_FORM_EVENT = 90;

// ---- Record sizes ------------------------------------------------------------------
// The standard record covers offsets 0 to 100; a type may use a shorter one.

inline constexpr size_t PROPERTY_RECORD_BYTES = 102;
inline constexpr size_t FORM_RECORD_MIN_BYTES = 100;
inline constexpr size_t BUTTON_RECORD_MIN_BYTES = 78;  // buttons and labels
inline constexpr size_t CHECKBOX_RECORD_MIN_BYTES = 80;  // check and option boxes
inline constexpr size_t TEXTBOX_RECORD_MIN_BYTES = 94;  // creation writes 32 bits at 90
inline constexpr size_t LISTBOX_RECORD_MIN_BYTES = 102;
inline constexpr size_t SCROLLBAR_RECORD_MIN_BYTES = 86;


// ---- Object table -------------------------------------------------------------------

struct ObjectEntry {
    uint8_t* record;   // the application's property record
    size_t sizeBytes;  // its size: no access reaches past it
    int16_t inUse;     // 0 free, 1 registered; never cleared
};

extern ObjectEntry ObjectTable[OBJECT_TABLE_ENTRIES];

// The lowest handle 1 to 100 not in use; 0 when all are taken.
ObjectHandle FindFreeHandle();
// Enters the record under the lowest free handle and writes that handle to its
// PR_HANDLE. With the table full (or a record too small to hold its handle) it
// gives 0, leaves the table alone, and writes 0 to PR_HANDLE if it fits.
ObjectHandle RegisterObject(uint8_t* record, size_t sizeBytes);
template <size_t N>
ObjectHandle RegisterObject(uint8_t (&record)[N]) {
    return RegisterObject(record, N);
}

// Handle 0, an unknown handle or an offset leaving the record: reads give 0, writes do nothing.
int16_t GetProp(ObjectHandle handle, int16_t offset);
void SetProp(ObjectHandle handle, int16_t offset, int16_t value);
int32_t GetPropLong(ObjectHandle handle, int16_t offset);
void SetPropLong(ObjectHandle handle, int16_t offset, int32_t value);

// End of a main-loop pass: the event words of every registered, typed object
// back to 0 (44 to 90 on forms, 44 to 76 on controls). Control state survives.
void ClearEventFlags();

// ---- Direct record access ----------------------------------------------------------
// The application's own view of its records, by the same offsets and with the
// same bounds as the accessors: outside the record reads 0, writes are dropped.

int16_t RecordGetProp(const uint8_t* record, size_t sizeBytes, int16_t offset);
void RecordSetProp(uint8_t* record, size_t sizeBytes, int16_t offset, int16_t value);
int32_t RecordGetPropLong(const uint8_t* record, size_t sizeBytes, int16_t offset);
void RecordSetPropLong(uint8_t* record, size_t sizeBytes, int16_t offset, int32_t value);

template <size_t N>
int16_t RecordGetProp(const uint8_t (&record)[N], int16_t offset) {
    return RecordGetProp(record, N, offset);
}
template <size_t N>
void RecordSetProp(uint8_t (&record)[N], int16_t offset, int16_t value) {
    RecordSetProp(record, N, offset, value);
}
template <size_t N>
int32_t RecordGetPropLong(const uint8_t (&record)[N], int16_t offset) {
    return RecordGetPropLong(record, N, offset);
}
template <size_t N>
void RecordSetPropLong(uint8_t (&record)[N], int16_t offset, int32_t value) {
    RecordSetPropLong(record, N, offset, value);
}
