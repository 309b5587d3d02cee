// The editor's files: what it opens exactly as it was, what it refuses and
// says why, and saves that never leave a file half written.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>

#include "tests/apps/edit_run.h"

namespace {

std::string EveryByte() {
    std::string bytes;
    for (int b = 1; b < 256; ++b) {
        bytes += static_cast<char>(b);
        if (b % 64 == 0) bytes += '\n';  // lines of 64 characters, and the 10 among them ends one too
    }
    return bytes;
}

std::string Repeated(const std::string& line, int times) {
    std::string bytes;
    for (int i = 0; i < times; ++i) bytes += line;
    return bytes;
}

struct RoundTrip {
    const char* what;
    std::string bytes;
};

const RoundTrip kRoundTrips[] = {
    {"CR LF", "first\r\nsecond\r\n"},
    {"LF", "first\nsecond\n"},
    {"mixed", "dos\r\nunix\nlone\rcr\r\n\nend"},
    {"no final line end", "one\r\ntwo"},
    {"every byte but zero", EveryByte()},
    {"empty", ""},
    {"one line end", "\n"},
    {"a CR before the CR LF", "a\r\r\n"},
    {"the most lines, each full", Repeated(std::string(EDIT_MAX_LINE_CHARS, 'x') + "\r\n", EDIT_MAX_LINES)},
    {"the most lines, the last without its end", Repeated("y\n", EDIT_MAX_LINES - 1) + "y"},
};

class RoundTripTest : public EditRunTest, public ::testing::WithParamInterface<RoundTrip> {};

// Opened and saved without an edit, a file is written back byte for byte.
TEST_P(RoundTripTest, SavingAnUneditedFileWritesTheSameBytes) {
    const RoundTrip& trip = GetParam();
    Write("file.txt", trip.bytes);
    Start("file.txt");
    EXPECT_EQ(Caption(EditMessageLabel), "");
    EXPECT_EQ(Caption(EditNameLabel), "file.txt");
    Write("file.txt", "overwritten, so that the save is seen");
    Key(kScanF2);
    EXPECT_EQ(Read("file.txt"), trip.bytes);
    EXPECT_EQ(Caption(EditMessageLabel), "file.txt saved");
    EXPECT_EQ(Names(), (std::set<std::string>{"file.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Files, RoundTripTest, ::testing::ValuesIn(kRoundTrips), CaseName<RoundTrip>);

// Every byte from 1 to 255 is a character of its line, and the text box
// draws a glyph for each that has ink in the console font.
TEST_F(EditRunTest, EveryByteIsACharacterOfItsLine) {
    Write("bytes.txt", EveryByte());
    Start("bytes.txt");
    std::string first;
    for (int b = 1; b <= 64; ++b) first += b == 10 ? "" : std::string(1, static_cast<char>(b));
    EXPECT_EQ(Line(1), first.substr(0, 9));
    EXPECT_EQ(Line(2), first.substr(9));
    // The control characters of line 2 (11 to 31) are drawn, not left blank.
    const ObjectHandle box = Handle(EditTextBox);
    const int left = GetProp(box, PR_ABSLEFT) + BOX_FRAME, top = GetProp(box, PR_ABSTOP) + BOX_FRAME;
    for (int column = 0; column < 21; ++column) {
        bool ink = false;
        for (int y = 0; y < TEXT_CELL_HEIGHT; ++y) {
            for (int x = 0; x < TEXT_CELL_WIDTH; ++x) {
                if (ScreenPixel(left + column * TEXT_CELL_WIDTH + x, top + TEXT_CELL_HEIGHT + y) == 0) ink = true;
            }
        }
        EXPECT_TRUE(ink) << "byte " << column + 11 << " has no glyph";
    }
}

// ---- Refused files ------------------------------------------------------------------------

struct Refused {
    const char* what;
    std::string bytes;
    std::string message;
};

const Refused kRefused[] = {
    {"too long a line", "short\n" + std::string(EDIT_MAX_LINE_CHARS + 1, 'x') + "\r\n",
     "bad.txt is not opened: line 2 has more than 250 characters"},
    {"too long a line with a lone CR", std::string(EDIT_MAX_LINE_CHARS, 'x') + "\r",
     "bad.txt is not opened: line 1 has more than 250 characters"},
    {"too many lines", Repeated("z\n", EDIT_MAX_LINES) + "z",
     "bad.txt is not opened: it has more than 2,000 lines"},
    {"a zero byte", std::string("text\n\0more", 10),
     "bad.txt is not opened: it holds a zero byte (byte 6), so it is no text"},
    {"larger than the most a text can be", std::string(EDIT_MAX_FILE_BYTES + 1, 'w'),
     "bad.txt is not opened: it is larger than 2,000 lines of 250 characters"},
};

class RefusedTest : public EditRunTest, public ::testing::WithParamInterface<Refused> {};

// From the file list: the text open before stays, with its name, the
// message says why, and the refused file is as it was.
TEST_P(RefusedTest, AFileTheEditorDoesNotTakeLeavesEverythingAsItWas) {
    const Refused& refused = GetParam();
    Write("good.txt", "kept\n");
    Write("bad.txt", refused.bytes);
    Start("good.txt");
    Key(kScanF3);
    ASSERT_TRUE(Shown(EditListForm));
    ASSERT_EQ(EditListNames, (std::vector<std::string>{"bad.txt", "good.txt"}));
    Key(kScanEnter, 0x0D);  // the first name, chosen
    EXPECT_FALSE(Shown(EditListForm));
    EXPECT_EQ(Caption(EditMessageLabel), refused.message);
    EXPECT_EQ(Caption(EditNameLabel), "good.txt");
    EXPECT_EQ(Line(1), "kept");
    EXPECT_EQ(FocusHandle, Handle(EditTextBox));
    EXPECT_EQ(Read("bad.txt"), refused.bytes);
    EXPECT_EQ(Read("good.txt"), "kept\n");
    EXPECT_EQ(Names(), (std::set<std::string>{"bad.txt", "good.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedTest, ::testing::ValuesIn(kRefused), CaseName<Refused>);

// A refused file on the command line: no text, no name to save under, so
// a save cannot overwrite what was refused.
TEST_F(EditRunTest, ARefusedFileOnTheCommandLineLeavesTheTextWithoutAName) {
    Write("bad.txt", std::string("a\0b", 3));
    Start("bad.txt");
    EXPECT_EQ(Caption(EditMessageLabel), "bad.txt is not opened: it holds a zero byte (byte 2), so it is no text");
    EXPECT_EQ(Caption(EditNameLabel), "(no name)");
    Type("x");
    Key(kScanF2);
    EXPECT_EQ(Caption(EditMessageLabel),
              "The text has no name to save it under: open a file, or start vesaedit with one");
    EXPECT_EQ(Read("bad.txt"), std::string("a\0b", 3));
}

TEST_F(EditRunTest, ADirectoryIsNotOpened) {
    std::filesystem::create_directory("folder");
    Start("folder");
    EXPECT_EQ(Caption(EditMessageLabel), "folder is not opened: it is a directory");
    EXPECT_EQ(Caption(EditNameLabel), "(no name)");
    EXPECT_TRUE(std::filesystem::is_empty("folder"));
}

// A file that no one can open for reading, the administrator included:
// a socket. Without the administrator's rights, a file of mode 000 too.
TEST_F(EditRunTest, AnUnreadableFileIsNotOpened) {
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Start("socket");
    EXPECT_EQ(Caption(EditMessageLabel), "socket is not opened: it cannot be read (general failure)");
    EXPECT_EQ(Caption(EditNameLabel), "(no name)");
    close(s);
    if (geteuid() != 0) {
        Write("locked.txt", "secret\n");
        ASSERT_EQ(chmod("locked.txt", 0), 0);
        Start("locked.txt");
        EXPECT_EQ(Caption(EditMessageLabel), "locked.txt is not opened: it cannot be read (access denied)");
    }
}

// A FILE that does not exist yet is an empty text of that name, made by the first save.
TEST_F(EditRunTest, ANewFileIsMadeByTheFirstSave) {
    Start("new.txt");
    EXPECT_EQ(Caption(EditMessageLabel), "new.txt is a new file: the first save makes it");
    EXPECT_EQ(Caption(EditNameLabel), "new.txt");
    EXPECT_TRUE(Names().empty());
    Type("hi");
    EXPECT_EQ(Caption(EditNameLabel), "new.txt, changed");
    Key(kScanF2);
    EXPECT_EQ(Read("new.txt"), "hi");
    EXPECT_EQ(Caption(EditNameLabel), "new.txt");
}

// Without room in extended memory for the text, no file is opened into
// an editor that could not hold it, and none is saved back empty.
TEST_F(EditRunTest, WithoutRoomForTheTextNoFileIsOpened) {
    config.xmsPoolKb = 64;
    Write("notes.txt", "kept\n");
    Start("notes.txt");
    EXPECT_EQ(EditStore, 0);
    EXPECT_EQ(Caption(EditMessageLabel), "notes.txt is not opened: there is no room in memory for the text");
    EXPECT_EQ(Caption(EditNameLabel), "(no name)");
    Key(kScanF2);
    EXPECT_EQ(Read("notes.txt"), "kept\n");
}

// ---- Saves that cannot be made ------------------------------------------------------------

// A file marked read-only is not replaced, whoever runs the editor: the
// old bytes stay, the file written beside it is gone, the text stays changed.
TEST_F(EditRunTest, ASaveOntoAFileThatCannotBeReplacedLeavesItIntact) {
    Write("locked.txt", "old\r\n");
    ASSERT_EQ(chmod("locked.txt", 0444), 0);
    Start("locked.txt");
    Type("new ");
    Key(kScanF2);
    EXPECT_EQ(Caption(EditMessageLabel), "locked.txt is not saved: access denied; the file is as it was");
    EXPECT_EQ(Caption(EditNameLabel), "locked.txt, changed");
    EXPECT_EQ(Read("locked.txt"), "old\r\n");
    EXPECT_EQ(Names(), (std::set<std::string>{"locked.txt"}));
}

// Nowhere to write the new file: the file's directory has gone (moved away
// while the editor had the file open), so nothing is written at all.
TEST_F(EditRunTest, ASaveWithNowhereForTheNewFileWritesNothing) {
    std::filesystem::create_directory("sub");
    Write("sub/notes.txt", "old\n");
    Start("sub/notes.txt");
    std::filesystem::rename("sub", "moved");
    Type("x");
    Key(kScanF2);
    EXPECT_EQ(Caption(EditMessageLabel),
              "sub/notes.txt is not saved: no new file can be made beside it (path not found); the file is as it was");
    EXPECT_EQ(Caption(EditNameLabel), "sub/notes.txt, changed");
    EXPECT_EQ(Read("moved/notes.txt"), "old\n");
    EXPECT_EQ(Names(), (std::set<std::string>{"moved"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("moved"), std::filesystem::directory_iterator()), 1);
}

}  // namespace
