// The DOS file handles: the bytes that reach the file through the buffer
// and come back through reads and seeks, and every failure reported with
// DOS's code, none later than the close.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    static std::string Text(const std::string& path) {
        const std::vector<uint8_t> bytes = Contents(path);
        return std::string(bytes.begin(), bytes.end());
    }
    static bool Exists(const std::string& path) {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0;
    }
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
        uint16_t writeAnswer;
    } cases[] = {
        {"a small write, then the end and the close", &small, true, 0},
        {"a small write, then only the close", &small, false, 0},
        {"a write larger than the buffer", &large, true, DOS_ERROR_DISK_FULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint16_t handle = 0;
        ASSERT_EQ(DosCreateFile("/dev/full", handle), 0);
        EXPECT_EQ(DosWriteFile(handle, c.piece->data(), static_cast<uint32_t>(c.piece->size())), c.writeAnswer);
        if (c.setEnd) {
            EXPECT_EQ(DosSetEndOfFile(handle), DOS_ERROR_DISK_FULL);
            EXPECT_EQ(DosWriteFile(handle, small.data(), 1), DOS_ERROR_DISK_FULL);
        }
        EXPECT_EQ(DosCloseFile(handle), DOS_ERROR_DISK_FULL);
        EXPECT_EQ(DosHostErrorNumber(), ENOSPC);
        EXPECT_EQ(MachineOpenFileCount(), 0);
        EXPECT_EQ(DosCloseFile(handle), DOS_ERROR_INVALID_HANDLE);  // closed, whatever the answer was
    }
}

// Every way a name can fail to open, through both opening services: what
// DOS answers, the host's reason behind it, and no handle taken.
TEST_F(DosFileTest, NamesThatCannotBeOpenedSayWhyAndTakeNoHandle) {
    ASSERT_EQ(mkdir(PathOf("folder").c_str(), 0755), 0);
    Write(PathOf("file"), "x");
    Write(PathOf("locked"), "kept");
    ASSERT_EQ(chmod(PathOf("locked").c_str(), 0444), 0);
    constexpr int CREATE = -1;  // DosCreateFile rather than DosOpenFile with a mode
    struct Case {
        std::string name;
        int service;
        uint16_t answer;
        int reason;
    } cases[] = {
        {PathOf("missing/file.bin"), CREATE, DOS_ERROR_PATH_NOT_FOUND, ENOENT},
        {PathOf("missing/file.bin"), DOS_OPEN_READ, DOS_ERROR_PATH_NOT_FOUND, ENOENT},
        {PathOf("absent.txt"), DOS_OPEN_READ, DOS_ERROR_FILE_NOT_FOUND, ENOENT},
        {PathOf("absent.txt"), DOS_OPEN_READ_WRITE, DOS_ERROR_FILE_NOT_FOUND, ENOENT},
        {PathOf("file/inside"), DOS_OPEN_READ, DOS_ERROR_PATH_NOT_FOUND, ENOTDIR},
        {PathOf("file/inside"), CREATE, DOS_ERROR_PATH_NOT_FOUND, ENOTDIR},
        {PathOf("folder"), CREATE, DOS_ERROR_ACCESS_DENIED, EISDIR},
        {PathOf("folder"), DOS_OPEN_READ, DOS_ERROR_ACCESS_DENIED, EISDIR},
        {PathOf("folder"), DOS_OPEN_WRITE, DOS_ERROR_ACCESS_DENIED, EISDIR},
        {PathOf("locked"), CREATE, DOS_ERROR_ACCESS_DENIED, EACCES},
        {PathOf("locked"), DOS_OPEN_WRITE, DOS_ERROR_ACCESS_DENIED, EACCES},
        {PathOf("locked"), DOS_OPEN_READ_WRITE, DOS_ERROR_ACCESS_DENIED, EACCES},
        {PathOf(std::string(300, 'n')), DOS_OPEN_READ, DOS_ERROR_PATH_NOT_FOUND, ENAMETOOLONG},
        {"", CREATE, DOS_ERROR_PATH_NOT_FOUND, ENOENT},
        {"", DOS_OPEN_READ, DOS_ERROR_PATH_NOT_FOUND, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(std::min(dir.size(), c.name.size())) + ", service " + std::to_string(c.service));
        uint16_t handle = 77;
        const uint16_t answer = c.service == CREATE ? DosCreateFile(c.name.c_str(), handle)
                                                    : DosOpenFile(c.name.c_str(), static_cast<uint8_t>(c.service), handle);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(DosHostErrorNumber(), c.reason);
        EXPECT_EQ(handle, 77);
        EXPECT_EQ(MachineOpenFileCount(), 0);
    }
    EXPECT_EQ(Text(PathOf("locked")), "kept");
    EXPECT_FALSE(Exists(PathOf("absent.txt")));
}

