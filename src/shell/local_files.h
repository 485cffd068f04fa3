// The file system of this computer, as the media list expansion sees it.
#pragma once

#include "shell/media_list.h"

class local_files : public media_list::file_system {
public:
    kind what_is(const std::wstring& path) override;
    bool read(const std::wstring& path, std::size_t limit, std::string& bytes, unsigned long long& size,
              unsigned long& error) override;
    std::vector<std::wstring> files_in(const std::wstring& folder) override;
    std::wstring full_path(const std::wstring& path) override;
    unsigned int ansi_code_page() override;
};
