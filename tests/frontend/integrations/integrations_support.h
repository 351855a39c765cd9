/*
 * integrations_support.h: what the integrations' tests share: this host's
 * program file name and release archive suffix, and files read whole.
 */
#ifndef KIVO_TESTS_INTEGRATIONS_SUPPORT_H
#define KIVO_TESTS_INTEGRATIONS_SUPPORT_H

#include "tools/fixture/fixture.h"

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
inline const char *const kivo_program_name = "kivo.exe";
inline const char *const kivo_archive_suffix = "-win64.zip";
#else
inline const char *const kivo_program_name = "kivo";
inline const char *const kivo_archive_suffix = "-linux-x86_64.zip";
#endif

inline std::string text_of(const std::string &path)
{
    std::vector<uint8_t> bytes = fixture_read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

inline bool exists(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::u8path(path), ec);
}

#endif
