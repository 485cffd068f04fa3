// Calls a release function when the scope ends, however it ends:
//   utility::scope_guard close(::CloseHandle, handle);
//   utility::scope_guard uninitialise(::OleUninitialize);
// An exception thrown by the release function is dropped.
#pragma once

#include <tuple>
#include <utility>

namespace utility {

template <class Function, class... Arguments>
class scope_guard {
public:
    explicit scope_guard(Function f, Arguments... a) : release(f), arguments(a...) {}
    ~scope_guard()
    {
        if (!armed) return;
        try {
            std::apply(release, arguments);
        } catch (...) {
        }
    }
    scope_guard(const scope_guard&) = delete;
    scope_guard& operator=(const scope_guard&) = delete;

    // Ownership went elsewhere: release nothing.
    void dismiss() { armed = false; }

private:
    Function release;
    std::tuple<Arguments...> arguments;
    bool armed = true;
};

template <class Function, class... Arguments>
scope_guard(Function, Arguments...) -> scope_guard<Function, Arguments...>;

} // namespace utility