// Handles are 5 and up, as DOS's first file handle; DOS_FILE_HANDLES at a
// time, then "too many open files"; one not open answers "invalid handle".
TEST_F(DosFileTest, HandlesAreCountedOutAndCheckedOnEveryCall) {
    std::vector<uint16_t> handles;
    for (int i = 0; i < DOS_FILE_HANDLES; ++i) {
        uint16_t handle = 0;
        ASSERT_EQ(DosCreateFile(PathOf("f" + std::to_string(i)).c_str(), handle), 0);
        EXPECT_EQ(handle, DOS_FIRST_FILE_HANDLE + i);
        handles.push_back(handle);
    }
    uint16_t handle = 0;
    EXPECT_EQ(DosCreateFile(PathOf("one more").c_str(), handle), DOS_ERROR_TOO_MANY_OPEN_FILES);
    EXPECT_EQ(DosOpenFile(PathOf("f0").c_str(), DOS_OPEN_READ, handle), DOS_ERROR_TOO_MANY_OPEN_FILES);
    char temp[256];
    std::snprintf(temp, sizeof temp, "%s/", dir.c_str());
    EXPECT_EQ(DosCreateTempFile(temp, sizeof temp, handle), DOS_ERROR_TOO_MANY_OPEN_FILES);
    EXPECT_EQ(std::string(temp), dir + "/");
    EXPECT_FALSE(Exists(PathOf("one more")));
    EXPECT_EQ(std::system(("test $(ls -A '" + dir + "' | wc -l) -eq " + std::to_string(DOS_FILE_HANDLES)).c_str()), 0)
        << "a file was created without a handle";

    uint8_t byte = 0;
    uint32_t count = 9, position = 9;
    for (uint16_t bad : {0, 1, 4, DOS_FIRST_FILE_HANDLE + DOS_FILE_HANDLES, 0xFFFF}) {
        SCOPED_TRACE("handle " + std::to_string(bad));
        EXPECT_EQ(DosWriteFile(bad, &byte, 1), DOS_ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosReadFile(bad, &byte, 1, count), DOS_ERROR_INVALID_HANDLE);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(DosSeekFile(bad, DOS_SEEK_START, 0, position), DOS_ERROR_INVALID_HANDLE);
        EXPECT_EQ(position, 9u);
        EXPECT_EQ(DosSetEndOfFile(bad), DOS_ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosCloseFile(bad), DOS_ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosHostErrorNumber(), EBADF);
    }
    EXPECT_EQ(DosCloseFile(handles[3]), 0);
    EXPECT_EQ(DosHostErrorNumber(), 0);
    EXPECT_EQ(DosWriteFile(handles[3], &byte, 1), DOS_ERROR_INVALID_HANDLE);
    ASSERT_EQ(DosOpenFile(PathOf("f0").c_str(), DOS_OPEN_READ, handle), 0);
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
    EXPECT_EQ(DosWriteFile(handle, reinterpret_cast<const uint8_t*>("x"), 1), DOS_ERROR_INVALID_HANDLE);
}

// ---- Opening, reading, seeking ------------------------------------------------------------

// Reads come in order up to the end; past it they give no bytes and no error.
TEST_F(DosFileTest, ReadsGiveTheFileInOrderAndNothingPastItsEnd) {
    Write(PathOf("text"), "ABCDEFGH");
    uint16_t handle = 0;
    ASSERT_EQ(DosOpenFile(PathOf("text").c_str(), DOS_OPEN_READ, handle), 0);
    struct Step {
        uint32_t asked;
        std::string got;
    } steps[] = {{3, "ABC"}, {0, ""}, {10, "DEFGH"}, {4, ""}, {1, ""}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.asked);
        std::vector<uint8_t> bytes(step.asked + 1, '#');  // one byte more, which no read may touch
        uint32_t count = 99;
        EXPECT_EQ(DosReadFile(handle, bytes.data(), step.asked, count), 0);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + count), step.got);
        EXPECT_EQ(bytes[step.asked], '#');
    }
    EXPECT_EQ(DosCloseFile(handle), 0);
}

