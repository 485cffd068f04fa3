/*
 * Runs the debug output reader as a child process, feeds it lines and compares its output files
 * with what was written. Debug output passes through named objects that other processes share, so
 * a test writes only after the reader has said on its error file that it is listening. Processes
 * whose end is to stop a reader are created suspended: their ids are known for the reader's
 * command line before they have run at all. The line splitting is tested by itself with a table of
 * texts.
 */
#include "debug_output_channel.h"

#include "utility/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace test_utility;

namespace {

TEST(split_debug_output, gives_the_lines_a_viewer_shows)
{
    // A line end closes a line and opens no new one, so "one\n" gives one line and "\n\n" gives
    // two empty ones. A carriage return is dropped only in front of a line feed; at the end of the
    // text it stays.
    struct {
        const char* text;
        std::vector<std::string> lines;
    } const cases[] = {
        {"", {}},
        {"one\n", {"one"}},
        {"one\r\n", {"one"}},
        {"one\ntwo\n", {"one", "two"}},
        {"no line end", {"no line end"}},
        {"one\nrest", {"one", "rest"}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"cr alone\r", {"cr alone\r"}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.lines, tools::split_debug_output(c.text)) << '"' << c.text << '"';
}

const char* const listening = "debug_output_reader: listening";
const DWORD listen_timeout = 150000;  // another reader may hold the buffer for a while

std::wstring reader_command(const std::wstring& arguments)
{
    // The arguments go in as they stand, so a caller has to quote paths that may hold spaces.
    return L"\"" + program_path(TOLVIK_DEBUG_OUTPUT_READER) + L"\" " + arguments;
}

std::wstring writer_command(int threads, int lines)
{
    return L"\"" + program_path(TOLVIK_DEBUG_OUTPUT_WRITER) + L"\" " + std::to_wstring(threads) + L" " +
           std::to_wstring(lines);
}

// The lines debug_output_writer writes, sorted.
std::vector<std::string> writer_lines(int threads, int lines)
{
    std::vector<std::string> result;
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < lines; ++i)
            result.push_back((i % 2 == 0 ? "narrow t" : "wide t") + std::to_string(t) + " i" + std::to_string(i) + " " +
                             std::string((i * 37) % 300, 'x'));
    // The threads interleave differently on each run, so only sorted lists can be compared.
    std::sort(result.begin(), result.end());
    return result;
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Text after the last line feed counts as a line, and a closing line feed adds no empty one:
    // "a\nb" gives a, then b, and start ends at 4, past the size of 3.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The parameter is true for a reader that writes to a file given by --output, and false for one
// whose standard output is redirected to that file.
class debug_output_reader : public ::testing::TestWithParam<bool> {};

// Several threads of one process write narrow and wide lines while another
// process writes the same lines; the reader keeps only the first one's,
// each line whole, and stops by itself when that process has ended.
TEST_P(debug_output_reader, collects_one_processes_lines_until_it_ends)
{
    const bool to_file = GetParam();
    const int threads = 4, lines = 150;
    scratch_directory scratch;
    const std::wstring output = scratch.path + L"\\output.txt";
    const std::wstring errors = scratch.path + L"\\errors.txt";

    // Started running, the writers could print lines or even end before the reader listens, and
    // those lines would be lost.
    child_options suspended;
    suspended.suspended = true;
    child_process writer(writer_command(threads, lines), suspended);
    child_process other(writer_command(threads, lines), suspended);
    ASSERT_TRUE(writer.created && other.created);

    const std::wstring id = std::to_wstring(writer.process_id);
    child_options reader_options;
    reader_options.stderr_path = errors;
    std::wstring arguments = L"--pid " + id + L" --exit-with-pid " + id;
    if (to_file)
        arguments += L" --output \"" + output + L"\"";
    else
        reader_options.stdout_path = output;
    child_process reader(reader_command(arguments), reader_options);
    ASSERT_TRUE(reader.created);
    ASSERT_TRUE(wait_for_text(errors, listening, listen_timeout, &reader)) << read_file(errors);

    writer.resume();
    other.resume();
    // The writer has to end first, since its end is what tells the reader to stop.
    ASSERT_TRUE(writer.wait(60000));
    ASSERT_TRUE(reader.wait(30000)) << "the reader did not stop after the process ended";
    EXPECT_EQ(0u, reader.exit_code()) << read_file(errors);
    EXPECT_TRUE(other.wait(60000));

    const std::string text = read_file(output);
    // split_lines cuts at line feeds only, so a carriage return would stay on the lines compared
    // below.
    EXPECT_EQ(std::string::npos, text.find('\r'));
    std::vector<std::string> received = split_lines(text);
    std::sort(received.begin(), received.end());
    // Exactly 4 * 150 = 600 lines must arrive. The other process writes the same texts, so a line
    // of its that slipped through shows up as a duplicate, and a torn or lost line as a
    // difference.
    EXPECT_EQ(writer_lines(threads, lines), received);
}

INSTANTIATE_TEST_SUITE_P(output, debug_output_reader, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "to_a_file" : "to_standard_output");
                         });

// TRUE marks the event as handled, which keeps the default handler from ending this process.
BOOL WINAPI ignore_console_control(DWORD) { return TRUE; }

