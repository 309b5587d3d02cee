// The DOS file services: the bytes that reach the file through the
// buffer and come back through reads and seeks, every failure reported
// with DOS's code (none later than the close), the directory searches, and
// the names moved, deleted and replaced.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "support/scratch_directory.h"

// ---- The host's sync, watched ------------------------------------------------------------
// This binary's own fsync stands in front of the host's: while a test
// watches a file, each sync notes which file it was for and what the
// watched file held at that moment, and a sync of one chosen file can be
// made to fail. That is how the order of a replace's steps is seen from
// outside. Every other call goes to the host unchanged.

namespace {

struct SyncSeen {
    ino_t inode;
    std::string watched;
};
std::vector<SyncSeen> syncsSeen;
std::string syncWatched;  // "" when no test watches
ino_t syncFailing = 0;

}  // namespace

extern "C" int fsync(int fd) {
    struct stat info {};
    if (!syncWatched.empty() && fstat(fd, &info) == 0) {
        std::ifstream in(syncWatched, std::ios::binary);
        syncsSeen.push_back({info.st_ino, std::string(std::istreambuf_iterator<char>(in), {})});
        if (info.st_ino == syncFailing) {
            errno = EIO;
            return -1;
        }
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

class DosFileTest : public MachineTest {
protected:
    ScratchDirectory scratch;
    std::string dir;

    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(scratch.Make("dos_file_test"));
        dir = scratch.path.string();
    }
    void TearDown() override { scratch.Remove(); }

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

// ---- Directory searches -------------------------------------------------------------------

class DosDirectoryTest : public DosFileTest {
protected:
    void SetUp() override {
        DosFileTest::SetUp();
        ASSERT_TRUE(scratch.Enter());
    }

    // Every name a search reports, with its attributes; the search closed.
    std::map<std::string, uint32_t> Find(const std::string& pattern, uint16_t attributes) {
        std::map<std::string, uint32_t> found;
        uint8_t record[DOS_FIND_RECORD_BYTES];
        uint16_t search = 0;
        uint16_t answer = DosFindFirst(pattern.c_str(), attributes, record, search);
        if (answer != 0) {
            EXPECT_TRUE(answer == DOS_ERROR_NO_MORE_FILES || answer == DOS_ERROR_FILE_NOT_FOUND) << answer;
            EXPECT_EQ(MachineOpenSearchCount(), 0);
            return found;
        }
        for (; answer == 0; answer = DosFindNext(search, record)) {
            const char* name = reinterpret_cast<const char*>(record + DOS_FIND_NAME);
            EXPECT_TRUE(found.emplace(name, ReadLe32(record, DOS_FIND_ATTRIBUTES)).second) << name << " twice";
        }
        EXPECT_EQ(answer, DOS_ERROR_NO_MORE_FILES);
        EXPECT_EQ(DosFindClose(search), 0);
        EXPECT_EQ(MachineOpenSearchCount(), 0);
        return found;
    }
};

// A directory of every kind of name: which ones a search reports for each
// pattern and attribute mask, and as what. The long name is there whole.
TEST_F(DosDirectoryTest, ASearchReportsTheNamesItsPatternAndAttributesTake) {
    const std::string longName = "a name longer than eight and three, with spaces.text";
    ASSERT_EQ(mkdir("sub", 0755), 0);
    for (const char* name : {"b.txt", "noext", "ro.txt", ".hidden", "sub/inner.txt"}) Write(name, "bytes");
    Write(longName, "x");
    ASSERT_EQ(chmod("ro.txt", 0444), 0);
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    ASSERT_EQ(symlink("b.txt", "link.txt"), 0);
    ASSERT_EQ(symlink("not there", "nowhere"), 0);

    using Names = std::map<std::string, uint32_t>;
    const uint32_t R = DOS_ATTRIBUTE_READ_ONLY, H = DOS_ATTRIBUTE_HIDDEN, S = DOS_ATTRIBUTE_SYSTEM,
                   D = DOS_ATTRIBUTE_DIRECTORY;
    const Names files = {{"b.txt", 0}, {"noext", 0}, {"ro.txt", R}, {"link.txt", 0}, {longName, 0}};
    struct Case {
        std::string pattern;
        uint16_t attributes;
        Names names;
    } cases[] = {
        {"*", 0, files},
        {"*.*", 0, files},
        {dir + "/*", 0, files},
        {"*", H | S | D,
         {{"b.txt", 0}, {"noext", 0}, {"ro.txt", R}, {"link.txt", 0}, {longName, 0}, {".hidden", H}, {"sub", D},
          {"pipe", S}, {"nowhere", S}}},
        {"*", D, {{"b.txt", 0}, {"noext", 0}, {"ro.txt", R}, {"link.txt", 0}, {longName, 0}, {"sub", D}}},
        {"*", D | D << 8, {{"sub", D}}},
        {"*", H | S | D | R << 8, {{"ro.txt", R}}},
        {"*.txt", 0, {{"b.txt", 0}, {"ro.txt", R}, {"link.txt", 0}}},
        {"?.txt", 0, {{"b.txt", 0}}},
        {"*o*", 0, {{"noext", 0}, {"ro.txt", R}, {longName, 0}}},
        {"noext.*", 0, {{"noext", 0}}},
        {"B.TXT", 0, {}},  // the host's names differ by case
        {"sub/*", 0, {{"inner.txt", 0}}},
        {".*", H, {{".hidden", H}}},
        {"*", 0x08, files},  // no volume label here: the bit changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + ", attributes " + std::to_string(c.attributes));
        EXPECT_EQ(Find(c.pattern, c.attributes), c.names);
    }
}

// The record of one name: its size (past 4 GiB in both halves), its time in
// DOS's form, a name of the host's longest length whole, and nothing in the
// bytes a name does not use.
TEST_F(DosDirectoryTest, ARecordHoldsTheSizeTheTimeAndTheWholeName) {
    const std::string longest(DOS_FIND_NAME_MAX, 'L');
    Write(longest, "");
    ASSERT_EQ(truncate(longest.c_str(), (INT64_C(5) << 30) + 7), 0);  // sparse: takes no room
    std::tm local {};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 17;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = 31;
    local.tm_isdst = -1;
    const time_t when = std::mktime(&local);
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, longest.c_str(), times, 0), 0);

    uint8_t record[DOS_FIND_RECORD_BYTES + 1];
    std::memset(record, '#', sizeof record);
    uint16_t search = 0;
    ASSERT_EQ(DosFindFirst("*", 0, record, search), 0);
    const uint32_t time = (13u << 11) | (45u << 5) | 15u, date = ((2024u - 1980u) << 9) | (3u << 5) | 17u;
    EXPECT_EQ(ReadLe32(record, DOS_FIND_ATTRIBUTES), 0u);
    EXPECT_EQ(ReadLe64(record, DOS_FIND_CREATED), 0u);
    EXPECT_EQ(ReadLe64(record, DOS_FIND_WRITTEN), (date << 16) | time);
    EXPECT_EQ(ReadLe64(record, DOS_FIND_ACCESSED), (date << 16) | time);
    EXPECT_EQ(ReadLe32(record, DOS_FIND_SIZE_HIGH), 1u);
    EXPECT_EQ(ReadLe32(record, DOS_FIND_SIZE_LOW), (1u << 30) + 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + DOS_FIND_NAME)), longest);
    EXPECT_EQ(record[DOS_FIND_SHORT_NAME], 0);
    EXPECT_EQ(record[DOS_FIND_RECORD_BYTES], '#') << "the record was written past its end";
    EXPECT_EQ(DosFindNext(search, record), DOS_ERROR_NO_MORE_FILES);
    EXPECT_EQ(DosFindClose(search), 0);

    // Before 1980, which DOS's date cannot hold: its first day.
    const timespec old[2] = {{0, 0}, {86400 * 365, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, longest.c_str(), old, 0), 0);
    ASSERT_EQ(DosFindFirst("*", 0, record, search), 0);
    EXPECT_EQ(ReadLe64(record, DOS_FIND_WRITTEN), ((1u << 5) | 1u) << 16);
    EXPECT_EQ(DosFindClose(search), 0);
}

