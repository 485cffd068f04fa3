// The thread that finds and reads subtitles files, so that neither a load
// nor a frame waits for one. Only the latest request waits: a newer one
// takes its place, since it is for the medium loaded now.
#pragma once

#include "player/subtitle_search.h"
#include "utility/critical_section.h"
#include "utility/owned_handle.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace subtitles {

class loader {
public:
    // Called on the loader's thread with each request's outcome.
    typedef std::function<void(std::uint32_t medium, const outcome& found)> delivery;

    // The thread starts with the first request.
    loader(media_list::file_system& files, delivery deliver);
    ~loader();
    loader(const loader&) = delete;
    loader& operator=(const loader&) = delete;

    // Look beside the medium for its subtitles.
    void find_beside(std::uint32_t medium, const std::wstring& medium_path);
    // Read this subtitles file for the medium.
    void attach(std::uint32_t medium, const std::wstring& path);

private:
    struct request {
        std::uint32_t medium;
        std::wstring path;
        bool beside;
    };
    void ask(request wanted);
    DWORD thread_proc(void*);

    media_list::file_system& files;
    delivery deliver;
    utility::critical_section request_lock;
    std::optional<request> waiting;
    utility::owned_handle wake;
    utility::owned_handle stop;
    utility::owned_thread thread;
};

} // namespace subtitles