TEST(debug_output_reader_stop, ctrl_c_stops_it_with_what_it_had_written)
{
    // A console of this process's own, shared with the reader; this
    // process lets the Ctrl+C event pass.
    ::FreeConsole();
    // A process can have only one console, so this call fails unless the old one has been let go.
    ASSERT_TRUE(::AllocConsole());
    // A handler function is used because ignoring Ctrl+C through a null handler is inherited by
    // child processes, and the reader would then ignore it too.
    ASSERT_TRUE(::SetConsoleCtrlHandler(&ignore_console_control, TRUE));

    scratch_directory scratch;
    const std::wstring output = scratch.path + L"\\output.txt";
    const std::wstring errors = scratch.path + L"\\errors.txt";
    child_options options;
    options.stderr_path = errors;
    // No --exit-with-pid is given, so the reader has only the Ctrl+C to stop it.
    child_process reader(
        reader_command(L"--pid " + std::to_wstring(::GetCurrentProcessId()) + L" --output \"" + output + L"\""), options);
    ASSERT_TRUE(reader.created);
    ASSERT_TRUE(wait_for_text(errors, listening, listen_timeout, &reader)) << read_file(errors);

    ::OutputDebugStringA("before ctrl+c\n");
    // The line must be in the file before the event is sent, or the last check would depend on
    // timing.
    ASSERT_TRUE(wait_for_text(output, "before ctrl+c\n", 10000));
    // Group 0 means every process on this console, this one included, hence the handler above.
    ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << ::GetLastError();
    ASSERT_TRUE(reader.wait(10000));
    EXPECT_EQ(0u, reader.exit_code());
    EXPECT_NE(std::string::npos, read_file(errors).find("debug_output_reader: stopped"));
    EXPECT_EQ("before ctrl+c\n", read_file(output));

    ::SetConsoleCtrlHandler(&ignore_console_control, FALSE);
    ::FreeConsole();
}

// Writers keep the buffer's objects alive after their reader has gone, as
// this process does here; a new reader must take them over.
TEST(debug_output_reader_stop, takes_over_the_objects_a_writer_kept)
{
    // A named object lives as long as one handle to it is open, so these three exist when the
    // reader starts and stay until the end of the test.
    HANDLE kept[] = {
        ::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY"),
        ::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY"),
        ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"DBWIN_BUFFER"),
    };
    for (HANDLE h : kept) ASSERT_NE(nullptr, h);

    scratch_directory scratch;
    const std::wstring output = scratch.path + L"\\output.txt";
    const std::wstring errors = scratch.path + L"\\errors.txt";
    child_options suspended;
    suspended.suspended = true;
    // It is never resumed; it is there to be terminated, which stops the reader.
    child_process watched(writer_command(1, 1), suspended);
    child_options options;
    options.stderr_path = errors;
    child_process reader(reader_command(L"--pid " + std::to_wstring(::GetCurrentProcessId()) + L" --exit-with-pid " +
                                        std::to_wstring(watched.process_id) + L" --output \"" + output + L"\""),
                         options);
    ASSERT_TRUE(wait_for_text(errors, listening, listen_timeout, &reader)) << read_file(errors);
    ::OutputDebugStringA("taken over\n");
    EXPECT_TRUE(wait_for_text(output, "taken over\n", 10000));
    watched.terminate();
    EXPECT_TRUE(reader.wait(10000));
    for (HANDLE h : kept) ::CloseHandle(h);
}

TEST(debug_output_reader_stop, a_second_reader_waits_for_the_first)
{
    scratch_directory scratch;
    const std::wstring self = std::to_wstring(::GetCurrentProcessId());
    // Processes that never run; ending one stops the reader watching it.
    child_options suspended;
    suspended.suspended = true;
    child_process first_watched(writer_command(1, 1), suspended);
    child_process second_watched(writer_command(1, 1), suspended);
    ASSERT_TRUE(first_watched.created && second_watched.created);

    child_options first_options, second_options;
    first_options.stderr_path = scratch.path + L"\\first.txt";
    second_options.stderr_path = scratch.path + L"\\second.txt";
    const std::wstring second_output = scratch.path + L"\\second-output.txt";
    child_process first(reader_command(L"--pid " + self + L" --exit-with-pid " +
                                       std::to_wstring(first_watched.process_id)),
                        first_options);
    ASSERT_TRUE(wait_for_text(first_options.stderr_path, listening, listen_timeout, &first));
    child_process second(reader_command(L"--pid " + self + L" --exit-with-pid " +
                                        std::to_wstring(second_watched.process_id) + L" --output \"" +
                                        second_output + L"\""),
                         second_options);
    ASSERT_TRUE(wait_for_text(second_options.stderr_path, "another reader is listening", 10000, &second));
    // While it waits, the second reader has not even created its output file.
    EXPECT_FALSE(file_exists(second_output));

    // This ends the first reader, and only then may the second one announce that it is listening.
    first_watched.terminate();
    ASSERT_TRUE(first.wait(10000));
    ASSERT_TRUE(wait_for_text(second_options.stderr_path, listening, listen_timeout, &second));
    ::OutputDebugStringA("for the second reader\n");
    ASSERT_TRUE(wait_for_text(second_output, "for the second reader\n", 10000));
    second_watched.terminate();
    ASSERT_TRUE(second.wait(10000));
    EXPECT_EQ(0u, second.exit_code());
    // The file holds this one line and nothing from the time of waiting.
    EXPECT_EQ("for the second reader\n", read_file(second_output));
}

} // namespace
