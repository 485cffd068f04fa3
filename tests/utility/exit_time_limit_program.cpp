// A program that starts a time limit on its end, as the player does when its
// window goes, and then ends late or in time.
//
//   exit_time_limit_program hung | in_time
//
// hung: the main thread waits for good once the 200 ms limit has started,
// so only the limit can end the process (with 5). in_time: the limit is
// stopped after 50 ms and the program ends by itself later than 200 ms
// after the start, with 3.
#include "utility/exit_time_limit.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool hung = argc > 1 && std::strcmp(argv[1], "hung") == 0;
    {
        utility::exit_time_limit limit(200, 5, "the time limit ran out");
        limit.start();
        std::printf("started\n");
        std::fflush(stdout);
        if (hung) ::Sleep(INFINITE);
        ::Sleep(50);
    }
    ::Sleep(400);
    std::printf("ended by itself\n");
    std::fflush(stdout);
    return 3;
}
