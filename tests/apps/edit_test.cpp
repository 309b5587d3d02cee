// The editor in use: the form at start, edits and the line ends that follow
// them, the question before changes are lost, and the list of files.

#include "tests/apps/edit_run.h"

namespace {


// Keys as a string: U D L R H E move the cursor (Up, Down, Left, Right,
// Home, End), \n \b \x7f are Enter, Backspace and Delete; anything else is typed.
class EditKeysTest : public EditRunTest {
public:
    void Press(const std::string& keys) {
        for (char c : keys) {
            switch (c) {
                case 'U': Key(kScanUp); break;
                case 'D': Key(kScanDown); break;
                case 'L': Key(kScanLeft); break;
                case 'R': Key(kScanRight); break;
                case 'H': Key(kScanHome); break;
                case 'E': Key(kScanEnd); break;
                case '\n': Key(kScanEnter, 0x0D); break;
                case '\b': Key(kScanBackspace, 0x08); break;
                case '\x7f': Key(kScanDelete); break;
                default: Key(kScanA, static_cast<uint8_t>(c)); break;
            }
        }
    }
};

TEST_F(EditRunTest, AtStartTheTextBoxHasTheFocusOnLineOneColumnOne) {
    Write("notes.txt", "a\nb\n");
    Start("notes.txt");
    EXPECT_EQ(FocusHandle, Handle(EditTextBox));
    EXPECT_EQ(Prop(EditTextBox, PR_CURSORROW), 1);
    EXPECT_EQ(Prop(EditTextBox, PR_CURSORCOL), 1);
    EXPECT_EQ(Prop(EditTextBox, PR_SCROLLBARS), 3);
    EXPECT_EQ(Caption(EditNameLabel), "notes.txt");
    EXPECT_FALSE(Shown(EditListForm));
    EXPECT_FALSE(Shown(EditAskForm));
    // The form fills the screen below the desktop's title bar.
    EXPECT_EQ(Prop(EditForm, PR_LEFT), 0);
    EXPECT_EQ(Prop(EditForm, PR_TOP), TitleHeight);
    EXPECT_EQ(Prop(EditForm, PR_WIDTH), 640);
    EXPECT_EQ(Prop(EditForm, PR_HEIGHT), 480 - TitleHeight);
    EXPECT_EQ(Caption(EditOpenButton) + Caption(EditSaveButton) + Caption(EditNewButton), "OpenSaveNew");
}

// ---- Edits and line ends ------------------------------------------------------------------

struct Edit {
    const char* what;
    std::string before;
    std::string keys;
    std::string after;
};

const Edit kEdits[] = {
    {"a new line in a CR LF file", "ab\r\ncd\r\n", "E\nx", "ab\r\nx\r\ncd\r\n"},
    {"a new line in an LF file", "ab\ncd\n", "E\nx", "ab\nx\ncd\n"},
    {"a split line of a mixed file keeps its CR LF", "one\r\ntwo\nthree", "RR\n", "on\r\ne\r\ntwo\nthree"},
    {"a split line of a mixed file keeps its LF", "one\r\ntwo\nthree", "DR\n", "one\r\nt\nwo\nthree"},
    {"Backspace joins and keeps the lower line's end", "a\r\nb\nc", "D\b", "ab\nc"},
    {"Delete joins and keeps the lower line's end", "a\nb\r\nc", "E\x7f", "ab\r\nc"},
    {"Delete joins empty lines one at a time", "\n\n\n", "\x7f", "\n\n"},
    {"Backspace at the start of an empty line", "a\n\nb\n", "DD\b", "a\nb\n"},
    {"Enter on a last line without an end takes its neighbour's", "x\ny", "DE\n", "x\ny\n"},
    {"Enter in a text without line ends takes DOS's", "ab", "E\n", "ab\r\n"},
    {"typing past the last line makes the lines up to it", "a\n", "DDDz", "a\n\n\nz"},
    {"Enter past the last line", "a\n", "DD\n", "a\n\n\n"},
    {"a character removed", "abc\r\n", "E\b", "ab\r\n"},
    {"a character typed in the middle", "ac\n", "Rb", "abc\n"},
    {"Delete after the last line's end joins nothing", "ab\n", "D\x7f", "ab\n"},
    {"two lines too long together are not joined", std::string(200, 'x') + "\n" + std::string(100, 'y') + "\n",
     "D\b\x7f", std::string(200, 'x') + "\n" + std::string(99, 'y') + "\n"},
};

class EditLineEndsTest : public EditKeysTest, public ::testing::WithParamInterface<Edit> {};

TEST_P(EditLineEndsTest, TheSavedFileHasEachLineEndWhereTheEditsLeftIt) {
    const Edit& edit = GetParam();
    Write("file.txt", edit.before);
    Start("file.txt");
    Press(edit.keys);
    Key(kScanF2);
    EXPECT_EQ(Read("file.txt"), edit.after);
    EXPECT_EQ(Caption(EditNameLabel), "file.txt");
    EXPECT_EQ(Caption(EditMessageLabel), "file.txt saved");
}

INSTANTIATE_TEST_SUITE_P(Edits, EditLineEndsTest, ::testing::ValuesIn(kEdits), CaseName<Edit>);

// A held key repeats by the clock, and the ends follow every repeat taken
// (and only those): Backspace held at the start of the last line joins and
// deletes its way to the top.
TEST_F(EditKeysTest, AHeldKeyIsFollowedRepeatByRepeat) {
    Write("file.txt", "a\nb\r\nc\nd\n");
    Start("file.txt");
    Press("DDD");
    MachineKeyScan(kScanBackspace, true);
    MachineKeyStroke(0x08, kScanBackspace);
    for (int i = 0; i < 400; ++i) {
        ClockAdvanceMicros(10000);
        Pass();
    }
    MachineKeyScan(kScanBackspace, false);
    Pass();
    Key(kScanF2);
    EXPECT_EQ(Read("file.txt"), "d\n");
}

TEST_F(EditKeysTest, KeysThatChangeNothingLeaveTheTextUnchanged) {
    Write("file.txt", "ab\n");
    Start("file.txt");
    Press("D\x7f" "U\bE" "RRDD");
    EXPECT_EQ(Caption(EditNameLabel), "file.txt");
    Press("x");
    EXPECT_EQ(Caption(EditNameLabel), "file.txt, changed");
}

// A line is never cut: a character past the line's room is not typed.
TEST_F(EditKeysTest, AFullLineTakesNoMoreCharacters) {
    const std::string full(EDIT_MAX_LINE_CHARS, 'f');
    Write("file.txt", full + "\n");
    Start("file.txt");
    Press("Rg");
    Key(kScanF2);
    EXPECT_EQ(Read("file.txt"), full + "\n");
}

// At the most lines, Enter makes no line, and nothing is typed after a
// final line end: the message says why.
TEST_F(EditKeysTest, NoEditTakesTheTextPastTheMostLines) {
    std::string most;
    for (int i = 0; i < EDIT_MAX_LINES; ++i) most += "y\n";
    Write("file.txt", most);
    Start("file.txt");
    Press("E\n");
    EXPECT_EQ(Caption(EditMessageLabel), "The editor takes at most 2,000 lines: no line was added");
    EXPECT_EQ(Caption(EditNameLabel), "file.txt");
    // The last slot of the store, then the empty line after the final line end.
    RecordSetProp(EditTextBox, EDIT_RECORD_BYTES, PR_SCROLLROW, EDIT_STORE_LINES);
    Press("H");
    ASSERT_EQ(Prop(EditTextBox, PR_CURSORROW), EDIT_STORE_LINES);
    EditSay("");
    Press("z");
    EXPECT_EQ(Line(EDIT_STORE_LINES), "");
    EXPECT_EQ(Caption(EditMessageLabel), "The editor takes at most 2,000 lines: no line was added");
    Press("Uz");
    EXPECT_EQ(Line(EDIT_MAX_LINES + 1), "");
    EXPECT_EQ(Caption(EditNameLabel), "file.txt");
    // A line removed makes room for one.
    Press("U\b\bE\nq");
    Key(kScanF2);
    const std::string saved = Read("file.txt");
    EXPECT_TRUE(saved == most.substr(0, most.size() - 2) + "q\n") << "ends with \"" << saved.substr(saved.size() - 8) << "\"";
    EXPECT_EQ(Caption(EditMessageLabel), "file.txt saved");
}

// ---- The question before changes are lost ------------------------------------------------

struct Question {
    const char* what;
    int action;  // what asked: EDIT_ACTION_END (Escape), _NEW (the New button), _OPEN (the Open button)
    int answer;  // 0 Save, 1 Discard, 2 Cancel (the button), 3 Cancel (Escape)
};

class QuestionTest : public EditKeysTest, public ::testing::WithParamInterface<Question> {};

const Question kQuestions[] = {
    {"Escape then Save", EDIT_ACTION_END, 0},     {"Escape then Discard", EDIT_ACTION_END, 1},
    {"Escape then Cancel", EDIT_ACTION_END, 2},   {"Escape then Escape", EDIT_ACTION_END, 3},
    {"New then Save", EDIT_ACTION_NEW, 0},        {"New then Discard", EDIT_ACTION_NEW, 1},
    {"New then Cancel", EDIT_ACTION_NEW, 2},      {"Open then Save", EDIT_ACTION_OPEN, 0},
    {"Open then Discard", EDIT_ACTION_OPEN, 1},   {"Open then Cancel", EDIT_ACTION_OPEN, 2},
};

TEST_P(QuestionTest, UnsavedChangesAreAskedAboutFirst) {
    const Question& q = GetParam();
    Write("notes.txt", "old\r\n");
    Start("notes.txt");
    Press("new ");
    if (q.action == EDIT_ACTION_END) Key(kScanEscape, 0x1B);
    if (q.action == EDIT_ACTION_NEW) ClickOn(EditNewButton);
    if (q.action == EDIT_ACTION_OPEN) ClickOn(EditOpenButton);
    ASSERT_TRUE(running);
    ASSERT_TRUE(Shown(EditAskForm));
    EXPECT_EQ(Caption(EditAskLabel), "Save the changes to notes.txt?");
    EXPECT_EQ(TopLevelForm(FocusHandle), Handle(EditAskForm));
    EXPECT_FALSE(Shown(EditListForm));

    if (q.answer == 0) ClickOn(EditAskSave);
    if (q.answer == 1) ClickOn(EditAskDiscard);
    if (q.answer == 2) ClickOn(EditAskCancel);
    if (q.answer == 3) Key(kScanEscape, 0x1B);
    const bool saved = q.answer == 0, cancelled = q.answer >= 2;
    if (running) {
        EXPECT_FALSE(Shown(EditAskForm));
    }
    EXPECT_EQ(Read("notes.txt"), saved ? "new old\r\n" : "old\r\n");
    EXPECT_EQ(Names(), (std::set<std::string>{"notes.txt"}));
    if (cancelled) {
        EXPECT_TRUE(running);
        EXPECT_EQ(Line(1), "new old");
        EXPECT_EQ(Caption(EditNameLabel), "notes.txt, changed");
        EXPECT_EQ(FocusHandle, Handle(EditTextBox));
        EXPECT_FALSE(Shown(EditListForm));
        return;
    }
    switch (q.action) {
        case EDIT_ACTION_END: EXPECT_FALSE(running); break;
        case EDIT_ACTION_NEW:
            EXPECT_TRUE(running);
            EXPECT_EQ(Line(1), "");
            EXPECT_EQ(Caption(EditNameLabel), "(no name)");
            EXPECT_EQ(FocusHandle, Handle(EditTextBox));
            break;
        case EDIT_ACTION_OPEN:
            EXPECT_TRUE(running);
            EXPECT_TRUE(Shown(EditListForm));
            EXPECT_EQ(EditListNames, (std::vector<std::string>{"notes.txt"}));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, QuestionTest, ::testing::ValuesIn(kQuestions), CaseName<Question>);

// Without changes nothing is asked.
TEST_F(EditKeysTest, WithoutChangesNothingIsAsked) {
    Write("notes.txt", "old\n");
    Start("notes.txt");
    ClickOn(EditOpenButton);
    EXPECT_TRUE(Shown(EditListForm));
    EXPECT_FALSE(Shown(EditAskForm));
    ClickOn(EditListCancel);
    EXPECT_FALSE(Shown(EditListForm));
    ClickOn(EditNewButton);
    EXPECT_FALSE(Shown(EditAskForm));
    EXPECT_EQ(Caption(EditNameLabel), "(no name)");
    Key(kScanEscape, 0x1B);
    EXPECT_FALSE(running);
}

// While the question is shown, only it takes a press or a key.
TEST_F(EditKeysTest, WhileTheQuestionIsShownNothingElseTakesAPressOrAKey) {
    Write("notes.txt", "old\n");
    Start("notes.txt");
    Press("x");
    Key(kScanEscape, 0x1B);
    ASSERT_TRUE(Shown(EditAskForm));
    const ObjectHandle focus = FocusHandle;
    ClickOn(EditSaveButton);  // the editing form's Save, behind the question
    Click(40, 120);           // in the text
    Press("qR\n\b");
    Key(kScanF2);
    Key(kScanF3);
    Click(630, 10);           // the desktop's close button
    EXPECT_TRUE(running);
    EXPECT_TRUE(Shown(EditAskForm));
    EXPECT_FALSE(Shown(EditListForm));
    EXPECT_EQ(FocusHandle, focus);
    EXPECT_EQ(Line(1), "xold");
    EXPECT_EQ(Prop(EditTextBox, PR_CURSORCOL), 2);
    EXPECT_EQ(Read("notes.txt"), "old\n");
    EXPECT_EQ(Caption(EditMessageLabel), "");
    ClickOn(EditAskCancel);
    EXPECT_FALSE(Shown(EditAskForm));
}

// A save that fails answers the question: the text stays, and so does the program.
TEST_F(EditKeysTest, ASaveThatFailsKeepsTheTextAndTheProgram) {
    Write("notes.txt", "old\n");
    ASSERT_EQ(chmod("notes.txt", 0444), 0);
    Start("notes.txt");
    Press("x");
    Key(kScanEscape, 0x1B);
    ClickOn(EditAskSave);
    EXPECT_TRUE(running);
    EXPECT_FALSE(Shown(EditAskForm));
    EXPECT_EQ(Caption(EditMessageLabel), "notes.txt is not saved: access denied; the file is as it was");
    EXPECT_EQ(Caption(EditNameLabel), "notes.txt, changed");
    EXPECT_EQ(Read("notes.txt"), "old\n");
}

// ---- The list of files ---------------------------------------------------------------------

TEST_F(EditKeysTest, TheListShowsTheDirectorysFilesSortedWithoutDirectories) {
    for (const char* name : {"b.txt", "B.txt", "a.txt", ".hidden", "notes"}) Write(name, std::string(name) + "\n");
    std::filesystem::create_directory("sub");
    std::filesystem::create_directory("a.dir");
    Start();
    EXPECT_EQ(Caption(EditNameLabel), "(no name)");
    Key(kScanF3);
    ASSERT_TRUE(Shown(EditListForm));
    const std::vector<std::string> expected = {"B.txt", "a.txt", "b.txt", "notes"};
    EXPECT_EQ(EditListNames, expected);
    const XmsHandle list = static_cast<XmsHandle>(Prop(EditListBox, PR_LINESTORE));
    ASSERT_EQ(LineStoreCount(list), 4);
    for (int16_t i = 1; i <= 4; ++i) EXPECT_EQ(LineStoreGetLine(list, i), expected[size_t(i) - 1]);
    EXPECT_EQ(FocusHandle, Handle(EditListBox));
    // The third, by the keys; then Open.
    Press("DD");
    EXPECT_EQ(Prop(EditListBox, PR_SELECTED), 3);
    ClickOn(EditListOpen);
    EXPECT_FALSE(Shown(EditListForm));
    EXPECT_EQ(Caption(EditNameLabel), "b.txt");
    EXPECT_EQ(Line(1), "b.txt");
    EXPECT_EQ(FocusHandle, Handle(EditTextBox));
    EXPECT_EQ(Prop(EditTextBox, PR_CURSORROW), 1);
    // Cancel keeps the text; a press on the list picks the name under it.
    ClickOn(EditOpenButton);
    ClickOn(EditAskCancel);  // not shown: the press goes to whatever is there
    ASSERT_TRUE(Shown(EditListForm));
    ClickOn(EditListCancel);
    EXPECT_FALSE(Shown(EditListForm));
    EXPECT_EQ(Caption(EditNameLabel), "b.txt");
    Key(kScanF3);
    const ObjectHandle box = Handle(EditListBox);
    Click(GetProp(box, PR_ABSLEFT) + 10, GetProp(box, PR_ABSTOP) + BOX_FRAME + TEXT_CELL_HEIGHT * 3 + 4);
    EXPECT_EQ(Prop(EditListBox, PR_SELECTED), 4);
    Key(kScanEnter, 0x0D);
    EXPECT_EQ(Caption(EditNameLabel), "notes");
}

TEST_F(EditKeysTest, TheListTakesTheFirstThousandNames) {
    for (int i = 1000; i >= 0; --i) Write("f" + std::to_string(10000 + i), "");
    Start();
    Key(kScanF3);
    ASSERT_EQ(EditListNames.size(), EDIT_LIST_MAX_NAMES);
    EXPECT_EQ(EditListNames.front(), "f10000");
    EXPECT_EQ(EditListNames.back(), "f10999");
    EXPECT_EQ(Caption(EditMessageLabel),
              "The directory has more files than the list takes: the first 1,000 by name are listed");
}

TEST_F(EditKeysTest, AnEmptyDirectoryListsNothingToOpen) {
    Start();
    Key(kScanF3);
    EXPECT_TRUE(Shown(EditListForm));
    EXPECT_TRUE(EditListNames.empty());
    EXPECT_EQ(Caption(EditMessageLabel), "The directory has no files to open");
    Key(kScanEnter, 0x0D);
    EXPECT_TRUE(Shown(EditListForm));
    Key(kScanEscape, 0x1B);
    EXPECT_FALSE(Shown(EditListForm));
    EXPECT_TRUE(running);
}

}  // namespace
