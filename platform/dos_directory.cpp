// DOS directory services over the host's directories: the long-name
// searches (INT 21h AX=714Eh find first, 714Fh find next, 71A1h find
// close), delete (AH=41h) and rename (AH=56h).
//
// A search holds the host's open directory stream, so a directory of any
// size is read one name at a time in bounded memory; the table of searches
// has a fixed size, as the file handles do, and a search ends only when the
// program closes it (or the machine is reset).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "guest/layout.h"
#include "platform/devices.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- State ----------------------------------------------------------------------

namespace {

struct DosSearch {
    bool inUse;
    DIR* directory;
    std::string pattern;  // the name part: the directory is the stream's
    uint8_t allowed;      // hidden, system, directory: what besides plain files may be reported
    uint8_t required;
};

DosSearch searches[DOS_FIND_HANDLES];

DosSearch* SearchOf(uint16_t handle) {
    if (handle < DOS_FIRST_FIND_HANDLE || handle >= DOS_FIRST_FIND_HANDLE + DOS_FIND_HANDLES) return nullptr;
    DosSearch& search = searches[handle - DOS_FIRST_FIND_HANDLE];
    return search.inUse ? &search : nullptr;
}

void End(DosSearch& search) {
    closedir(search.directory);
    search.directory = nullptr;
    search.pattern.clear();
    search.inUse = false;
}

// "*" any run of characters, "?" one, anything else itself. The last "*"
// passed is the only point to come back to: a later one takes over every
// run an earlier one could, so the match is linear in the name for each star.
bool Matches(const char* pattern, const char* name) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// As DOS reads a pattern: "NAME.*" takes "NAME" too, so "*.*" is every name.
bool PatternTakes(const std::string& pattern, const char* name) {
    if (Matches(pattern.c_str(), name)) return true;
    const size_t length = pattern.size();
    return length >= 2 && pattern.compare(length - 2, 2, ".*") == 0 &&
           Matches(pattern.substr(0, length - 2).c_str(), name);
}

// DOS's date (high word) and time (low word) of a host time, in local time as
// DOS keeps it; times outside 1980 to 2107, which the date cannot hold, are
// its first and last second.
uint32_t DosDateTime(time_t when) {
    std::tm local {};
    if (localtime_r(&when, &local) == nullptr || local.tm_year < 80) return (((0u << 9) | (1u << 5) | 1u) << 16);
    if (local.tm_year > 207) return (((127u << 9) | (12u << 5) | 31u) << 16) | (23u << 11) | (59u << 5) | 29u;
    const uint32_t date = (static_cast<uint32_t>(local.tm_year - 80) << 9) | (static_cast<uint32_t>(local.tm_mon + 1) << 5) |
                          static_cast<uint32_t>(local.tm_mday);
    const uint32_t time = (static_cast<uint32_t>(local.tm_hour) << 11) | (static_cast<uint32_t>(local.tm_min) << 5) |
                          static_cast<uint32_t>(local.tm_sec / 2);
    return (date << 16) | time;
}

// The next name of the search that its pattern and attributes take, into record.
uint16_t Next(DosSearch& search, uint8_t* record) {
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(search.directory);
        if (entry == nullptr) {
            if (errno != 0) return DosAnswerHost(errno);
            return DosAnswer(DOS_ERROR_NO_MORE_FILES, ENOENT);
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (!PatternTakes(search.pattern, name)) continue;

        // What the name leads to, for a link; the link itself when it leads nowhere.
        struct stat info {};
        const int at = dirfd(search.directory);
        const bool reached = fstatat(at, name, &info, 0) == 0;
        if (!reached && fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone since it was listed
        uint8_t attributes = 0;
        if (!reached || (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))) attributes |= DOS_ATTRIBUTE_SYSTEM;
        if (reached && S_ISDIR(info.st_mode)) attributes |= DOS_ATTRIBUTE_DIRECTORY;
        if (reached && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0) attributes |= DOS_ATTRIBUTE_READ_ONLY;
        if (name[0] == '.') attributes |= DOS_ATTRIBUTE_HIDDEN;
        constexpr uint8_t SPECIAL = DOS_ATTRIBUTE_HIDDEN | DOS_ATTRIBUTE_SYSTEM | DOS_ATTRIBUTE_DIRECTORY;
        if ((attributes & SPECIAL & ~search.allowed) != 0) continue;
        if ((attributes & search.required) != search.required) continue;

        std::memset(record, 0, DOS_FIND_RECORD_BYTES);
        WriteLe32(record, DOS_FIND_ATTRIBUTES, attributes);
        WriteLe64(record, DOS_FIND_ACCESSED, DosDateTime(info.st_atime));
        WriteLe64(record, DOS_FIND_WRITTEN, DosDateTime(info.st_mtime));
        const uint64_t size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
        WriteLe32(record, DOS_FIND_SIZE_HIGH, static_cast<uint32_t>(size >> 32));
        WriteLe32(record, DOS_FIND_SIZE_LOW, static_cast<uint32_t>(size));
        // A host name is at most DOS_FIND_NAME_MAX bytes; the bound only keeps the field's end.
        const size_t length = strnlen(name, DOS_FIND_NAME_MAX);
        std::memcpy(record + DOS_FIND_NAME, name, length);
        return DosAnswer(0, 0);
    }
}

}  // namespace