// What a search cannot start on, and what it answers once it is over.
TEST_F(DosDirectoryTest, SearchesThatFindNothingSayWhyAndEndedOnesStayEnded) {
    ASSERT_EQ(mkdir("empty", 0755), 0);
    ASSERT_EQ(mkdir("folders", 0755), 0);
    ASSERT_EQ(mkdir("folders/one", 0755), 0);
    Write("file", "x");
    const uint16_t all = DOS_ATTRIBUTE_HIDDEN | DOS_ATTRIBUTE_SYSTEM | DOS_ATTRIBUTE_DIRECTORY;
    struct Case {
        std::string pattern;
        uint16_t attributes, answer;
    } cases[] = {
        {"empty/*", all, DOS_ERROR_NO_MORE_FILES},
        {"folders/*", 0, DOS_ERROR_NO_MORE_FILES},  // only a directory, not asked for
        {"*.none", all, DOS_ERROR_NO_MORE_FILES},
        {"absent", all, DOS_ERROR_FILE_NOT_FOUND},
        {"", all, DOS_ERROR_FILE_NOT_FOUND},
        {"empty/", all, DOS_ERROR_FILE_NOT_FOUND},
        {"missing/*", all, DOS_ERROR_PATH_NOT_FOUND},
        {"file/*", all, DOS_ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        uint8_t record[DOS_FIND_RECORD_BYTES];
        std::memset(record, '#', sizeof record);
        uint16_t search = 77;
        EXPECT_EQ(DosFindFirst(c.pattern.c_str(), c.attributes, record, search), c.answer);
        EXPECT_EQ(search, 77);
        EXPECT_EQ(record[0], '#');
        EXPECT_EQ(MachineOpenSearchCount(), 0);
    }

    uint8_t record[DOS_FIND_RECORD_BYTES];
    uint16_t search = 0;
    ASSERT_EQ(DosFindFirst("*", 0, record, search), 0);
    EXPECT_EQ(DosFindNext(search, record), DOS_ERROR_NO_MORE_FILES);
    EXPECT_EQ(DosFindNext(search, record), DOS_ERROR_NO_MORE_FILES);  // over, and open until closed
    EXPECT_EQ(MachineOpenSearchCount(), 1);
    EXPECT_EQ(DosFindClose(search), 0);
    EXPECT_EQ(DosFindNext(search, record), DOS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosFindClose(search), DOS_ERROR_INVALID_HANDLE);
    for (uint16_t bad : {0, DOS_FIRST_FIND_HANDLE + DOS_FIND_HANDLES, 0xFFFF}) {
        EXPECT_EQ(DosFindNext(bad, record), DOS_ERROR_INVALID_HANDLE) << bad;
        EXPECT_EQ(DosFindClose(bad), DOS_ERROR_INVALID_HANDLE) << bad;
    }
}

// DOS_FIND_HANDLES searches at a time, then "too many open files"; a closed
// one is handed out again, and a reset ends them all.
TEST_F(DosDirectoryTest, SearchHandlesAreCountedOut) {
    Write("file", "x");
    uint8_t record[DOS_FIND_RECORD_BYTES];
    std::vector<uint16_t> searches;
    for (int i = 0; i < DOS_FIND_HANDLES; ++i) {
        uint16_t search = 0;
        ASSERT_EQ(DosFindFirst("*", 0, record, search), 0);
        searches.push_back(search);
    }
    uint16_t search = 77;
    EXPECT_EQ(DosFindFirst("*", 0, record, search), DOS_ERROR_TOO_MANY_OPEN_FILES);
    EXPECT_EQ(search, 77);
    EXPECT_EQ(DosFindClose(searches[2]), 0);
    ASSERT_EQ(DosFindFirst("*", 0, record, search), 0);
    EXPECT_EQ(search, searches[2]);
    Reset();
    EXPECT_EQ(MachineOpenSearchCount(), 0);
    EXPECT_EQ(DosFindNext(searches[0], record), DOS_ERROR_INVALID_HANDLE);
}

// ---- Rename, delete, replace -------------------------------------------------------------

// Another file system than the test directory's, where there is one, for "not same device".
std::string OtherDevice(const std::string& dir) {
    struct stat here {}, there {};
    if (stat(dir.c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev) return "";
    return "/dev/shm";
}

TEST_F(DosDirectoryTest, RenamesMoveANameButNeverOntoOneThatIsTaken) {
    const std::string elsewhere = OtherDevice(dir);
    struct Case {
        std::string from, to;
        uint16_t answer;
        std::string found;  // where "old"'s bytes are afterwards
    } cases[] = {
        {"old", "new", 0, "new"},
        {"old", "sub/old", 0, "sub/old"},  // into another directory
        {"old", "a name with spaces that is long", 0, "a name with spaces that is long"},
        {"old", "taken", DOS_ERROR_ACCESS_DENIED, "old"},
        {"old", "sub", DOS_ERROR_ACCESS_DENIED, "old"},  // a directory's name is taken too
        {"old", "old", DOS_ERROR_ACCESS_DENIED, "old"},
        {"absent", "new", DOS_ERROR_FILE_NOT_FOUND, "old"},
        {"missing/old", "new", DOS_ERROR_PATH_NOT_FOUND, "old"},
        {"old", "missing/new", DOS_ERROR_PATH_NOT_FOUND, "old"},
        {"old", "taken/new", DOS_ERROR_PATH_NOT_FOUND, "old"},
        {"", "new", DOS_ERROR_PATH_NOT_FOUND, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " to " + c.to);
        ASSERT_EQ(std::system(("rm -rf '" + dir + "'/* && mkdir '" + dir + "/sub'").c_str()), 0);
        Write("old", "moved");
        Write("taken", "stays");
        EXPECT_EQ(DosRenameFile(c.from.c_str(), c.to.c_str()), c.answer);
        EXPECT_EQ(Text(c.found), "moved");
        EXPECT_EQ(Text("taken"), "stays");
    }

    // A directory is renamed like a file.
    ASSERT_EQ(mkdir("folder", 0755), 0);
    Write("folder/inside", "in");
    EXPECT_EQ(DosRenameFile("folder", "sub/folder"), 0);
    EXPECT_EQ(Text("sub/folder/inside"), "in");

    if (!elsewhere.empty()) {
        const std::string there = elsewhere + "/dos_rename_" + std::to_string(getpid());
        EXPECT_EQ(DosRenameFile("old", there.c_str()), DOS_ERROR_NOT_SAME_DEVICE);
        EXPECT_EQ(DosHostErrorNumber(), EXDEV);
        EXPECT_EQ(Text("old"), "moved");
        EXPECT_FALSE(Exists(there));
    }
}

// Deleting takes a file's name away; a directory, a file marked read-only
// and a name that is not there are refused. A file still open is deleted,
// and its handle keeps reading what it held.
TEST_F(DosDirectoryTest, DeletesTakeFilesAwayAndRefuseWhatIsNoPlainFile) {
    ASSERT_EQ(mkdir("folder", 0755), 0);
    Write("file", "x");
    Write("locked", "x");
    ASSERT_EQ(chmod("locked", 0444), 0);
    struct Case {
        std::string name;
        uint16_t answer;
        bool thereAfter;
    } cases[] = {
        {"file", 0, false},
        {"file", DOS_ERROR_FILE_NOT_FOUND, false},
        {"missing/file", DOS_ERROR_PATH_NOT_FOUND, false},
        {"folder", DOS_ERROR_ACCESS_DENIED, true},
        {"locked", DOS_ERROR_ACCESS_DENIED, true},
        {"", DOS_ERROR_PATH_NOT_FOUND, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DosDeleteFile(c.name.c_str()), c.answer);
        EXPECT_EQ(Exists(c.name), c.thereAfter);
    }

    Write("open", "still here");
    uint16_t handle = 0;
    ASSERT_EQ(DosOpenFile("open", DOS_OPEN_READ, handle), 0);
    EXPECT_EQ(DosDeleteFile("open"), 0);
    EXPECT_FALSE(Exists("open"));
    uint8_t bytes[16] = {};
    uint32_t count = 0;
    EXPECT_EQ(DosReadFile(handle, bytes, sizeof bytes, count), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), count), "still here");
    EXPECT_EQ(DosCloseFile(handle), 0);
}

