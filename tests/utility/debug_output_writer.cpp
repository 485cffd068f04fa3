// Writes numbered lines to the debugger output from several threads at once,
// narrow and wide by turns, for a reader in another process to collect:
//
//   debug_output_writer THREADS LINES
//
// Thread t writes lines i = 0 .. LINES-1:
//   even i: "narrow t<t> i<i> " + filler, through OutputDebugStringA
//   odd i:  "wide t<t> i<i> " + filler, through OutputDebugStringW
// The filler ("x" repeated (i * 37) % 300 times) varies the lengths.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string line_text(int thread, int index)
{
    std::string text = (index % 2 == 0 ? "narrow t" : "wide t") + std::to_string(thread) + " i" +
                       std::to_string(index) + " " + std::string((index * 37) % 300, 'x');
    return text;
}

void write_lines(int thread, int lines)
{
    for (int i = 0; i < lines; ++i) {
        const std::string text = line_text(thread, i) + "\n";
        if (i % 2 == 0) {
            ::OutputDebugStringA(text.c_str());
        } else {
            const std::wstring wide(text.begin(), text.end());
            ::OutputDebugStringW(wide.c_str());
        }
    }
}

} // namespace

int main(int count, char** arguments)
{
    if (count != 3) return 2;
    const int threads = std::atoi(arguments[1]);
    const int lines = std::atoi(arguments[2]);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) running.emplace_back(&write_lines, t, lines);
    for (std::thread& thread : running) thread.join();
    return 0;
}
