// The demonstration program: the toolkit's one application.
//
// The entry asks for a screen resolution on the text screen, builds a desktop
// and four demonstration forms (a list box with its scroll bar and label, a
// text box, four check boxes, four option boxes) and, once the graphics
// start-up and event loop are in, runs them until Escape.
//
//   main -> DemoRun: DemoStartUp -> (graphics start-up) -> BuildDemoObjects -> (line stores, event loop)
//
// The program owns one property record per object, zero until creation, and
// reads and writes them directly by offset (core's Record... helpers).
//
// Builds on: core, platform (the console). State: the seventeen records below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// Empty toolkit tables, the title bar height and the five default colours.
void DemoSetUpToolkit();
// One typed line as a menu choice: a whole number (optional sign, decimal
// digits) with any spaces or tabs around it, and a CR of a CRLF line ignored.
// False for anything else, including an empty line.
bool DemoParseChoice(std::string_view line, int& choice);
// ScreenWidth and ScreenHeight from the menu's choice table; false (and the
// globals untouched) for a choice outside 1 to 5.
bool DemoSetResolution(int choice);
// Sets up the toolkit, shows the resolution menu and reads one line. Returns
// only on a valid choice; otherwise the program ends at once, silently, with
// status 0, still on the text screen.
void DemoStartUp();

// ---- Objects -------------------------------------------------------------------------------

// The desktop, the four forms and their controls, in the fixed order that
// gives the desktop handle 1, with the program's settings written straight
// into the scroll bar, list box and text box records.
void BuildDemoObjects();

// ---- Line stores, main loop -------------------------------------------------------------

// The list box's store (25 lines of 7 characters: line 0 blank, then "1Line"
// to "22Line") and the text box's (200 empty lines of 100), their handles
// written to PR_LINESTORE.
void DemoCreateLineStores();

// ---- Entry ---------------------------------------------------------------------------------

// The whole program, as main runs it: start-up, then the construction (the
// graphics start-up, line stores and event loop take their places around it).
// Returns the exit status; a choice outside the menu never returns.
int DemoRun();
