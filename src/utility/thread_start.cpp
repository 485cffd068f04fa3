#include "utility/thread_start.h"

namespace utility {
namespace {

const DWORD thread_name_exception = 0x406D1388;

#pragma pack(push, 8)
struct thread_name_info {
    DWORD type;       // 0x1000
    LPCSTR name;
    DWORD thread_id;  // 0xFFFFFFFF: the calling thread
    DWORD flags;
};
#pragma pack(pop)

#if !defined(_MSC_VER)
// mingw has no __try: a vectored handler continues execution past the
// naming exception when no debugger took it first.
LONG CALLBACK continue_after_thread_name(EXCEPTION_POINTERS* pointers)
{
    if (pointers->ExceptionRecord->ExceptionCode == thread_name_exception) return EXCEPTION_CONTINUE_EXECUTION;
    return EXCEPTION_CONTINUE_SEARCH;
}

void* const thread_name_handler = ::AddVectoredExceptionHandler(0, &continue_after_thread_name);
#endif

} // namespace

void set_thread_name(DWORD thread_id, const char* name)
{
    thread_name_info info;
    info.type = 0x1000;
    info.name = name;
    info.thread_id = thread_id;
    info.flags = 0;
    const ULONG_PTR* arguments = reinterpret_cast<const ULONG_PTR*>(&info);
    const DWORD count = sizeof(info) / sizeof(ULONG_PTR);
#if defined(_MSC_VER)
    __try {
        ::RaiseException(thread_name_exception, 0, count, arguments);
    } __except (EXCEPTION_CONTINUE_EXECUTION) {
    }
#else
    (void)thread_name_handler;
    ::RaiseException(thread_name_exception, 0, count, arguments);
#endif
}

} // namespace utility
