// DOS file handles (INT 21h AH=6Ch open or create, 40h write, 40h with CX = 0
// to set the end, 3Eh close) over the host's files.
//
// Like DOS, whose BUFFERS hold sectors until they are flushed, the service
// keeps each handle's writes in a buffer of its own and hands them to the
// host in large pieces: a program writing a file a row at a time then costs
// a few host writes rather than one per row. A piece the host refuses (a
// full disk, an I/O error) makes the handle fail from then on: the write
// that found it, and every later write, end-of-file and close on that
// handle, answer with the error, so a failure is never reported as success,
// and at the latest the close tells of it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/devices.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- State ----------------------------------------------------------------------

namespace {

// Bytes a handle holds before they go to the host; a write this long or
// longer goes straight through.
constexpr uint32_t DOS_FILE_BUFFER_BYTES = 256 * 1024;

struct DosFile {
    bool inUse;
    int fd;
    uint16_t error;  // the first failure, reported by every call from then on
    uint32_t buffered;
    // Taken when the slot is first opened and kept, as DOS keeps its buffers
    // from start-up: a file written now and then costs no allocation.
    std::unique_ptr<uint8_t[]> buffer;
};

DosFile files[DOS_FILE_HANDLES];

DosFile* FileOf(uint16_t handle) {
    if (handle < DOS_FIRST_FILE_HANDLE || handle >= DOS_FIRST_FILE_HANDLE + DOS_FILE_HANDLES) return nullptr;
    DosFile& file = files[handle - DOS_FIRST_FILE_HANDLE];
    return file.inUse ? &file : nullptr;
}

// All of count bytes to the host, carrying on after a short write or a signal.
uint16_t HostWrite(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return static_cast<uint16_t>(errno);
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return 0;
}

// The handle's buffered bytes to the host; a failure sticks to the handle.
uint16_t Flush(DosFile& file) {
    if (file.error == 0 && file.buffered > 0) file.error = HostWrite(file.fd, file.buffer.get(), file.buffered);
    file.buffered = 0;
    return file.error;
}

// Writes out what the handle holds, closes it and frees it; the first failure.
uint16_t Close(DosFile& file) {
    uint16_t error = Flush(file);
    if (close(file.fd) != 0 && error == 0) error = static_cast<uint16_t>(errno);
    file.inUse = false;
    return error;
}

}  // namespace

// ---- Power-on -----------------------------------------------------------------------

// What the program left open is written out and closed: the machine starts
// with every handle free.
void DosFileReset() {
    for (DosFile& file : files) {
        if (file.inUse) Close(file);
    }
}

// ---- File services ------------------------------------------------------------------------

// AH=6Ch, open if it exists (keeping its bytes), create if not, for writing.
uint16_t DosCreateFile(const char* name, uint16_t& handle) {
    MachineEnsurePoweredOn();
    DosFile* slot = nullptr;
    for (DosFile& file : files) {
        if (!file.inUse) {
            slot = &file;
            break;
        }
    }
    if (slot == nullptr) return EMFILE;
    const int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return static_cast<uint16_t>(errno);
    if (!slot->buffer) slot->buffer = std::make_unique_for_overwrite<uint8_t[]>(DOS_FILE_BUFFER_BYTES);
    slot->inUse = true;
    slot->fd = fd;
    slot->error = 0;
    slot->buffered = 0;
    handle = static_cast<uint16_t>(DOS_FIRST_FILE_HANDLE + (slot - files));
    return 0;
}

// AH=40h.
uint16_t DosWriteFile(uint16_t handle, const uint8_t* bytes, uint32_t count) {
    MachineEnsurePoweredOn();
    DosFile* file = FileOf(handle);
    if (file == nullptr) return EBADF;
    if (file->error != 0 || count == 0) return file->error;
    if (count > DOS_FILE_BUFFER_BYTES - file->buffered && Flush(*file) != 0) return file->error;
    if (count >= DOS_FILE_BUFFER_BYTES) {
        file->error = HostWrite(file->fd, bytes, count);
        return file->error;
    }
    std::memcpy(file->buffer.get() + file->buffered, bytes, count);
    file->buffered += count;
    return 0;
}

// AH=40h with CX = 0.
uint16_t DosSetEndOfFile(uint16_t handle) {
    MachineEnsurePoweredOn();
    DosFile* file = FileOf(handle);
    if (file == nullptr) return EBADF;
    if (Flush(*file) != 0) return file->error;
    // Only a regular file has an end to set; a device or a pipe simply took the bytes.
    // A file already that long is left alone.
    struct stat info {};
    if (fstat(file->fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    const off_t end = lseek(file->fd, 0, SEEK_CUR);
    if (end < 0 || (end != info.st_size && ftruncate(file->fd, end) != 0)) file->error = static_cast<uint16_t>(errno);
    return file->error;
}

// AH=3Eh: the handle is free afterwards, whatever the answer.
uint16_t DosCloseFile(uint16_t handle) {
    MachineEnsurePoweredOn();
    DosFile* file = FileOf(handle);
    if (file == nullptr) return EBADF;
    return Close(*file);
}

// ---- Inspection ----------------------------------------------------------------------

int MachineOpenFileCount() {
    MachineEnsurePoweredOn();
    int open = 0;
    for (const DosFile& file : files) open += file.inUse ? 1 : 0;
    return open;
}
