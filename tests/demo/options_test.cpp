// The command line: what each option takes, and the one line a bad one gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/options.h"
#include "support/child_process.h"
#include "support/scratch_directory.h"

namespace {

// One command line that must parse, with the value every option must hold afterwards, whether the
// line names that option or leaves its default.
struct OptionsCase {
    // Holds the options without the program's name. For the empty row the count is 0 and data()
    // may be null, so nothing may be read through it.
    std::vector<const char*> arguments;
    int16_t depth;
    // 0 means no resolution was given, which leaves the choice to the menu; 1 to 5 are the menu's
    // own numbers.
    int resolution;
    bool help;
    // The default lets rows that don't record leave this last member out.
    std::string record = "";
};

// Rows cover both spellings, "--depth 16" and "--depth=32", and options in either order. "016"
// must give 16, so the number is read as decimal; read as octal it would be 14. The "-h" row shows
// that options after a help request are still read.
const OptionsCase kValid[] = {
    {{}, 32, 0, false},  // as the program always ran: the menu, 32 bits
    {{"--depth", "8"}, 8, 0, false},
    {{"--depth", "15"}, 15, 0, false},
    {{"--depth", "16"}, 16, 0, false},
    {{"--depth", "24"}, 24, 0, false},
    {{"--depth=32"}, 32, 0, false},
    {{"--depth", "016"}, 16, 0, false},  // a number, as the menu reads one
    {{"--resolution", "1"}, 32, 1, false},
    {{"--resolution=5", "--depth", "16"}, 16, 5, false},
    {{"--depth", "8", "--depth", "24"}, 24, 0, false},  // the last one counts
    {{"--help"}, 32, 0, true},
    {{"-h", "--depth", "8"}, 8, 0, true},
    {{"--record", "bug.txt", "--depth", "16"}, 16, 0, false, "bug.txt"},
    {{"--record=my run.txt"}, 32, 0, false, "my run.txt"},
    {{"--record", "--depth"}, 32, 0, false, "--depth"},  // a value, whatever it looks like
};

TEST(DemoOptions, EachOptionSetsWhatItNames) {
    for (const OptionsCase& c : kValid) {
        std::string trace;
        for (const char* a : c.arguments) trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        // Fresh for each row, so a default is checked as the parser leaves it and not as an
        // earlier row set it.
        DemoOptions options;
        std::string error;
        // A refused row ends the whole test here, since the values compared below mean something
        // only after a successful parse.
        ASSERT_TRUE(DemoParseOptions(static_cast<int>(c.arguments.size()), c.arguments.data(), options, error))
            << error;
        EXPECT_EQ(options.depth, c.depth);
        EXPECT_EQ(options.resolution, c.resolution);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.record, c.record);
        EXPECT_EQ(error, "");
    }
}

// A command line that must be refused, and the complete message. The program's name and the line
// end are not part of it: the program adds those when it prints.
struct BadCase {
    std::vector<const char*> arguments;
    const char* error;
};

// Messages quote the value as typed. The twenty nines exceed even 64 bits, so they must be refused
// and not wrap to some other number. For --depth, a missing value and an empty one ("--depth=")
// get different messages; for --record both get the same one.
const BadCase kBad[] = {
    {{"--depth", "12"}, "--depth must be 8, 15, 16, 24 or 32, not '12'"},
    {{"--depth", "-8"}, "--depth must be 8, 15, 16, 24 or 32, not '-8'"},
    {{"--depth="}, "--depth must be 8, 15, 16, 24 or 32, not ''"},
    {{"--depth", "99999999999999999999"}, "--depth must be 8, 15, 16, 24 or 32, not '99999999999999999999'"},
    {{"--depth"}, "--depth needs a value: 8, 15, 16, 24 or 32"},
    {{"--resolution", "0"}, "--resolution must be 1 to 5, not '0'"},
    {{"--resolution", "6"}, "--resolution must be 1 to 5, not '6'"},
    {{"--resolution", "2x"}, "--resolution must be 1 to 5, not '2x'"},
    {{"--resolution"}, "--resolution needs a value: 1 to 5"},
    {{"--colour", "8"}, "unknown option '--colour' (see --help)"},
    {{"--depth8"}, "unknown option '--depth8' (see --help)"},
    {{"3"}, "unexpected argument '3' (see --help)"},
    {{"--depth", "16", "extra"}, "unexpected argument 'extra' (see --help)"},
    {{"--depth", "1\n6"}, "--depth must be 8, 15, 16, 24 or 32, not '1\\x0A6'"},  // still one line
    {{"--record"}, "--record needs a value: a file name"},
    {{"--record="}, "--record needs a value: a file name"},
};

