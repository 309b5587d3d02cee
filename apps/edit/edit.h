// vesaedit: a plain-text editor for the files of the directory it runs in.
//
// One form fills the screen below the desktop's title bar: the buttons Open,
// Save and New, a label naming the file (", changed" once edited), the text
// box with both bars, and a line for messages. Two small forms come in front
// of it when needed: the list of the directory's files, and the question
// whether to save the changes first. While one of them is shown it alone
// takes presses and keys (EditPass routes them).
//
//   main -> EditRun: (command line) EditStartUp -> EditBuildObjects -> EditOpenAtStart
//                    -> EditMainLoop (EditPass ... ) -> RestoreTextMode
//
// The program owns one property record per object and reads and writes them
// by offset, as every program on the toolkit does.
//
// Builds on: the package (vesatk/toolkit.h), document.h, text_file.h.
// State: the records, the file's name and whether it changed, the question
// under way, the loop's snapshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/edit/document.h"
#include "vesatk/toolkit.h"

// ---- The command line ----------------------------------------------------------------------

struct EditOptions {
    int16_t depth = 32;    // bits per pixel of the mode
    int resolution = 2;    // 1) 320x240 2) 640x480 3) 800x600 4) 1024x768 5) 1280x1024
    bool help = false;
    std::string file;      // the file open at start; empty for none
    std::string record;    // --record: the file the input is recorded to; empty: none
};
inline constexpr int EDIT_EXIT_BAD_OPTION = 2;
extern EditOptions EditCommandLine;
std::string EditUsage(const std::string& program);
// False for a bad option or value, or a second file, with one line in error.
bool EditParseOptions(int count, const char* const* arguments, EditOptions& options, std::string& error);
// The recording's last comment: the command that replays it.
std::string EditReplayComment(const EditOptions& options);

// ---- Objects -------------------------------------------------------------------------------

inline constexpr size_t EDIT_RECORD_BYTES = PROPERTY_RECORD_BYTES;

extern uint8_t EditDesktop[EDIT_RECORD_BYTES];
extern uint8_t EditForm[EDIT_RECORD_BYTES];
extern uint8_t EditOpenButton[EDIT_RECORD_BYTES];
extern uint8_t EditSaveButton[EDIT_RECORD_BYTES];
extern uint8_t EditNewButton[EDIT_RECORD_BYTES];
extern uint8_t EditNameLabel[EDIT_RECORD_BYTES];
extern uint8_t EditTextBox[EDIT_RECORD_BYTES];
extern uint8_t EditMessageLabel[EDIT_RECORD_BYTES];
// The list of files.
extern uint8_t EditListForm[EDIT_RECORD_BYTES];
extern uint8_t EditListBox[EDIT_RECORD_BYTES];
extern uint8_t EditListOpen[EDIT_RECORD_BYTES];
extern uint8_t EditListCancel[EDIT_RECORD_BYTES];
// The question before changes are lost.
extern uint8_t EditAskForm[EDIT_RECORD_BYTES];
extern uint8_t EditAskLabel[EDIT_RECORD_BYTES];
extern uint8_t EditAskSave[EDIT_RECORD_BYTES];
extern uint8_t EditAskDiscard[EDIT_RECORD_BYTES];
extern uint8_t EditAskCancel[EDIT_RECORD_BYTES];

// Every object, laid out for ScreenWidth x ScreenHeight, the two small forms
// hidden; the text's store made and given to the text box.
void EditBuildObjects();

// ---- The text and its file -----------------------------------------------------------------

// The file the text is saved to; empty for a text without a name.
extern std::string EditFileName;
extern bool EditChanged;
// The files the list shows, in its order: at most EDIT_LIST_MAX_NAMES.
inline constexpr size_t EDIT_LIST_MAX_NAMES = 1000;
extern std::vector<std::string> EditListNames;

// The label's caption: "notes.txt", "notes.txt, changed", "(no name)".
std::string EditNameCaption();
// A line on the message line (empty clears it).
void EditSay(const std::string& message);
// Opens name: the text replaced and the cursor at its start, or (a file the
// editor does not take) everything left as it was and the message saying why.
// A name no file has yet gives an empty text that the first save makes.
bool EditOpenFile(const std::string& name);
// The text to its file. False, with the message, when it was not saved.
bool EditSave();
// An empty text without a name.
void EditNew();

// ---- The loop ------------------------------------------------------------------------------

// What waits for the question's answer.
inline constexpr int EDIT_ACTION_NONE = 0;
inline constexpr int EDIT_ACTION_END = 1;
inline constexpr int EDIT_ACTION_NEW = 2;
inline constexpr int EDIT_ACTION_OPEN = 3;
extern int EditPendingAction;

// F2 saves, F3 opens (their scan codes, the key text's second byte).
inline constexpr uint8_t EDIT_SAVE_SCAN = 0x3C;
inline constexpr uint8_t EDIT_OPEN_SCAN = 0x3D;

extern int16_t EditX, EditLastX, EditY, EditLastY, EditButtons, EditLastButtons, EditScan, EditLastScan;
extern std::string EditKeyText;
extern ObjectHandle EditTarget;

// The form in front that alone takes input (the list or the question), 0 when none.
ObjectHandle EditModalForm();
// The reactions after the dispatch; false when the program is to end.
bool EditPassHook();
// One pass: poll, route (a form in front takes every press and key), note
// the key, dispatch, follow the key, hook, paint, clear. False to end.
bool EditPass();
// Before the first pass: everything marked, the text box focused.
void EditLoopBegin();
void EditMainLoop();
// The loop's snapshot and the editor's state back to program start, for tests.
void EditLoopReset();

// ---- Entry ---------------------------------------------------------------------------------

// Toolkit tables, colours and the mode of the command line's size and depth.
void EditStartUp();
// The whole program with its command line; the exit status.
int EditRun(int argc, const char* const* argv);