// ---- Power-on -----------------------------------------------------------------------

void DosDirectoryReset() {
    for (DosSearch& search : searches) {
        if (search.inUse) End(search);
    }
}

// ---- Searches -----------------------------------------------------------------------

// 714Eh.
uint16_t DosFindFirst(const char* pattern, uint16_t attributes, uint8_t* record, uint16_t& search) {
    MachineEnsurePoweredOn();
    DosSearch* slot = nullptr;
    for (DosSearch& candidate : searches) {
        if (!candidate.inUse) {
            slot = &candidate;
            break;
        }
    }
    if (slot == nullptr) return DosAnswer(DOS_ERROR_TOO_MANY_OPEN_FILES, EMFILE);

    const char* slash = std::strrchr(pattern, '/');
    const std::string directory = slash == nullptr ? "." : slash == pattern ? "/" : std::string(pattern, slash);
    const char* namePattern = slash == nullptr ? pattern : slash + 1;
    DIR* stream = opendir(directory.c_str());
    if (stream == nullptr) {
        // The directory itself is what is missing.
        const int error = errno;
        return DosAnswer(error == ENOENT ? DOS_ERROR_PATH_NOT_FOUND : DosErrorOf(error), error);
    }
    slot->inUse = true;
    slot->directory = stream;
    slot->pattern = namePattern;
    slot->allowed = static_cast<uint8_t>(attributes);
    slot->required = static_cast<uint8_t>(attributes >> 8);
    uint16_t answer = Next(*slot, record);
    if (answer != 0) {
        End(*slot);
        const bool wild = std::strpbrk(namePattern, "*?") != nullptr;
        if (answer == DOS_ERROR_NO_MORE_FILES && !wild) answer = DosAnswer(DOS_ERROR_FILE_NOT_FOUND, ENOENT);
        return answer;
    }
    search = static_cast<uint16_t>(DOS_FIRST_FIND_HANDLE + (slot - searches));
    return answer;
}

// 714Fh.
uint16_t DosFindNext(uint16_t search, uint8_t* record) {
    MachineEnsurePoweredOn();
    DosSearch* slot = SearchOf(search);
    if (slot == nullptr) return DosAnswer(DOS_ERROR_INVALID_HANDLE, EBADF);
    return Next(*slot, record);
}

// 71A1h.
uint16_t DosFindClose(uint16_t search) {
    MachineEnsurePoweredOn();
    DosSearch* slot = SearchOf(search);
    if (slot == nullptr) return DosAnswer(DOS_ERROR_INVALID_HANDLE, EBADF);
    End(*slot);
    return DosAnswer(0, 0);
}

// ---- Names ----------------------------------------------------------------------------

// AH=41h.
uint16_t DosDeleteFile(const char* name) {
    MachineEnsurePoweredOn();
    struct stat info {};
    if (lstat(name, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0)
        return DosAnswer(DOS_ERROR_ACCESS_DENIED, EACCES);
    if (unlink(name) == 0) return DosAnswer(0, 0);
    const int error = errno;
    return DosAnswer(DosErrorOfName(error, name), error);
}

// AH=56h. The host's rename writes over a name that is taken; the exclusive
// form refuses it in the same step. A file system without that form is
// asked first, which leaves a moment in which another program could take
// the name: no program of this machine can.
uint16_t DosRenameFile(const char* from, const char* to) {
    MachineEnsurePoweredOn();
#ifdef RENAME_NOREPLACE
    int error = renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
#else
    int error = ENOSYS;  // a C library without the exclusive form (the browser build's)
#endif
    if (error == EINVAL || error == ENOSYS) {
        struct stat taken {};
        if (lstat(to, &taken) == 0)
            error = EEXIST;
        else
            error = rename(from, to) == 0 ? 0 : errno;
    }
    if (error != ENOENT) return DosAnswerHost(error);
    // Missing: from, or the directory to goes in.
    struct stat source {};
    if (lstat(from, &source) != 0) return DosAnswer(DosErrorOfName(ENOENT, from), ENOENT);
    return DosAnswer(DOS_ERROR_PATH_NOT_FOUND, ENOENT);
}

// ---- Inspection ----------------------------------------------------------------------

int MachineOpenSearchCount() {
    MachineEnsurePoweredOn();
    int open = 0;
    for (const DosSearch& search : searches) open += search.inUse ? 1 : 0;
    return open;
}
