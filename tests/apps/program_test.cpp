// The headless editor as a person runs it: a command line, a script for the
// mouse and keys, and what it leaves in the directory it was started in.
#include "support/child_process.h"
#include "tests/apps/edit_run.h"

namespace {

const std::string kProgram = VESAEDIT_HEADLESS_PATH;

class EditProgramTest : public EditRunTest {
protected:
    static ChildResult Run(const std::string& script, const std::vector<std::string>& arguments) {
        std::ofstream("run.txt", std::ios::trunc) << script;
        setenv("VESADEMO_SCRIPT", "run.txt", 1);
        ChildResult run = RunChildProcess(kProgram, "", 20000, arguments);
        unsetenv("VESADEMO_SCRIPT");
        return run;
    }
};

// The README's example: a word typed at the start, F2, Escape.
TEST_F(EditProgramTest, TheReadmeExampleRunsAsWritten) {
    Write("notes.txt", "hello\r\nworld\r\n");
    const ChildResult run = Run("move 320 300\nwait 2\nkey 0x2D x\nkey 0x39 0x20\nkey 0x3C\nwait 5\nscreenshot shot.ppm\n"
                                "key 0x01 0x1B\n", {"notes.txt"});
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Read("notes.txt"), "x hello\r\nworld\r\n");
    EXPECT_EQ(Names(), (std::set<std::string>{"notes.txt", "run.txt", "shot.ppm"}));
}

TEST_F(EditProgramTest, TheCommandLine) {
    const ChildResult help = Run("quit\n", {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: vesaedit_headless [--depth N] [--resolution N] [--record FILE] [FILE]\n", 0), 0u)
        << help.out;
    struct Bad {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Bad bad[] = {
        {{"a.txt", "b.txt"}, "vesaedit_headless: unexpected argument 'b.txt' (one FILE at most; see --help)\n"},
        {{"--depth", "7"}, "vesaedit_headless: --depth must be 8, 15, 16, 24 or 32, not '7'\n"},
        {{"--resolution"}, "vesaedit_headless: --resolution needs a value: 1 to 5\n"},
        {{"--wide"}, "vesaedit_headless: unknown option '--wide' (see --help)\n"},
        {{"--record"}, "vesaedit_headless: --record needs a value: a file name\n"},
        {{"--record="}, "vesaedit_headless: --record needs a value: a file name\n"},
        // Only the window program records what a person does.
        {{"--record", "run.txt"}, "vesaedit_headless: --record works in the window program (vesaedit) only\n"},
    };
    for (const Bad& b : bad) {
        const ChildResult run = Run("quit\n", b.arguments);
        EXPECT_EQ(run.exitCode, EDIT_EXIT_BAD_OPTION) << b.error;
        EXPECT_EQ(run.err, b.error);
    }
    // Another size and depth, and a file that is not there yet, which stays so without a save.
    const ChildResult run = Run("move 100 100\nkey 0x2D x\nwait 3\nquit\n", {"--resolution=1", "--depth", "8", "new.txt"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists("new.txt"));
}

// The recording's replay line names the headless program with the options
// and the file the window program was started with.
TEST(EditReplayComment, NamesTheHeadlessProgramWithTheSameOptions) {
    EditOptions options;
    options.record = "my run.txt";
    options.resolution = 3;
    EXPECT_EQ(EditReplayComment(options), "replay: VESADEMO_SCRIPT='my run.txt' vesaedit_headless --resolution 3");
    options.depth = 16;
    options.file = "notes.txt";
    EXPECT_EQ(EditReplayComment(options),
              "replay: VESADEMO_SCRIPT='my run.txt' vesaedit_headless --resolution 3 --depth 16 notes.txt");
}

}  // namespace