TEST(DemoOptions, ABadOptionOrValueGivesOneLineNamingIt) {
    for (const BadCase& c : kBad) {
        SCOPED_TRACE(c.error);
        DemoOptions options;
        std::string error;
        EXPECT_FALSE(DemoParseOptions(static_cast<int>(c.arguments.size()), c.arguments.data(), options, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(DemoOptions, UsageNamesTheProgramAndEveryOption) {
    const std::string usage = DemoUsage("vesademo_headless");
    // rfind with position 0 can match only at the very start, so this checks how the text begins,
    // not merely that it contains the line.
    EXPECT_EQ(usage.rfind("Usage: vesademo_headless [--depth N] [--resolution N] [--record FILE]\n", 0), 0u);
    for (const char* option :
         {"--depth N", "--resolution N", "--record FILE", "--help", "8, 15, 16, 24 or 32", "5) 1280x1024"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(usage.back(), '\n');
}

// The lines a recording starts with: the command line a shell takes back
// as typed, the menu's choice, and the command that replays it.
TEST(DemoOptions, TheRecordingsCommentsGiveTheCommandLineAndTheReplay) {
    // Unlike the parser's arguments, these begin with the program's path, as main receives them.
    const char* arguments[] = {"build/release/demo/vesademo", "--record", "it's here.txt", "--depth=16"};
    // Only the argument with a space and an apostrophe is quoted. Inside single quotes a shell
    // can't escape an apostrophe, so the quote is closed, \' is added and the quote is opened
    // again: 'it'\''s here.txt'.
    EXPECT_EQ(DemoCommandLineComment(4, arguments),
              "command line: build/release/demo/vesademo --record 'it'\\''s here.txt' --depth=16");
    EXPECT_EQ(DemoMenuChoiceComment(3), "menu choice: 3");
    DemoOptions options;
    options.record = "bug.txt";
    // The resolution comes from the second argument, because it may have been picked at the menu
    // and not on the command line. The depth is still the default 32 here, so the command leaves
    // it out; 8 below is written out.
    EXPECT_EQ(DemoReplayComment(options, 2), "replay: VESADEMO_SCRIPT=bug.txt vesademo_headless --resolution 2");
    options.depth = 8;
    options.record = "a b";
    EXPECT_EQ(DemoReplayComment(options, 5),
              "replay: VESADEMO_SCRIPT='a b' vesademo_headless --resolution 5 --depth 8");
}

}  // namespace

// ---- The programs -------------------------------------------------------------------------------

namespace {

// Both programs take the same command line; the windowed one only when it is built.
std::vector<std::string> Programs() {
    std::vector<std::string> programs = {TOOLKIT_BINARY_DIR "/demo/vesademo_headless"};
    if (access(TOOLKIT_BINARY_DIR "/demo/vesademo", X_OK) == 0) programs.push_back(TOOLKIT_BINARY_DIR "/demo/vesademo");
    return programs;
}

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
// returned.
std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

TEST(DemoOptionsProgram, HelpPrintsTheUsageAndSucceeds) {
    for (const std::string& program : Programs()) {
        SCOPED_TRACE(program);
        const ChildResult run = RunChildProcess(program, "", 20000, {"--help"});
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, DemoUsage(NameOf(program)));
        EXPECT_EQ(run.err, "");
    }
}

TEST(DemoOptionsProgram, ABadValueGivesOneLineAndAFailureBeforeTheMenu) {
    for (const std::string& program : Programs()) {
        SCOPED_TRACE(program);
        // The resolution and the typed line are both valid, so the bad depth alone must stop the
        // program; the empty standard output shows that it stopped before printing the menu.
        const ChildResult run = RunChildProcess(program, "2\n", 20000, {"--resolution", "2", "--depth", "12"});
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, DEMO_EXIT_BAD_OPTION);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, NameOf(program) + ": --depth must be 8, 15, 16, 24 or 32, not '12'\n");
    }
}

// A headless run's input is its script already: only the window records.
TEST(DemoOptionsProgram, TheHeadlessProgramRefusesToRecord) {
    const ChildResult run =
        RunChildProcess(TOOLKIT_BINARY_DIR "/demo/vesademo_headless", "2\n", 20000, {"--record", "/tmp/never.txt"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, DEMO_EXIT_BAD_OPTION);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vesademo_headless: --record works in the window program (vesademo) only\n");
    // The refusal must come before the recording file is opened, or an empty file would be left
    // here.
    EXPECT_FALSE(std::filesystem::exists("/tmp/never.txt"));
}

// The resolution answers the menu, which is not shown: the program runs at
// that size with nothing on standard input.
TEST(DemoOptionsProgram, TheResolutionAnswersTheMenuWithoutShowingIt) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Make("options_run"));
    const std::string script = (scratch.path / "run.txt").string(), shot = (scratch.path / "shot.ppm").string();
    {
        // The temporary stream is destroyed at the end of the statement, which writes the script
        // out before the program starts.
        std::ofstream(script) << "wait 3\nscreenshot " << shot << "\nquit\n";
    }
    setenv("VESADEMO_SCRIPT", script.c_str(), 1);
    // With empty input a menu that was still read would end the program without a screenshot, so
    // the picture proves that the option answered it.
    const ChildResult run = RunChildProcess(TOOLKIT_BINARY_DIR "/demo/vesademo_headless", "", 20000,
                                            {"--resolution", "4", "--depth=16"});
    unsetenv("VESADEMO_SCRIPT");
    std::ifstream in(shot, std::ios::binary);
    // Exactly the length of the expected header: 3 for "P6" and its line end, 9 for the size line,
    // 3 for "255". If the picture is missing or shorter, zero bytes remain and the comparison
    // fails.
    std::string header(15, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    // The header is already in memory, so the directory can go before the checks.
    scratch.Remove();
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");  // no menu
    EXPECT_EQ(run.err, "");
    // Choice 4 is 1024x768. The 255 is the picture format's largest sample value, so this confirms
    // the size and says nothing about the 16-bit depth.
    EXPECT_EQ(header, "P6\n1024 768\n255");
}

}  // namespace
