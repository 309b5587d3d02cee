// DOS file handles (INT 21h AH=3Dh open, 6Ch open or create, 5Ah create a
// file of a new name, 3Fh read, 40h write, 40h with CX = 0 to set the end,
// 42h seek, 3Eh close) over the host's files, this system's one step that
// puts a written file in another's place, and the DOS error codes every
// file service answers with.
//
// Like DOS, whose BUFFERS hold sectors until they are flushed, the service
// keeps each handle's writes in a buffer of its own and hands them to the
// host in large pieces: a program writing a file a row at a time then costs
// a few host writes rather than one per row. The pieces start and end where
// the file offset is a multiple of the buffer's size, as sectors do: the
// host's file cache then holds the file in whole aligned blocks, which a
// file first written in pieces across them is not, and every later write
// over it costs more for it. A piece the host refuses (a
// full disk, an I/O error) makes the handle fail from then on: the write
// that found it, and every later call on that handle, answer with the
// error, so a failure is never reported as success, and at the latest the
// close tells of it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "platform/devices.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- State ----------------------------------------------------------------------

namespace {

// Bytes a handle holds before they go to the host, and the alignment of
// the file offsets the pieces start at.
constexpr uint32_t DOS_FILE_BUFFER_BYTES = 256 * 1024;

// Names DosCreateTempFile tries before it gives up on a directory that
// holds (nearly) every one of them.
constexpr int TEMP_NAME_TRIES = 100;

struct DosFile {
    bool inUse;
    int fd;
    bool canRead;
    bool canWrite;
    bool regular;  // a regular file, whose reads come whole up to its end
    int error;  // the host's first failure, reported by every call from then on
    uint64_t position;  // the file offset of the buffer's first byte (and of the host's file)
    uint32_t buffered;
    // Taken when the slot is first opened for writing and kept, as DOS keeps
    // its buffers from start-up: a file written now and then costs no allocation.
    std::unique_ptr<uint8_t[]> buffer;
};

DosFile files[DOS_FILE_HANDLES];

int lastHostError;
uint32_t tempNameState;

DosFile* FileOf(uint16_t handle) {
    if (handle < DOS_FIRST_FILE_HANDLE || handle >= DOS_FIRST_FILE_HANDLE + DOS_FILE_HANDLES) return nullptr;
    DosFile& file = files[handle - DOS_FIRST_FILE_HANDLE];
    return file.inUse ? &file : nullptr;
}

// All of count bytes to the host, carrying on after a short write or a signal.
int HostWrite(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return 0;
}

// Bytes to the host at the handle's position; a failure sticks to the handle.
int Pass(DosFile& file, const uint8_t* bytes, size_t count) {
    if (file.error == 0 && count > 0) file.error = HostWrite(file.fd, bytes, count);
    file.position += count;
    return file.error;
}

// The handle's buffered bytes to the host.
int Flush(DosFile& file) {
    const uint32_t count = file.buffered;
    file.buffered = 0;
    return Pass(file, file.buffer.get(), count);
}

// Writes out what the handle holds, closes it and frees it; the first failure.
int Close(DosFile& file) {
    int error = Flush(file);
    if (close(file.fd) != 0 && error == 0) error = errno;
    file.inUse = false;
    return error;
}

// A regular file whose owner may not write it: DOS's read-only attribute.
bool MarkedReadOnly(const struct stat& info) { return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0; }

// Opens name with the host's flags into a free handle; the host's error
// number, or 0. A directory is no file, and a file marked read-only is not
// opened for writing.
int OpenHandle(const char* name, int flags, uint16_t& handle) {
    DosFile* slot = nullptr;
    for (DosFile& file : files) {
        if (!file.inUse) {
            slot = &file;
            break;
        }
    }
    if (slot == nullptr) return EMFILE;
    const int fd = open(name, flags | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    const int access = flags & O_ACCMODE;
    struct stat info {};
    int refused = fstat(fd, &info) != 0 ? errno : 0;
    if (refused == 0 && S_ISDIR(info.st_mode)) refused = EISDIR;
    if (refused == 0 && access != O_RDONLY && MarkedReadOnly(info)) refused = EACCES;
    if (refused != 0) {
        close(fd);
        return refused;
    }
    slot->canRead = access != O_WRONLY;
    slot->canWrite = access != O_RDONLY;
    if (slot->canWrite && !slot->buffer) slot->buffer = std::unique_ptr<uint8_t[]>(new uint8_t[DOS_FILE_BUFFER_BYTES]);
    slot->inUse = true;
    slot->fd = fd;
    slot->regular = S_ISREG(info.st_mode);
    slot->error = 0;
    slot->position = 0;
    slot->buffered = 0;
    handle = static_cast<uint16_t>(DOS_FIRST_FILE_HANDLE + (slot - files));
    return 0;
}

uint16_t AnswerName(int hostError, const char* name) { return DosAnswer(DosErrorOfName(hostError, name), hostError); }

// The directory a name is in: what comes before its last "/", or the current one.
std::string DirectoryOf(const char* name) {
    const char* slash = std::strrchr(name, '/');
    if (slash == nullptr) return ".";
    if (slash == name) return "/";
    return std::string(name, static_cast<size_t>(slash - name));
}

}  // namespace

// ---- Error codes ----------------------------------------------------------------------

uint16_t DosErrorOf(int hostError) {
    switch (hostError) {
        case 0: return 0;
        case ENOENT: return DOS_ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return DOS_ERROR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return DOS_ERROR_TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EEXIST:
        case ENOTEMPTY:
        case EBUSY:
        case ETXTBSY:
        case EINVAL: return DOS_ERROR_ACCESS_DENIED;
        case EBADF: return DOS_ERROR_INVALID_HANDLE;
        case ENOMEM: return DOS_ERROR_INSUFFICIENT_MEMORY;
        case EXDEV: return DOS_ERROR_NOT_SAME_DEVICE;
        case EROFS: return DOS_ERROR_WRITE_PROTECTED;
        case ENOSPC:
        case EDQUOT: return DOS_ERROR_DISK_FULL;
        case ESPIPE: return DOS_ERROR_INVALID_FUNCTION;
        default: return DOS_ERROR_GENERAL_FAILURE;
    }
}

uint16_t DosErrorOfName(int hostError, const char* name) {
    if (hostError != ENOENT) return DosErrorOf(hostError);
    if (name[0] == '\0') return DOS_ERROR_PATH_NOT_FOUND;
    struct stat info {};
    const bool directoryThere = stat(DirectoryOf(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return directoryThere ? DOS_ERROR_FILE_NOT_FOUND : DOS_ERROR_PATH_NOT_FOUND;
}

uint16_t DosAnswer(uint16_t code, int hostError) {
    lastHostError = code == 0 ? 0 : hostError;
    return code;
}

int DosHostErrorNumber() {
    MachineEnsurePoweredOn();
    return lastHostError;
}

// ---- Power-on -----------------------------------------------------------------------

// What the program left open is written out and closed: the machine starts
// with every handle free.
void DosFileReset() {
    for (DosFile& file : files) {
        if (file.inUse) Close(file);
    }
    lastHostError = 0;
}

// ---- Opening ------------------------------------------------------------------------

// AH=3Dh.
uint16_t DosOpenFile(const char* name, uint8_t mode, uint16_t& handle) {
    MachineEnsurePoweredOn();
    const uint8_t access = mode & 0x07;
    const uint8_t sharing = (mode >> 4) & 0x07;
    if (access > DOS_OPEN_READ_WRITE || (mode & 0x08) != 0 || sharing > 4)
        return DosAnswer(DOS_ERROR_INVALID_ACCESS, EINVAL);
    constexpr int flags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    return AnswerName(OpenHandle(name, flags[access], handle), name);
}

// AH=6Ch, open if it exists (keeping its bytes), create if not, for writing.
uint16_t DosCreateFile(const char* name, uint16_t& handle) {
    MachineEnsurePoweredOn();
    return AnswerName(OpenHandle(name, O_WRONLY | O_CREAT, handle), name);
}

// AH=5Ah. The names come from a sequence started at the host's clock and
// process number, so two programs saving in one directory try different ones;
// the host's exclusive create decides, and a name taken is passed over.
uint16_t DosCreateTempFile(char* path, uint32_t pathBytes, uint16_t& handle) {
    MachineEnsurePoweredOn();
    const size_t length = strnlen(path, pathBytes);
    if (length >= pathBytes || pathBytes - length < DOS_TEMP_NAME_CHARS + 1)
        return DosAnswer(DOS_ERROR_INSUFFICIENT_MEMORY, ENAMETOOLONG);
    if (tempNameState == 0) {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        tempNameState = static_cast<uint32_t>(now.tv_nsec) ^ static_cast<uint32_t>(now.tv_sec) ^
                        (static_cast<uint32_t>(getpid()) << 16) ^ 1u;
    }
    // Tried in a name of its own: the caller's block changes only when a file was made.
    std::string name(path, length);
    int error = EEXIST;
    for (int attempt = 0; attempt < TEMP_NAME_TRIES && error == EEXIST; ++attempt) {
        tempNameState = tempNameState * 1664525u + 1013904223u;
        char added[DOS_TEMP_NAME_CHARS + 1];
        std::snprintf(added, sizeof added, ".~%08X", static_cast<unsigned>(tempNameState));
        name.resize(length);
        name += added;
        error = OpenHandle(name.c_str(), O_RDWR | O_CREAT | O_EXCL, handle);
    }
    if (error == 0) std::memcpy(path, name.c_str(), name.size() + 1);
    return AnswerName(error, name.c_str());
}

// ---- Reading and writing ----------------------------------------------------------------

// AH=3Fh.
uint16_t DosReadFile(uint16_t handle, uint8_t* bytes, uint32_t count, uint32_t& bytesRead) {
    MachineEnsurePoweredOn();
    bytesRead = 0;
    DosFile* file = FileOf(handle);
    if (file == nullptr) return DosAnswer(DOS_ERROR_INVALID_HANDLE, EBADF);
    if (!file->canRead) return DosAnswer(DOS_ERROR_ACCESS_DENIED, EBADF);
    if (Flush(*file) != 0) return DosAnswerHost(file->error);
    int error = 0;
    while (bytesRead < count) {
        const ssize_t got = read(file->fd, bytes + bytesRead, count - bytesRead);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (got == 0) break;
        bytesRead += static_cast<uint32_t>(got);
        if (!file->regular) break;
    }
    file->position += bytesRead;
    return DosAnswerHost(error);
}

// AH=40h.
uint16_t DosWriteFile(uint16_t handle, const uint8_t* bytes, uint32_t count) {
    MachineEnsurePoweredOn();
    DosFile* file = FileOf(handle);
    if (file == nullptr) return DosAnswer(DOS_ERROR_INVALID_HANDLE, EBADF);
    if (!file->canWrite) return DosAnswer(DOS_ERROR_ACCESS_DENIED, EBADF);
    while (file->error == 0 && count > 0) {
        // Bytes from the buffer's start to the next aligned offset.
        const uint32_t piece = DOS_FILE_BUFFER_BYTES - static_cast<uint32_t>(file->position % DOS_FILE_BUFFER_BYTES);
        uint32_t taken;
        if (file->buffered == 0 && count >= piece) {
            // Nothing to join it to: up to the last aligned offset it reaches goes straight through.
            taken = piece + (count - piece) / DOS_FILE_BUFFER_BYTES * DOS_FILE_BUFFER_BYTES;
            Pass(*file, bytes, taken);
        } else {
            taken = std::min(count, piece - file->buffered);
            std::memcpy(file->buffer.get() + file->buffered, bytes, taken);
            file->buffered += taken;
            if (file->buffered == piece) Flush(*file);
        }
        bytes += taken;
        count -= taken;
    }
    return DosAnswerHost(file->error);
}

// AH=40h with CX = 0.
uint16_t DosSetEndOfFile(uint16_t handle) {
    MachineEnsurePoweredOn();
    DosFile* file = FileOf(handle);
    if (file == nullptr) return DosAnswer(DOS_ERROR_INVALID_HANDLE, EBADF);
    if (!file->canWrite) return DosAnswer(DOS_ERROR_ACCESS_DENIED, EBADF);
    if (Flush(*file) != 0) return DosAnswerHost(file->error);
    // Only a regular file has an end to set; a device or a pipe simply took the bytes.
    // A file already that long is left alone.
    struct stat info {};
    if (fstat(file->fd, &info) != 0 || !S_ISREG(info.st_mode)) return DosAnswer(0, 0);
    const off_t end = lseek(file->fd, 0, SEEK_CUR);
    if (end < 0 || (end != info.st_size && ftruncate(file->fd, end) != 0)) file->error = errno;
    return DosAnswerHost(file->error);
}

// AH=42h. The new position is worked out before the host's is moved, so a
// refused seek leaves the handle where it was.
uint16_t DosSeekFile(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position) {
    MachineEnsurePoweredOn();
    DosFile* file = FileOf(handle);
    if (file == nullptr) return DosAnswer(DOS_ERROR_INVALID_HANDLE, EBADF);
    if (origin > DOS_SEEK_END) return DosAnswer(DOS_ERROR_INVALID_FUNCTION, EINVAL);
    if (Flush(*file) != 0) return DosAnswerHost(file->error);
    int64_t base = 0;
    if (origin == DOS_SEEK_CURRENT) base = static_cast<int64_t>(file->position);
    if (origin == DOS_SEEK_END) {
        struct stat info {};
        if (fstat(file->fd, &info) != 0) return DosAnswerHost(errno);
        base = info.st_size;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > INT64_C(0xFFFFFFFF)) return DosAnswer(DOS_ERROR_NEGATIVE_SEEK, EINVAL);
    if (lseek(file->fd, static_cast<off_t>(target), SEEK_SET) < 0) return DosAnswerHost(errno);
    file->position = static_cast<uint64_t>(target);
    position = static_cast<uint32_t>(target);
    return DosAnswer(0, 0);
}

// AH=3Eh: the handle is free afterwards, whatever the answer.
uint16_t DosCloseFile(uint16_t handle) {
    MachineEnsurePoweredOn();
    DosFile* file = FileOf(handle);
    if (file == nullptr) return DosAnswer(DOS_ERROR_INVALID_HANDLE, EBADF);
    return DosAnswerHost(Close(*file));
}

// ---- Replacing -------------------------------------------------------------------------

// Every step that can fail comes before the rename, so a failure leaves
// target as it was; the directory's sync after it only makes the new name
// durable sooner, and a file system that cannot sync a directory has
// already put the rename in its journal, so its answer is not the caller's
// failure.
uint16_t DosReplaceFile(const char* written, const char* target) {
    MachineEnsurePoweredOn();
    struct stat info {};
    if (lstat(written, &info) != 0) return AnswerName(errno, written);
    if (!S_ISREG(info.st_mode)) return DosAnswer(DOS_ERROR_ACCESS_DENIED, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    struct stat old {};
    const bool targetThere = lstat(target, &old) == 0;
    if (targetThere && S_ISDIR(old.st_mode)) return DosAnswer(DOS_ERROR_ACCESS_DENIED, EISDIR);
    if (targetThere && MarkedReadOnly(old)) return DosAnswer(DOS_ERROR_ACCESS_DENIED, EACCES);

    // The bytes a handle on written still holds belong in it before it is
    // synced; a handle that failed to write it means written is not whole.
    for (DosFile& file : files) {
        struct stat held {};
        if (!file.inUse || !file.canWrite || fstat(file.fd, &held) != 0) continue;
        if (held.st_dev == info.st_dev && held.st_ino == info.st_ino && Flush(file) != 0)
            return DosAnswerHost(file.error);
    }

    const int fd = open(written, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return AnswerName(errno, written);
    int error = 0;
    if (targetThere && S_ISREG(old.st_mode)) {
        // Only the administrator may give a file away; anyone else keeps the
        // file as their own. The owner first: a change of owner clears the
        // set-user bits the permissions then put back.
        if (old.st_uid != info.st_uid || old.st_gid != info.st_gid) (void)!fchown(fd, old.st_uid, old.st_gid);
        if (fchmod(fd, old.st_mode & 07777) != 0) error = errno;
    }
    if (error == 0 && fsync(fd) != 0) error = errno;
    close(fd);
    if (error != 0) return DosAnswerHost(error);

    if (rename(written, target) != 0) {
        // written is there (it was just synced): a missing name is on target's path.
        const int failure = errno;
        return DosAnswer(failure == ENOENT ? DOS_ERROR_PATH_NOT_FOUND : DosErrorOf(failure), failure);
    }
    const int directory = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        (void)fsync(directory);
        close(directory);
    }
    return DosAnswer(0, 0);
}

// ---- Inspection ----------------------------------------------------------------------

int MachineOpenFileCount() {
    MachineEnsurePoweredOn();
    int open = 0;
    for (const DosFile& file : files) open += file.inUse ? 1 : 0;
    return open;
}
