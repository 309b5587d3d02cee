// The DOS file handles: the bytes that reach the file through the buffer,
// and every failure reported, none later than the close.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/machine_fixture.h"

namespace {

class DosFileTest : public MachineTest {
protected:
    std::string dir;

    void SetUp() override {
        MachineTest::SetUp();
        char pattern[] = "/tmp/dos_file_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string PathOf(const std::string& name) const { return dir + "/" + name; }

    static std::vector<uint8_t> Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
};

// Pieces of every size, from a byte to more than the buffer holds, in one file.
TEST_F(DosFileTest, WrittenPiecesReachTheFileInOrderAndTheEndCutsALongerFile) {
    const std::string path = PathOf("out.bin");
    Write(path, std::string(3u << 20, 'x'));
    uint16_t handle = 0;
    ASSERT_EQ(DosCreateFile(path.c_str(), handle), 0);
    std::vector<uint8_t> expected;
    uint32_t state = 1;
    for (uint32_t size : {1u, 3840u, 7u, 65536u, 300000u, 0u, 250000u, 1u << 20, 12u, 3840u}) {
        std::vector<uint8_t> piece(size);
        for (uint8_t& byte : piece) byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 16);
        ASSERT_EQ(DosWriteFile(handle, piece.data(), size), 0) << size << " bytes";
        expected.insert(expected.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(DosSetEndOfFile(handle), 0);
    EXPECT_EQ(DosCloseFile(handle), 0);
    EXPECT_EQ(MachineOpenFileCount(), 0);
    EXPECT_TRUE(Contents(path) == expected) << "the file holds " << Contents(path).size() << " bytes, "
                                            << expected.size() << " written";
}

// Setting the end hands the host the buffer at any offset; the writes after
// it, one of them longer than the buffer, still land right behind it.
TEST_F(DosFileTest, WritesAfterTheEndIsSetCarryOnFromIt) {
    const std::string path = PathOf("ends.bin");
    uint16_t handle = 0;
    ASSERT_EQ(DosCreateFile(path.c_str(), handle), 0);
    std::vector<uint8_t> expected;
    for (uint32_t size : {1000u, (1u << 20) + 5u, 3u}) {
        std::vector<uint8_t> piece(size, static_cast<uint8_t>(size));
        ASSERT_EQ(DosWriteFile(handle, piece.data(), size), 0) << size << " bytes";
        ASSERT_EQ(DosSetEndOfFile(handle), 0);
        expected.insert(expected.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(DosCloseFile(handle), 0);
    EXPECT_TRUE(Contents(path) == expected) << "the file holds " << Contents(path).size() << " bytes, "
                                            << expected.size() << " written";
}

// Opening keeps what the file holds: only the bytes written over change,
// and without an end set the rest stays.
TEST_F(DosFileTest, AnExistingFileKeepsItsBytesUntilWrittenOver) {
    const std::string path = PathOf("old.txt");
    Write(path, "ABCDEFGH");
    uint16_t handle = 0;
    ASSERT_EQ(DosCreateFile(path.c_str(), handle), 0);
    EXPECT_EQ(DosWriteFile(handle, reinterpret_cast<const uint8_t*>("xy"), 2), 0);
    EXPECT_EQ(DosCloseFile(handle), 0);
    EXPECT_EQ(Contents(path), (std::vector<uint8_t>{'x', 'y', 'C', 'D', 'E', 'F', 'G', 'H'}));
}

// /dev/full refuses every byte: a write the buffer took still fails the end
// of file and the close, and every call after the failure fails with it.
TEST_F(DosFileTest, AFullDiskFailsTheWriteOrAtTheLatestTheEndAndTheClose) {
    const std::vector<uint8_t> small(100, 1), large(1u << 20, 2);
    struct Case {
        const char* what;
        const std::vector<uint8_t>* piece;
        bool setEnd;
        int writeAnswer;
    } cases[] = {
        {"a small write, then the end and the close", &small, true, 0},
        {"a small write, then only the close", &small, false, 0},
        {"a write larger than the buffer", &large, true, ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint16_t handle = 0;
        ASSERT_EQ(DosCreateFile("/dev/full", handle), 0);
        EXPECT_EQ(DosWriteFile(handle, c.piece->data(), static_cast<uint32_t>(c.piece->size())), c.writeAnswer);
        if (c.setEnd) {
            EXPECT_EQ(DosSetEndOfFile(handle), ENOSPC);
            EXPECT_EQ(DosWriteFile(handle, small.data(), 1), ENOSPC);
        }
        EXPECT_EQ(DosCloseFile(handle), ENOSPC);
        EXPECT_EQ(MachineOpenFileCount(), 0);
        EXPECT_EQ(DosCloseFile(handle), EBADF);  // closed, whatever the answer was
    }
}

TEST_F(DosFileTest, NamesThatCannotBeOpenedSayWhyAndTakeNoHandle) {
    ASSERT_EQ(mkdir(PathOf("folder").c_str(), 0755), 0);
    struct Case {
        std::string name;
        int error;
    } cases[] = {
        {PathOf("missing/file.bin"), ENOENT},
        {PathOf("folder"), EISDIR},
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t handle = 77;
        EXPECT_EQ(DosCreateFile(c.name.c_str(), handle), c.error);
        EXPECT_EQ(handle, 77);
        EXPECT_EQ(MachineOpenFileCount(), 0);
    }
}

// Handles are 5 and up, as DOS's first file handle; DOS_FILE_HANDLES at a
// time, then "too many open files"; one not open answers "bad handle".
TEST_F(DosFileTest, HandlesAreCountedOutAndCheckedOnEveryCall) {
    std::vector<uint16_t> handles;
    for (int i = 0; i < DOS_FILE_HANDLES; ++i) {
        uint16_t handle = 0;
        ASSERT_EQ(DosCreateFile(PathOf("f" + std::to_string(i)).c_str(), handle), 0);
        EXPECT_EQ(handle, DOS_FIRST_FILE_HANDLE + i);
        handles.push_back(handle);
    }
    uint16_t handle = 0;
    EXPECT_EQ(DosCreateFile(PathOf("one more").c_str(), handle), EMFILE);
    EXPECT_FALSE(access(PathOf("one more").c_str(), F_OK) == 0);

    const uint8_t byte = 0;
    for (uint16_t bad : {0, 1, 4, DOS_FIRST_FILE_HANDLE + DOS_FILE_HANDLES, 0xFFFF}) {
        SCOPED_TRACE("handle " + std::to_string(bad));
        EXPECT_EQ(DosWriteFile(bad, &byte, 1), EBADF);
        EXPECT_EQ(DosSetEndOfFile(bad), EBADF);
        EXPECT_EQ(DosCloseFile(bad), EBADF);
    }
    EXPECT_EQ(DosCloseFile(handles[3]), 0);
    EXPECT_EQ(DosWriteFile(handles[3], &byte, 1), EBADF);
    ASSERT_EQ(DosCreateFile(PathOf("again").c_str(), handle), 0);
    EXPECT_EQ(handle, handles[3]);  // the freed handle is handed out again
}

// A reset powers the machine off and on: what a file's buffer held is
// written out first, and every handle is free again.
TEST_F(DosFileTest, AResetWritesOutAndClosesWhatWasOpen) {
    const std::string path = PathOf("left open");
    uint16_t handle = 0;
    ASSERT_EQ(DosCreateFile(path.c_str(), handle), 0);
    EXPECT_EQ(DosWriteFile(handle, reinterpret_cast<const uint8_t*>("kept"), 4), 0);
    Reset();
    EXPECT_EQ(MachineOpenFileCount(), 0);
    EXPECT_EQ(Contents(path), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_EQ(DosWriteFile(handle, reinterpret_cast<const uint8_t*>("x"), 1), EBADF);
}

}  // namespace
