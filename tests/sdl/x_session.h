// A virtual X server and the programs a window test runs on it.
//
// XServer starts Xvfb on a display number the server picks itself
// (-displayfd), so tests running side by side never collide, and stops it
// when it goes; WindowManager runs openbox on it. Program runs a process with its standard output read line
// by line; RunTool runs a command to its end and returns what it printed.
// Every wait has a deadline; nothing here blocks without one.
//
// Builds on: POSIX, and Xlib where the build has it (SDL_TEST_XLIB) to ask a
// window to close as a window manager does. State: none beyond the objects.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace xsession {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// The environment with some variables replaced (name=value) or removed (name).
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; entry++) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        bool changed = false;
        for (const std::string& change : changes) changed |= change.substr(0, change.find('=')) == name;
        if (!changed) result.push_back(text);
    }
    for (const std::string& change : changes) {
        if (change.find('=') != std::string::npos) result.push_back(change);
    }
    return result;
}

// Starts argv[0] (searched in PATH) with its standard output and error on
// the given descriptors (-1: /dev/null). keepFd stays open in the child.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd, int errFd,
                   int keepFd = -1) {
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(devnull, 0);
        dup2(outFd >= 0 ? outFd : devnull, 1);
        dup2(errFd >= 0 ? errFd : devnull, 2);
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        setpgid(0, 0);  // its own group: a stopped test takes the whole tool down
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(devnull);
    return pid;
}

// Waits for a child until the deadline; true with its status when it ended.
inline bool WaitChild(pid_t pid, Millis timeout, int& status) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return true;
        if (done < 0 || Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(Millis(5));
    }
}

inline void StopChild(pid_t pid) {
    if (pid <= 0) return;
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    kill(-pid, SIGTERM);
    if (WaitChild(pid, Millis(2000), status)) return;
    kill(-pid, SIGKILL);
    WaitChild(pid, Millis(2000), status);
}

struct ToolResult {
    bool finished = false;
    int status = -1;  // exit status, when it finished normally
    std::string out;
};

// Runs a command to its end (killed at the deadline) and collects its output.
inline ToolResult RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          Millis timeout = Millis(10000)) {
    ToolResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return result;
    pid_t pid = Spawn(argv, env, fds[1], -1);
    close(fds[1]);
    auto deadline = Clock::now() + timeout;
    char chunk[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0) break;
        result.out.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
    if (WaitChild(pid, left.count() > 0 ? left : Millis(1), status)) {
        result.finished = WIFEXITED(status);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        StopChild(pid);
    }
    return result;
}

// A window's place on the screen (its inside, without the frame) and size.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// As xwininfo reads it: in screen coordinates also when a window manager has
// put the window into a frame of its own (xdotool's getwindowgeometry then
// counts the frame's offset twice).
inline Geometry WindowGeometry(const std::vector<std::string>& env, const std::string& windowId) {
    Geometry g;
    ToolResult r = RunTool({"xwininfo", "-id", windowId}, env);
    size_t start = 0;
    for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = r.out.substr(start, end - start);
        std::sscanf(line.c_str(), " Absolute upper-left X: %d", &g.x);
        std::sscanf(line.c_str(), " Absolute upper-left Y: %d", &g.y);
        std::sscanf(line.c_str(), " Width: %d", &g.width);
        std::sscanf(line.c_str(), " Height: %d", &g.height);
    }
    return g;
}

// The frame a window manager put around a window (_NET_FRAME_EXTENTS); all
// zero without one.
struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
};

inline Frame WindowFrame(const std::vector<std::string>& env, const std::string& windowId) {
    Frame f;
    ToolResult r = RunTool({"xprop", "-id", windowId, "_NET_FRAME_EXTENTS"}, env);
    std::sscanf(r.out.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &f.left, &f.right, &f.top, &f.bottom);
    return f;
}

// Xvfb on a free display of its own choosing, one screen of width x height at 24 bits.
class XServer {
public:
    bool Start(int width, int height, const std::string& logPath) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                      "-noreset"},
                     EnvironmentWith({}), log, log, fds[1]);
        close(fds[1]);
        if (log >= 0) close(log);
        std::string number;
        auto deadline = Clock::now() + Millis(15000);
        while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
            pollfd p = {fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c[16];
            ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) return false;
        display_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }
    ~XServer() { StopChild(pid_); }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A light window manager (openbox) on a server, with its own settings as
// Debian installs them; ready once it has claimed the screen and published
// what it supports and the desktop's work area.
class WindowManager {
public:
    bool Start(const std::string& display, const std::string& logPath) {
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::vector<std::string> argv = {"openbox", "--sm-disable"};
        if (access("/etc/xdg/openbox/rc.xml", R_OK) == 0) {
            argv.insert(argv.end(), {"--config-file", "/etc/xdg/openbox/rc.xml"});  // not the person's own
        }
        pid_ = Spawn(argv, EnvironmentWith({"DISPLAY=" + display}), log, log);
        if (log >= 0) close(log);
        const std::vector<std::string> env = EnvironmentWith({"DISPLAY=" + display, "LC_ALL=C"});
        auto deadline = Clock::now() + Millis(15000);
        while (Clock::now() < deadline) {
            ToolResult root = RunTool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_WORKAREA"},
                                      env);
            if (root.finished && root.out.find("not found") == std::string::npos &&
                root.out.find("_NET_REQUEST_FRAME_EXTENTS") != std::string::npos) {
                return true;
            }
            int status;
            if (WaitChild(pid_, Millis(20), status)) {  // it gave up
                pid_ = -1;
                return false;
            }
        }
        return false;
    }
    ~WindowManager() { StopChild(pid_); }