// A save: the new bytes under a name of their own beside the old file, then
// in its place, with its permissions; nothing else is left in the directory.
TEST_F(DosDirectoryTest, AReplacePutsTheWrittenFileInTheTargetsPlaceWithItsPermissions) {
    struct Case {
        const char* what;
        bool targetThere;
        mode_t mode;
    } cases[] = {
        {"over a file only its owner reads", true, 0600},
        {"over a file others may run", true, 0755},
        {"where no file was", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::system(("rm -rf '" + dir + "'/* '" + dir + "'/.[!.]*").c_str()), 0);
        if (c.targetThere) {
            Write("notes.txt", "old bytes");
            ASSERT_EQ(chmod("notes.txt", c.mode), 0);
        }
        char path[64] = "";
        uint16_t handle = 0;
        ASSERT_EQ(DosCreateTempFile(path, sizeof path, handle), 0);
        EXPECT_EQ(DosWriteFile(handle, reinterpret_cast<const uint8_t*>("new bytes"), 9), 0);
        EXPECT_EQ(DosCloseFile(handle), 0);
        EXPECT_EQ(DosReplaceFile(path, "notes.txt"), 0);
        EXPECT_EQ(Text("notes.txt"), "new bytes");
        EXPECT_FALSE(Exists(path));
        struct stat info {};
        ASSERT_EQ(stat("notes.txt", &info), 0);
        if (c.targetThere) {
            EXPECT_EQ(info.st_mode & 07777, c.mode);
        }
        EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 1"), 0);
    }
}

