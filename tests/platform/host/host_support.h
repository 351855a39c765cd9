/*
 * host_support.h: what the host tests need of the machine they run
 * on: removing deep trees (Windows), and (POSIX) running a check as a
 * user whom permission bits stop, which root is not.
 */
#ifndef KIVO_TESTS_HOST_SUPPORT_H
#define KIVO_TESTS_HOST_SUPPORT_H

#include <filesystem>
#include <functional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifdef _WIN32
/* Removes a tree through the wide Windows functions, which reach paths
 * longer than the C++ library of the Windows build can. */
inline void host_test_remove_tree(const std::wstring &folder)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                host_test_remove_tree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}
#else
enum { HOST_TEST_UNREACHABLE = 77 };

/* Runs `body` in a child process; as root the child first becomes
 * "nobody" so that a folder of mode 0 is really unreadable. Returns the
 * body's result (0 for success), HOST_TEST_UNREACHABLE when that user
 * cannot enter `folder` (a private temporary folder), or -1 when the
 * child could not run. */
inline int host_test_run_unprivileged(const std::string &folder, const std::function<int()> &body)
{
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(250);
        if (access(folder.c_str(), X_OK) != 0)
            _exit(HOST_TEST_UNREACHABLE);
        _exit(body());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
#endif

#endif
