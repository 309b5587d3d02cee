// DOS file handles (INT 21h AH=6Ch open or create, 40h write, 40h with CX = 0
// to set the end, 3Eh close) over the host's files.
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
// that found it, and every later write, end-of-file and close on that
// handle, answer with the error, so a failure is never reported as success,
// and at the latest the close tells of it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/devices.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- State ----------------------------------------------------------------------

namespace {

// Bytes a handle holds before they go to the host, and the alignment of
// the file offsets the pieces start at.
constexpr uint32_t DOS_FILE_BUFFER_BYTES = 256 * 1024;

struct DosFile {
    bool inUse;
    int fd;
    uint16_t error;  // the first failure, reported by every call from then on
    uint64_t position;  // the file offset of the buffer's first byte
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

// Bytes to the host at the handle's position; a failure sticks to the handle.
uint16_t Pass(DosFile& file, const uint8_t* bytes, size_t count) {
    if (file.error == 0 && count > 0) file.error = HostWrite(file.fd, bytes, count);
    file.position += count;
    return file.error;
}

// The handle's buffered bytes to the host.
uint16_t Flush(DosFile& file) {
    const uint32_t count = file.buffered;
    file.buffered = 0;
    return Pass(file, file.buffer.get(), count);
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
    if (!slot->buffer) slot->buffer = std::unique_ptr<uint8_t[]>(new uint8_t[DOS_FILE_BUFFER_BYTES]);
    slot->inUse = true;
    slot->fd = fd;
    slot->error = 0;
    slot->position = 0;
    slot->buffered = 0;
    handle = static_cast<uint16_t>(DOS_FIRST_FILE_HANDLE + (slot - files));
    return 0;
}

// AH=40h.
uint16_t DosWriteFile(uint16_t handle, const uint8_t* bytes, uint32_t count) {
    MachineEnsurePoweredOn();
    DosFile* file = FileOf(handle);
    if (file == nullptr) return EBADF;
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
    return file->error;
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