// The new bytes are synced while the old name still holds the old ones,
// the directory after the name has moved; a sync that fails moves nothing.
TEST_F(DosDirectoryTest, AReplaceSyncsTheNewBytesBeforeTheNameMovesAndAFailedSyncMovesNothing) {
    Write("notes.txt", "old");
    Write(".new", "new");
    struct stat written {}, directory {};
    ASSERT_EQ(stat(".new", &written), 0);
    ASSERT_EQ(stat(".", &directory), 0);
    syncWatched = dir + "/notes.txt";
    EXPECT_EQ(DosReplaceFile(".new", "notes.txt"), 0);
    ASSERT_EQ(syncsSeen.size(), 2u);
    EXPECT_EQ(syncsSeen[0].inode, written.st_ino);
    EXPECT_EQ(syncsSeen[0].watched, "old");
    EXPECT_EQ(syncsSeen[1].inode, directory.st_ino);
    EXPECT_EQ(syncsSeen[1].watched, "new");

    Write(".newer", "newer");
    struct stat failing {};
    ASSERT_EQ(stat(".newer", &failing), 0);
    syncFailing = failing.st_ino;
    EXPECT_EQ(DosReplaceFile(".newer", "notes.txt"), DOS_ERROR_GENERAL_FAILURE);
    EXPECT_EQ(DosHostErrorNumber(), EIO);
    syncWatched.clear();
    EXPECT_EQ(Text("notes.txt"), "new");
    EXPECT_EQ(Text(".newer"), "newer");
}

