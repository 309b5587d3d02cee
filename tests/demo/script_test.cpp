// The headless program's script, named by VESADEMO_SCRIPT: read and checked
// as the program starts, so a script that cannot run is reported in one line
// before the menu asks anything, never waited on or passed over in silence.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"

namespace {

// Runs the headless program as a child with different script files and checks what reaches each
// stream. WriteScript puts a file in the temporary directory and RunWithScript names it in the
// environment for one run. A script that cannot be used must give exit code 2, an empty standard
// output and one exact line on standard error; a usable one must let the menu appear.
const std::string kProgram = TOOLKIT_BINARY_DIR "/demo/vesademo_headless";

// The program run with the variable naming `path`, "2" typed at the menu.
ChildResult RunWithScript(const std::string& path) {
    setenv("VESADEMO_SCRIPT", path.c_str(), 1);
    ChildResult run = RunChildProcess(kProgram, "2\n", 10000);
    // Cleared again so that later children do not inherit this script.
    unsetenv("VESADEMO_SCRIPT");
    return run;
}

std::string WriteScript(const std::string& name, const std::string& text) {
    // Binary mode keeps the byte order mark and the "\r\n" of the test scripts exactly as given,
    // and an older file of that name is replaced.
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

TEST(ProgramScript, AScriptThatCannotRunEndsTheProgramBeforeTheMenu) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram << " is not built";
    const std::string directory = ::testing::TempDir() + "script_as_directory";
    std::filesystem::create_directories(directory);
    const std::string missing = ::testing::TempDir() + "no_such_script.txt";
    std::filesystem::remove(missing);
    struct {
        std::string path;
        std::string reason;
    } const cases[] = {
        {missing, "cannot read it: No such file or directory"},
        {directory, "cannot read it: Is a directory"},
        {WriteScript("plain_file", "") + "/script.txt", "cannot read it: Not a directory"},
        {WriteScript("empty_script.txt", ""), "holds no commands"},
        {WriteScript("comment_script.txt", "\xEF\xBB\xBF# only a comment\n\n   # and another\r\n"),
         "holds no commands"},
        {WriteScript("bad_script.txt", "move 1 2\nwait 0x-5\n"), "line 2: wait needs a count of 0 to 1000000"},
        {WriteScript("control_script.txt", "\x1B]0;title\x07\n"), "line 1: unknown command '\\x1B]0;title\\x07'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ChildResult run = RunWithScript(c.path);
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(run.timedOut);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "") << "no menu";
        EXPECT_EQ(run.err, "headless: script " + c.path + ": " + c.reason + "\n");
    }
}

TEST(ProgramScript, AnUnreadableScriptIsReported) {
    // Permission bits do not stop root, so the read would succeed and the expected error never
    // come.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string path = WriteScript("unreadable_script.txt", "wait 1\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const ChildResult run = RunWithScript(path);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "headless: script " + path + ": cannot read it: Permission denied\n");
}

TEST(ProgramScript, AScriptThatParsesLetsTheMenuRun) {
    // The script holds no quit, yet the program must still end by itself with exit code 0.
    const ChildResult run = RunWithScript(WriteScript("good_script.txt", "move 10 10\nwait 5\n"));
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("Select Screen resolution\n", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
}

}  // namespace
