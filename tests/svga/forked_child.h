// Runs a piece of the test in a forked child process, the way the program
// would run it: standard output into a pipe the test reads, standard input
// from a pipe the test writes (or leaves open), and the exit status back.
//
// The mode set ends the whole process on failure, so its messages and its
// end can only be seen from outside. A body that returns instead of ending
// the process exits with FORKED_BODY_RETURNED.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

inline constexpr int FORKED_BODY_RETURNED = 100;

struct ForkedChild {
    pid_t pid = -1;
    int input = -1;   // the child's standard input, written by the test
    int output = -1;  // the child's standard output, read by the test
};

struct ForkedResult {
    bool exited = false;  // ended by exit, not by a signal or the time limit
    int exitCode = -1;
    bool timedOut = false;
    std::string out;
};

inline ForkedChild ForkedStart(const std::function<void()>& body) {
    ForkedChild child;
    int in[2], out[2];
    if (pipe(in) != 0) return child;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return child;
    }
    // A child that has already ended must not take the test down with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    std::fflush(nullptr);
    child.pid = fork();
    if (child.pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        body();
        std::fflush(nullptr);
        _exit(FORKED_BODY_RETURNED);
    }
    close(in[0]);
    close(out[1]);
    child.input = in[1];
    child.output = out[0];
    return child;
}

inline void ForkedWrite(ForkedChild& child, const std::string& text) {
    if (child.input >= 0 && !text.empty()) {
        ssize_t ignored = write(child.input, text.data(), text.size());
        (void)ignored;
    }
}

// End of input for the child.
inline void ForkedCloseInput(ForkedChild& child) {
    if (child.input >= 0) close(child.input);
    child.input = -1;
}

// True while the child has not ended; its status is left for ForkedFinish.
inline bool ForkedStillRunning(const ForkedChild& child) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    return info.si_pid == 0;
}

// Collects the child's output until it closes it, then its exit status. A
// child still running after the time limit is killed and reported timedOut.
inline ForkedResult ForkedFinish(ForkedChild& child, int timeoutMs = 20000) {
    ForkedResult result;
    if (child.pid < 0) return result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    while (child.output >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(child.pid, SIGKILL);
            break;
        }
        pollfd fd{child.output, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        ssize_t n = read(child.output, buffer, sizeof buffer);
        if (n <= 0) break;
        result.out.append(buffer, static_cast<size_t>(n));
    }
    if (child.output >= 0) close(child.output);
    child.output = -1;
    ForkedCloseInput(child);
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (!result.timedOut && WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

// The usual case: the body runs with the given input followed by end of input.
inline ForkedResult RunForked(const std::function<void()>& body, const std::string& input = "") {
    ForkedChild child = ForkedStart(body);
    ForkedWrite(child, input);
    ForkedCloseInput(child);
    return ForkedFinish(child);
}