// The access an open asks for is the access the handle has; the sharing
// and inheritance bits are taken; any other value is refused.
TEST_F(DosFileTest, AnOpensModeSaysWhatItsHandleMayDo) {
    struct Case {
        uint8_t mode;
        uint16_t open, read, write;
    } cases[] = {
        {DOS_OPEN_READ, 0, 0, DOS_ERROR_ACCESS_DENIED},
        {DOS_OPEN_WRITE, 0, DOS_ERROR_ACCESS_DENIED, 0},
        {DOS_OPEN_READ_WRITE, 0, 0, 0},
        {DOS_OPEN_READ | 0x40, 0, 0, DOS_ERROR_ACCESS_DENIED},  // deny none
        {DOS_OPEN_READ_WRITE | 0x90, 0, 0, 0},                  // deny all, not inherited
        {3, DOS_ERROR_INVALID_ACCESS, 0, 0},
        {7, DOS_ERROR_INVALID_ACCESS, 0, 0},
        {DOS_OPEN_READ | 0x08, DOS_ERROR_INVALID_ACCESS, 0, 0},
        {DOS_OPEN_READ | 0x50, DOS_ERROR_INVALID_ACCESS, 0, 0},  // no sharing mode 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Write(PathOf("data"), "abcd");
        uint16_t handle = 77;
        ASSERT_EQ(DosOpenFile(PathOf("data").c_str(), c.mode, handle), c.open);
        if (c.open != 0) {
            EXPECT_EQ(handle, 77);
            EXPECT_EQ(MachineOpenFileCount(), 0);
            continue;
        }
        uint8_t bytes[2] = {'#', '#'};
        uint32_t count = 99;
        EXPECT_EQ(DosReadFile(handle, bytes, 2, count), c.read);
        EXPECT_EQ(count, c.read == 0 ? 2u : 0u);
        EXPECT_EQ(DosWriteFile(handle, reinterpret_cast<const uint8_t*>("XY"), 2), c.write);
        EXPECT_EQ(DosSetEndOfFile(handle), c.write);
        EXPECT_EQ(DosCloseFile(handle), 0);
        // A write after a read lands behind it; the end is set there.
        const std::string expected = c.write != 0 ? "abcd" : c.read == 0 ? "abXY" : "XY";
        EXPECT_EQ(Text(PathOf("data")), expected);
    }
}

// Each origin, the position each seek gives, and the byte a read then finds
// there; a refused seek leaves the position where it was.
TEST_F(DosFileTest, SeeksMoveFromEachOriginAndTheRefusedOnesMoveNothing) {
    Write(PathOf("digits"), "0123456789");
    uint16_t handle = 0;
    ASSERT_EQ(DosOpenFile(PathOf("digits").c_str(), DOS_OPEN_READ, handle), 0);
    struct Step {
        uint8_t origin;
        int32_t offset;
        uint16_t answer;
        uint32_t position;  // given by the seek; after a refused one, the one before
        const char* next;   // the byte a read finds then ("" at or past the end)
    } steps[] = {
        {DOS_SEEK_START, 3, 0, 3, "3"},
        {DOS_SEEK_CURRENT, 2, 0, 6, "6"},
        {DOS_SEEK_END, -1, 0, 9, "9"},
        {DOS_SEEK_CURRENT, -11, DOS_ERROR_NEGATIVE_SEEK, 9, ""},  // from 10, before the start
        {DOS_SEEK_END, -10, 0, 0, "0"},
        {DOS_SEEK_START, -1, DOS_ERROR_NEGATIVE_SEEK, 0, "1"},
        {DOS_SEEK_CURRENT, 0, 0, 2, "2"},
        {DOS_SEEK_END, 5, 0, 15, ""},
        {3, 0, DOS_ERROR_INVALID_FUNCTION, 15, ""},
        {DOS_SEEK_START, INT32_MAX, 0, 0x7FFFFFFF, ""},
        {DOS_SEEK_CURRENT, INT32_MAX, 0, 0xFFFFFFFE, ""},  // read nothing, so no move
        {DOS_SEEK_CURRENT, 2, DOS_ERROR_NEGATIVE_SEEK, 0xFFFFFFFE, ""},  // DX:AX holds no more
        {DOS_SEEK_START, 8, 0, 8, "8"},
    };
    uint32_t position = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("origin " + std::to_string(step.origin) + ", offset " + std::to_string(step.offset));
        EXPECT_EQ(DosSeekFile(handle, step.origin, step.offset, position), step.answer);
        EXPECT_EQ(position, step.position);
        uint8_t byte = '#';
        uint32_t count = 99;
        EXPECT_EQ(DosReadFile(handle, &byte, 1, count), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&byte), count), step.next);
    }
    EXPECT_EQ(DosCloseFile(handle), 0);
}

