// The demonstration program: the toolkit's one application.
//
// The entry asks for a screen resolution on the text screen, builds a desktop
// and four demonstration forms (a list box with its scroll bar and label, a
// text box, four check boxes, four option boxes), sets the graphics mode and
// runs the event loop until Escape or the desktop's close button.
//
//   main -> DemoRun: (command line) DemoStartUp -> DemoGraphicsStartUp -> BuildDemoObjects -> DemoCreateLineStores
//                    -> DemoMainLoop (DemoPass ... ) -> RestoreTextMode
//
// The program owns one property record per object, zero until creation, and
// reads and writes them directly by offset (core's Record... helpers).
//
// Builds on: program (the standard settings, the screen sizes, the graphics
// start-up), core (objects, dispatch, input), gfx (the painting walk), svga
// (mode set and text mode), pointer, xms and memo (the line stores), export
// (the screenshot), platform (the console). State: the seventeen records and
// the loop's snapshot below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/objects.h"

// ---- The program's property records ---------------------------------------------------
// One size per type, each at least what the toolkit touches for that type.

inline constexpr size_t DEMO_FORM_RECORD_BYTES = 100;
inline constexpr size_t DEMO_TEXTBOX_RECORD_BYTES = 100;
inline constexpr size_t DEMO_LISTBOX_RECORD_BYTES = 102;
inline constexpr size_t DEMO_SCROLLBAR_RECORD_BYTES = 88;
inline constexpr size_t DEMO_LABEL_RECORD_BYTES = 78;
inline constexpr size_t DEMO_CHECKBOX_RECORD_BYTES = 80;  // check and option boxes
inline constexpr int DEMO_BOXES_PER_FORM = 4;

extern uint8_t DesktopRecord[DEMO_FORM_RECORD_BYTES];
extern uint8_t ListFormRecord[DEMO_FORM_RECORD_BYTES];
extern uint8_t ScrollBarRecord[DEMO_SCROLLBAR_RECORD_BYTES];
extern uint8_t LabelRecord[DEMO_LABEL_RECORD_BYTES];
extern uint8_t ListBoxRecord[DEMO_LISTBOX_RECORD_BYTES];
extern uint8_t TextFormRecord[DEMO_FORM_RECORD_BYTES];
extern uint8_t TextBoxRecord[DEMO_TEXTBOX_RECORD_BYTES];
extern uint8_t CheckFormRecord[DEMO_FORM_RECORD_BYTES];
extern uint8_t CheckBoxRecord[DEMO_BOXES_PER_FORM][DEMO_CHECKBOX_RECORD_BYTES];
extern uint8_t OptionFormRecord[DEMO_FORM_RECORD_BYTES];
extern uint8_t OptionBoxRecord[DEMO_BOXES_PER_FORM][DEMO_CHECKBOX_RECORD_BYTES];

// ---- Start-up ----------------------------------------------------------------------------

// Empty toolkit tables, the title bar height and the five default colours
// (ProgramSetUpToolkit).
void DemoSetUpToolkit();
// One typed line as a menu choice: a whole number (optional sign, decimal
// digits) with any spaces or tabs around it, and a CR of a CRLF line ignored.
// False for anything else, including an empty line.
bool DemoParseChoice(std::string_view line, int& choice);
// ScreenWidth and ScreenHeight of the menu's choice, the screen sizes every
// program offers (ProgramSetResolution); false (and the globals untouched)
// for a choice outside 1 to 5.
bool DemoSetResolution(int choice);
// Sets up the toolkit, shows the resolution menu and reads one line. Returns
// only on a valid choice; otherwise the program ends at once, silently, with
// status 0, still on the text screen.
void DemoStartUp();
// The menu's choice (1 to 5) of the resolution ScreenWidth and ScreenHeight
// hold; 0 for none.
int DemoResolutionChoice();

// ---- Objects -------------------------------------------------------------------------------

// The desktop, the four forms and their controls, in the fixed order that
// gives the desktop handle 1, with the program's settings written straight
// into the scroll bar, list box and text box records.
void BuildDemoObjects();

// ---- Graphics start-up, line stores, main loop --------------------------------------------

// The snapshot of input the event loop keeps, this pass and the last.
extern int16_t InputX, LastX;
extern int16_t InputY, LastY;
extern int16_t InputButtons, LastButtons;
extern int16_t InputScan, LastScan;
// The text of the last key pressed; a single zero byte once a pass ran without one.
extern std::string KeyText;
// The object that receives this pass's events.
extern ObjectHandle EventTarget;

// F5, on the focused desktop, writes the screen to this file.
inline constexpr int16_t DEMO_SCREENSHOT_SCAN = 63;
inline constexpr const char* DEMO_SCREENSHOT_NAME = "Screen.JPG";

// The mode of the menu's size at the command line's depth (the program ends
// there when there is none), extended memory, the pointer, and the outline
// loops the form section drags and resizes with (ProgramGraphicsStartUp).
void DemoGraphicsStartUp();
// The list box's store (25 lines of 7 characters: line 0 blank, then "1Line"
// to "22Line") and the text box's (200 empty lines of 100), their handles
// written to PR_LINESTORE.
void DemoCreateLineStores();
// The program's reactions after the dispatch: the scroll bar sets the label
// and the list box's columns (the box's cursor kept on an item at once),
// F5 on the desktop writes the screenshot.
// False when the desktop was closed: the program is to end.
bool DemoPassHook();
// One pass: poll, hit test, post, dispatch, hook, paint what is marked (the
// pointer hidden around it only then), clear the events. False when the
// program is to end: the desktop closed, or Escape the key text.
bool DemoPass();
// Before the first pass: everything marked for it (MarkForRepaint of the
// desktop), since it draws everything.
void DemoLoopBegin();
// DemoLoopBegin, then passes until one says to end.
void DemoMainLoop();
// The loop's snapshot back to program start, for tests.
void DemoLoopReset();

// ---- Entry ---------------------------------------------------------------------------------

// The whole program, as main runs it with its command line (demo/options.h).
// Returns the exit status (0, back on the text screen, or after --help;
// DEMO_EXIT_BAD_OPTION, with one line on standard error, for a bad option);
// a choice outside the menu, or a mode that cannot be set, ends the program before.
int DemoRun(int argc, const char* const* argv);
