// What the crash dump tests share: how the failing program is started and
// what its announcement of the dump must look like.
#pragma once

#include "utility/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <sstream>
#include <string>

namespace test_utility {

// Nine hours east of UTC in the C run-time's notation: a name made from
// local time instead of UTC is then nine hours off.
const wchar_t* const crash_test_time_zone = L"JST-9";

// Whether the C run-time takes TZ into account at all here, checked in
// this process; without it the tests could not tell UTC from local time.
inline bool local_time_is_not_utc_under(const wchar_t* zone)
{
    wchar_t saved[256] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"TZ", saved, 255);
    ::_wputenv((std::wstring(L"TZ=") + zone).c_str());
    ::_tzset();
    const __time64_t now = ::_time64(nullptr);
    std::tm local = *::_localtime64(&now);
    const __time64_t local_as_utc = ::_mkgmtime64(&local);
    ::_wputenv((std::wstring(L"TZ=") + std::wstring(saved, length)).c_str());
    ::_tzset();
    return local_as_utc != now;
}

inline std::wstring crash_test_command(const char* mode)
{
    std::wstring command = L"\"" + program_path(TOLVIK_CRASH_TEST_PROGRAM) + L"\" ";
    for (const char* c = mode; *c != '\0'; ++c) command += static_cast<wchar_t>(*c);
    return command;
}

// The child's temporary directory is `temp`; its output goes to files in
// the scratch directory beside it.
inline child_options crash_test_options(const scratch_directory& scratch, const std::wstring& temp)
{
    child_options options;
    options.environment = {{L"TMP", temp}, {L"TEMP", temp}, {L"TZ", crash_test_time_zone}};
    options.stdout_path = scratch.path + L"\\stdout.txt";
    options.stderr_path = scratch.path + L"\\stderr.txt";
    return options;
}

// Checks "Writing crash dump to: <temp>\tolvik-<pid hex>-<UTC stamp>.dmp",
// the stamp between `before` and `after`, and that this file is the only
// one in `temp`. Returns the file's name.
inline std::wstring expect_dump_announcement(const std::string& line, const std::wstring& temp, DWORD process_id,
                                             __time64_t before, __time64_t after)
{
    std::ostringstream pid;
    pid << std::hex << process_id;
    const std::string prefix = "Writing crash dump to: " + narrow(temp) + "\\";
    EXPECT_EQ(prefix, line.substr(0, prefix.size())) << line;
    const std::string name = line.size() > prefix.size() ? line.substr(prefix.size()) : std::string();

    std::smatch match;
    const std::regex pattern("tolvik-([0-9a-f]+)-(\\d{4})(\\d{2})(\\d{2})T(\\d{2})(\\d{2})(\\d{2})Z\\.dmp");
    EXPECT_TRUE(std::regex_match(name, match, pattern)) << name;
    if (match.size() != 8) return std::wstring();
    EXPECT_EQ(pid.str(), match[1].str());

    std::tm stamp = {};
    stamp.tm_year = std::stoi(match[2].str()) - 1900;
    stamp.tm_mon = std::stoi(match[3].str()) - 1;
    stamp.tm_mday = std::stoi(match[4].str());
    stamp.tm_hour = std::stoi(match[5].str());
    stamp.tm_min = std::stoi(match[6].str());
    stamp.tm_sec = std::stoi(match[7].str());
    const __time64_t when = ::_mkgmtime64(&stamp);
    EXPECT_LE(before - 1, when) << name << " is not the UTC time of the failure";
    EXPECT_GE(after + 1, when) << name << " is not the UTC time of the failure";

    const std::wstring wide_name(name.begin(), name.end());
    EXPECT_EQ(std::vector<std::wstring>{wide_name}, file_names(temp));
    return wide_name;
}

} // namespace test_utility
