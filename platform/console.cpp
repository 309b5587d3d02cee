// The text console the program was started from, and the processor's
// identification: the services a DOS program reaches through DOS and the
// CPUID instruction, served here by the host's terminal and processor.
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/platform.h"

// On a terminal the line discipline is switched off for the wait so a single
// key press ends it; at end of input (a closed pipe, /dev/null) the wait
// ends at once rather than hang.
void ConsoleWaitKey() {
    std::fflush(stdout);
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios single = saved;
        single.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        single.c_cc[VMIN] = 1;
        single.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &single);
    }
    std::getchar();
    if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

// A pipe or a file gets nothing: only a terminal has a screen to clear.
void ConsoleClearScreen() {
    if (isatty(STDOUT_FILENO)) std::fputs("\x1b[2J\x1b[H", stdout);
}

bool ProcessorIdentify(uint32_t function, ProcessorIdRegisters& registers) {
#if defined(__x86_64__) || defined(__i386__)
    // __get_cpuid fails when the processor has no CPUID (on 32-bit x86 it
    // tests the ID flag first) or not this function.
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(function, &eax, &ebx, &ecx, &edx) == 0) return false;
    registers = {eax, ebx, ecx, edx};
    return true;
#else
    (void)function;
    (void)registers;
    return false;
#endif
}
