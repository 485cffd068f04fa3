// Prices one line of Wine's +d3d9 trace: times IDirect3D9::AddRef and
// Release, each of which writes one trace line when the channel is on, and
// prints the mean time of a call in microseconds. Run it with and without
// the trace; the difference is the cost of a line.
//
//   bench_trace_cost [CALLS]   (default 200000)
#include "utility/com_ptr.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const long calls = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200000;
    if (calls < 2) {
        std::fprintf(stderr, "usage: bench_trace_cost [CALLS]\n");
        return 2;
    }
    IDirect3D9Ptr direct3d;
    direct3d.Attach(::Direct3DCreate9(D3D_SDK_VERSION));
    if (!direct3d) {
        std::printf("Direct3DCreate9 failed\n");
        return 1;
    }
    IDirect3D9* raw = direct3d.GetInterfacePtr();
    LARGE_INTEGER frequency, start, end;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    for (long i = 0; i < calls / 2; ++i) {
        raw->AddRef();
        raw->Release();
    }
    ::QueryPerformanceCounter(&end);
    const double microseconds = static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 /
                                static_cast<double>(frequency.QuadPart);
    std::printf("%.3f us per call over %ld calls\n", microseconds / static_cast<double>(calls / 2 * 2), calls / 2 * 2);
    return 0;
}
