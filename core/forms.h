// Forms and controls: type codes and style bits, captions, the stacking
// order of the forms, and creation.
//
//   CaptionTable[handle]: the object's text      FormList: stacking order of forms
//
// Builds on: objects.h. State: CaptionTable, FormList.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/objects.h"

// ---- Type codes and style bits ----------------------------------------------------

inline constexpr int16_t OT_FORM = 1;
inline constexpr int16_t OT_BUTTON = 2;
inline constexpr int16_t OT_LABEL = 3;
inline constexpr int16_t OT_CHECKBOX = 4;
inline constexpr int16_t OT_OPTIONBOX = 5;
inline constexpr int16_t OT_TEXTBOX = 6;
inline constexpr int16_t OT_LISTBOX = 7;
inline constexpr int16_t OT_SCROLLBAR = 8;

// Form style bits (PR_STYLE of forms).
inline constexpr int16_t FS_NOCLOSE = 1;
inline constexpr int16_t FS_NOMINIMIZE = 8;
inline constexpr int16_t FS_NOMAXIMIZE = 16;
inline constexpr int16_t FS_NOMOVE = 32;
inline constexpr int16_t FS_NORESIZE = 64;
// The desktop keeps only its close button.
inline constexpr int16_t FS_DESKTOP = FS_NOMINIMIZE + FS_NOMAXIMIZE + FS_NOMOVE + FS_NORESIZE;

// Control style bits (PR_STYLE of buttons, labels, check and option boxes).
inline constexpr int16_t CS_CENTRE = 1;   // caption centred, else left-aligned
inline constexpr int16_t CS_NOFRAME = 4;  // labels, check and option boxes: no bevelled box

// Whether h is a form (a handle outside the table reads as no type: not one).
inline bool IsForm(ObjectHandle h) { return GetProp(h, PR_TYPE) == OT_FORM; }

// Window states (PR_WINSTATE).
inline constexpr int16_t WS_NORMAL = 0;
inline constexpr int16_t WS_MINIMIZED = 1;
inline constexpr int16_t WS_MAXIMIZED = 2;

// A form shows its resize grip (its measurements are in metrics.h), and a
// press there resizes the form, while the form is resizable and in the
// normal state.
inline bool FormShowsGrip(int16_t style, int16_t winState) {
    return (style & FS_NORESIZE) == 0 && winState == WS_NORMAL;
}

// ---- Captions, stacking order and creation ----------------------------------------------

// Text of every object by handle: a form's title, the text drawn on a button,
// label, check or option box. The application may replace entries at any time.
extern std::string CaptionTable[OBJECT_TABLE_ENTRIES];
// Stacking order of the forms: a prefix of handles from entry 0 (the desktop)
// to the topmost form, then zeros.
extern ObjectHandle FormList[OBJECT_TABLE_ENTRIES];

// The caption entry of a handle; a handle outside 0 to 100 gives entry 0.
std::string& CaptionOf(ObjectHandle handle);

// Both creations first clear the whole record, so every property they do not
// set reads 0 even when the record was used before. The new handle is left in
// the record's PR_HANDLE (0 when the table is full: the object is inert).

// Registers a form and puts it on top of the FormList. The first object
// registered (handle 1) becomes the desktop: the whole screen, maximized, no
// parent, no colours, the geometry arguments ignored.
void CreateForm(uint8_t* record, size_t sizeBytes, int16_t visible, int16_t left, int16_t top,
                int16_t width, int16_t height, const std::string& caption);
template <size_t N>
void CreateForm(uint8_t (&record)[N], int16_t visible, int16_t left, int16_t top, int16_t width,
                int16_t height, const std::string& caption) {
    CreateForm(record, N, visible, left, top, width, height, caption);
}

// Registers a control of the given OT_ type under a registered parent record
// (form or control); left and top are relative to the parent's client origin.
// A parent record that is not in the table gives parent handle 0.
void CreateControl(uint8_t* record, size_t sizeBytes, const uint8_t* parentRecord, int16_t type,
                   int16_t visible, int16_t left, int16_t top, int16_t width, int16_t height,
                   const std::string& caption);
template <size_t N>
void CreateControl(uint8_t (&record)[N], const uint8_t* parentRecord, int16_t type, int16_t visible,
                   int16_t left, int16_t top, int16_t width, int16_t height,
                   const std::string& caption) {
    CreateControl(record, N, parentRecord, type, visible, left, top, width, height, caption);
}

// The three toolkit tables (object table, captions, form list) emptied.
void CreateObjectTables();