// Bytes a handle on the written file still holds go into it before the sync.
TEST_F(DosDirectoryTest, AReplaceTakesTheBytesAHandleStillHolds) {
    Write("notes.txt", "old");
    char path[64] = "";
    uint16_t handle = 0;
    ASSERT_EQ(DosCreateTempFile(path, sizeof path, handle), 0);
    EXPECT_EQ(DosWriteFile(handle, reinterpret_cast<const uint8_t*>("held"), 4), 0);
    EXPECT_EQ(DosReplaceFile(path, "notes.txt"), 0);
    EXPECT_EQ(Text("notes.txt"), "held");
    EXPECT_EQ(DosCloseFile(handle), 0);
    EXPECT_EQ(Text("notes.txt"), "held");
}

// Whatever stops a replace, the file it was to replace keeps its bytes and
// the written one is still there for the caller to delete.
TEST_F(DosDirectoryTest, AReplaceThatCannotBeDoneLeavesBothFilesAsTheyWere) {
    ASSERT_EQ(mkdir("folder", 0755), 0);
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    Write("notes.txt", "old");
    Write(".new", "new");
    Write("locked", "old");
    ASSERT_EQ(chmod("locked", 0444), 0);
    struct Case {
        std::string written, target;
        uint16_t answer;
    } cases[] = {
        {".absent", "notes.txt", DOS_ERROR_FILE_NOT_FOUND},
        {"missing/.new", "notes.txt", DOS_ERROR_PATH_NOT_FOUND},
        {"folder", "notes.txt", DOS_ERROR_ACCESS_DENIED},
        {"pipe", "notes.txt", DOS_ERROR_ACCESS_DENIED},
        {".new", "folder", DOS_ERROR_ACCESS_DENIED},
        {".new", "locked", DOS_ERROR_ACCESS_DENIED},
        {".new", "missing/notes.txt", DOS_ERROR_PATH_NOT_FOUND},
        {".new", "notes.txt/inside", DOS_ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written + " over " + c.target);
        EXPECT_EQ(DosReplaceFile(c.written.c_str(), c.target.c_str()), c.answer);
        EXPECT_EQ(Text("notes.txt"), "old");
        EXPECT_EQ(Text("locked"), "old");
        EXPECT_EQ(Text(".new"), "new");
        EXPECT_EQ(std::system("test -d folder -a -p pipe"), 0);
    }

    const std::string elsewhere = OtherDevice(dir);
    if (!elsewhere.empty()) {
        const std::string there = elsewhere + "/dos_replace_" + std::to_string(getpid());
        Write(there, "new");
        EXPECT_EQ(DosReplaceFile(there.c_str(), "notes.txt"), DOS_ERROR_NOT_SAME_DEVICE);
        EXPECT_EQ(Text("notes.txt"), "old");
        EXPECT_EQ(Text(there), "new");
        std::remove(there.c_str());
    }
}

}  // namespace