// A read or a seek sees the bytes the buffer still held, and a write past
// the end leaves zero bytes in the gap, as the host's files have them.
TEST_F(DosFileTest, ReadsAndSeeksSeeWhatWasWrittenAndAWritePastTheEndFillsTheGap) {
    uint16_t handle = 0;
    ASSERT_EQ(DosCreateFile(PathOf("new").c_str(), handle), 0);
    ASSERT_EQ(DosCloseFile(handle), 0);
    ASSERT_EQ(DosOpenFile(PathOf("new").c_str(), DOS_OPEN_READ_WRITE, handle), 0);
    EXPECT_EQ(DosWriteFile(handle, reinterpret_cast<const uint8_t*>("hello"), 5), 0);
    uint32_t position = 0, count = 0;
    EXPECT_EQ(DosSeekFile(handle, DOS_SEEK_START, 1, position), 0);
    uint8_t bytes[8] = {};
    EXPECT_EQ(DosReadFile(handle, bytes, 8, count), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), count), "ello");
    EXPECT_EQ(DosSeekFile(handle, DOS_SEEK_END, 3, position), 0);
    EXPECT_EQ(position, 8u);
    EXPECT_EQ(DosWriteFile(handle, reinterpret_cast<const uint8_t*>("!"), 1), 0);
    EXPECT_EQ(DosSeekFile(handle, DOS_SEEK_CURRENT, 0, position), 0);
    EXPECT_EQ(position, 9u);
    EXPECT_EQ(DosCloseFile(handle), 0);
    EXPECT_EQ(Text(PathOf("new")), std::string("hello\0\0\0!", 9));
}

// A pipe has no position: a seek is "invalid function", and a read gives
// what the pipe holds at once rather than waiting for the whole count.
TEST_F(DosFileTest, APipeReadsWhatItHoldsAndCannotSeek) {
    ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0644), 0);
    const int writer = open(PathOf("pipe").c_str(), O_RDWR);  // keeps the pipe open both ways
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "abc", 3), 3);
    uint16_t handle = 0;
    ASSERT_EQ(DosOpenFile(PathOf("pipe").c_str(), DOS_OPEN_READ, handle), 0);
    uint8_t bytes[16] = {};
    uint32_t count = 0, position = 0;
    EXPECT_EQ(DosReadFile(handle, bytes, sizeof bytes, count), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), count), "abc");
    EXPECT_EQ(DosSeekFile(handle, DOS_SEEK_START, 0, position), DOS_ERROR_INVALID_FUNCTION);
    EXPECT_EQ(DosHostErrorNumber(), ESPIPE);
    EXPECT_EQ(DosCloseFile(handle), 0);
    close(writer);
}

// ---- New names --------------------------------------------------------------------------

// Each file gets a name of its own, hidden, in the directory given, and a
// handle that reads what it wrote; a block without room is refused whole.
TEST_F(DosFileTest, TemporaryFilesGetHiddenNamesOfTheirOwnBesideTheOthers) {
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        char path[300];
        std::snprintf(path, sizeof path, "%s/", dir.c_str());
        uint16_t handle = 0;
        ASSERT_EQ(DosCreateTempFile(path, sizeof path, handle), 0);
        const std::string name = path;
        ASSERT_EQ(name.size(), dir.size() + 1 + DOS_TEMP_NAME_CHARS);
        EXPECT_EQ(name.substr(0, dir.size() + 2), dir + "/.");
        EXPECT_TRUE(Exists(name));
        EXPECT_EQ(DosWriteFile(handle, reinterpret_cast<const uint8_t*>("back"), 4), 0);
        uint32_t position = 0, count = 0;
        uint8_t bytes[4] = {};
        EXPECT_EQ(DosSeekFile(handle, DOS_SEEK_START, 0, position), 0);
        EXPECT_EQ(DosReadFile(handle, bytes, 4, count), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), count), "back");
        EXPECT_EQ(DosCloseFile(handle), 0);
        for (const std::string& other : names) EXPECT_NE(name, other);
        names.push_back(name);
    }

    const std::string prefix = dir + "/";
    struct Case {
        std::string what, path;
        uint32_t bytes;
        uint16_t answer;
    } cases[] = {
        {"one byte short", prefix, static_cast<uint32_t>(prefix.size() + DOS_TEMP_NAME_CHARS), DOS_ERROR_INSUFFICIENT_MEMORY},
        {"no zero byte in the block", prefix, static_cast<uint32_t>(prefix.size()), DOS_ERROR_INSUFFICIENT_MEMORY},
        {"an empty block", prefix, 0, DOS_ERROR_INSUFFICIENT_MEMORY},
        {"a directory that is not there", prefix + "missing/", 300, DOS_ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> block(300, '#');
        std::memcpy(block.data(), c.path.c_str(), c.path.size() + 1);
        const std::vector<char> before = block;
        uint16_t handle = 77;
        EXPECT_EQ(DosCreateTempFile(block.data(), c.bytes, handle), c.answer);
        EXPECT_EQ(handle, 77);
        EXPECT_TRUE(block == before) << "the block was written";
        EXPECT_EQ(MachineOpenFileCount(), 0);
    }
    EXPECT_EQ(std::system(("test $(ls -A '" + dir + "' | wc -l) -eq 3").c_str()), 0);
}

}  // namespace
