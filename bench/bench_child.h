/*
 * bench_child.h: a second process of a benchmark, running one function of
 * the same program and joined to it by two pipes (requests to it, reports
 * from it), for benchmarks that compare two sides which must not share a
 * process. POSIX forks; Windows starts the program again with the pipes'
 * handles on its command line. Include it from the benchmark's one file.
 */
#ifndef KIVO_BENCH_CHILD_H
#define KIVO_BENCH_CHILD_H

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

/* the child's work: reads requests and writes reports, returns its exit
 * status */
typedef int (*BenchChildMain)(int requests, int reports);

#ifdef _WIN32
static HANDLE bench_child_process;

/* The child is told which inherited handles are its pipes. */
static const char bench_child_flag[] = "--bench-child";
#else
static pid_t bench_child_pid = -1;
#endif

/* Called first in main. In the benchmark it starts the child and gives
 * the benchmark's ends of the pipes, 1 on success; in the child it runs
 * child_main and ends the process with its status. */
static inline int bench_child_start(int argc, char **argv, BenchChildMain child_main, int *to_child,
                                    int *from_child)
{
#ifdef _WIN32
    if (argc == 4 && strcmp(argv[1], bench_child_flag) == 0) {
        HANDLE requests = (HANDLE)(uintptr_t)strtoull(argv[2], nullptr, 10);
        HANDLE reports = (HANDLE)(uintptr_t)strtoull(argv[3], nullptr, 10);
        exit(child_main(_open_osfhandle((intptr_t)requests, _O_RDONLY | _O_BINARY),
                        _open_osfhandle((intptr_t)reports, _O_WRONLY | _O_BINARY)));
    }
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE requests_read, requests_write, reports_read, reports_write;
    if (!CreatePipe(&requests_read, &requests_write, &inherit, 0))
        return 0;
    if (!CreatePipe(&reports_read, &reports_write, &inherit, 0))
        return 0;
    /* the benchmark's own ends stay out of the child */
    SetHandleInformation(requests_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(reports_read, HANDLE_FLAG_INHERIT, 0);
    wchar_t program[32768];
    DWORD units = GetModuleFileNameW(nullptr, program, 32768);
    if (units == 0 || units >= 32768)
        return 0;
    std::wstring line = L"\"" + std::wstring(program) + L"\" ";
    line += std::wstring(bench_child_flag, bench_child_flag + strlen(bench_child_flag)) + L" " +
            std::to_wstring((uintptr_t)requests_read) + L" " + std::to_wstring((uintptr_t)reports_write);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return 0;
    CloseHandle(process.hThread);
    bench_child_process = process.hProcess;
    CloseHandle(requests_read);
    CloseHandle(reports_write);
    *to_child = _open_osfhandle((intptr_t)requests_write, _O_WRONLY | _O_BINARY);
    *from_child = _open_osfhandle((intptr_t)reports_read, _O_RDONLY | _O_BINARY);
    return *to_child >= 0 && *from_child >= 0;
#else
    (void)argc;
    (void)argv;
    int requests[2], reports[2];
    if (pipe(requests) != 0 || pipe(reports) != 0)
        return 0;
    bench_child_pid = fork();
    if (bench_child_pid < 0)
        return 0;
    if (bench_child_pid == 0) {
        close(requests[1]);
        close(reports[0]);
        _exit(child_main(requests[0], reports[1]));
    }
    close(requests[0]);
    close(reports[1]);
    *to_child = requests[1];
    *from_child = reports[0];
    return 1;
#endif
}

/* waits for the child to end */
static inline void bench_child_wait(void)
{
#ifdef _WIN32
    WaitForSingleObject(bench_child_process, INFINITE);
    CloseHandle(bench_child_process);
#else
    waitpid(bench_child_pid, nullptr, 0);
#endif
}

#endif