private:
    pid_t pid_ = -1;
};

// A program whose standard output is read as lines as they come.
class Program {
public:
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& errPath) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid_ = Spawn(argv, env, fds[1], err);
        close(fds[1]);
        if (err >= 0) close(err);
        out_ = fds[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
        return pid_ > 0;
    }
    ~Program() {
        StopChild(pid_);
        if (out_ >= 0) close(out_);
    }

    // Takes in what the program printed, waiting up to waitMs for something.
    void Poll(int waitMs) { ReadAvailable(waitMs); }
    // Lines from here on are the ones Since() returns.
    void Mark() {
        ReadAvailable(0);
        mark_ = lines_.size();
    }
    // Waits until a line equal to text has come since the mark.
    bool WaitFor(const std::string& text, Millis timeout = Millis(5000)) {
        auto deadline = Clock::now() + timeout;
        for (;;) {
            for (size_t i = mark_; i < lines_.size(); i++) {
                if (lines_[i] == text) return true;
            }
            auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
            if (left <= 0 || eof_) return false;
            ReadAvailable(static_cast<int>(std::min<long long>(left, 50)));
        }
    }
    // The lines since the mark that begin with prefix, in order.
    std::vector<std::string> Since(const std::string& prefix) {
        ReadAvailable(0);
        std::vector<std::string> found;
        for (size_t i = mark_; i < lines_.size(); i++) {
            if (lines_[i].compare(0, prefix.size(), prefix) == 0) found.push_back(lines_[i]);
        }
        return found;
    }
    std::string All() const {
        std::string text;
        for (const std::string& line : lines_) text += line + "\n";
        return text;
    }
    // Waits for the program to end: true with its exit status when it ended normally.
    bool Exit(int& exitStatus, Millis timeout = Millis(5000)) {
        int status = 0;
        if (!WaitChild(pid_, timeout, status)) return false;
        pid_ = -1;
        while (!eof_) ReadAvailable(10);
        if (!WIFEXITED(status)) return false;
        exitStatus = WEXITSTATUS(status);
        return true;
    }
    void Signal(int number) {
        if (pid_ > 0) kill(pid_, number);
    }

private:
    void ReadAvailable(int waitMs) {
        if (eof_) return;
        pollfd p = {out_, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) return;
        char chunk[4096];
        for (;;) {
            ssize_t n = read(out_, chunk, sizeof chunk);
            if (n == 0) eof_ = true;
            if (n <= 0) break;
            partial_.append(chunk, static_cast<size_t>(n));
        }
        for (size_t end; (end = partial_.find('\n')) != std::string::npos; partial_.erase(0, end + 1)) {
            lines_.push_back(partial_.substr(0, end));
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool eof_ = false;
    std::string partial_;
    std::vector<std::string> lines_;
    size_t mark_ = 0;
};

// An X screenshot (xwd's format) as 0x00RRGGBB pixels.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// xwd writes its 100-byte header big-endian, then the window name, the
// colour map (12 bytes an entry) and the pixels in the header's byte order.
inline bool ParseXwd(const std::string& data, Image& image) {
    auto field = [&](int index) -> uint32_t {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + 4 * index;
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    };
    if (data.size() < 100) return false;
    uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5);
    uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
    // 32 bits a pixel, or packed 24 when the screen holds windows of several visuals.
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width > 16384 || height > 16384) return false;
    uint32_t bytesPerPixel = bitsPerPixel / 8;
    if (bytesPerLine < width * bytesPerPixel) return false;
    size_t offset = headerSize + static_cast<size_t>(colours) * 12;
    if (data.size() < offset + static_cast<size_t>(bytesPerLine) * height) return false;
    auto shiftOf = [](uint32_t mask) {
        int shift = 0;
        while (mask && !(mask & 1)) mask >>= 1, shift++;
        return shift;
    };
    int rs = shiftOf(redMask), gs = shiftOf(greenMask), bs = shiftOf(blueMask);
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (uint32_t y = 0; y < height; y++) {
        const unsigned char* row = reinterpret_cast<const unsigned char*>(data.data()) + offset + y * bytesPerLine;
        for (uint32_t x = 0; x < width; x++) {
            const unsigned char* p = row + bytesPerPixel * x;
            uint32_t v = 0;
            for (uint32_t b = 0; b < bytesPerPixel; b++) {
                v |= uint32_t{p[b]} << (8 * (byteOrder == 0 ? b : bytesPerPixel - 1 - b));
            }
            uint32_t r = (v & redMask) >> rs, g = (v & greenMask) >> gs, b = (v & blueMask) >> bs;
            image.pixels[static_cast<size_t>(y) * width + x] = r << 16 | g << 8 | b;
        }
    }
    return true;
}

// Writes part of an image as a binary PPM, for a person to look at.
inline void WritePpm(const std::string& path, const Image& image, int left, int top, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int y = top; y < top + height; y++) {
        for (int x = left; x < left + width; x++) {
            uint32_t p = x >= 0 && y >= 0 && x < image.width && y < image.height ? image.At(x, y) : 0;
            unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, file);
        }
    }
    std::fclose(file);
}

}  // namespace xsession

#ifdef SDL_TEST_XLIB
// Last: Xlib's macros (None, Status, Bool) reach no code above.
#include <X11/Xlib.h>

namespace xsession {

// What a window manager sends when the person clicks the window's close box.
inline bool AskWindowToClose(const std::string& display, const std::string& windowId) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    Window window = std::stoul(windowId);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    Status sent = XSendEvent(x, window, False, NoEventMask, &event);
    XCloseDisplay(x);
    return sent != 0;
}

}  // namespace xsession
#endif
