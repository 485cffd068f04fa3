// The player window's OLE drop target: dropped files and folders become the
// playlist.
#pragma once

#include "shell/player_window.h"

#include <string>
#include <vector>

class player_window::drop_target : public IDropTarget {
public:
    explicit drop_target(player_window* target_window);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** result) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD key_state, POINTL point, DWORD* effect_io) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD key_state, POINTL point, DWORD* effect_io) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD key_state, POINTL point, DWORD* effect_io) override;

    virtual ~drop_target();

    drop_target(const drop_target&) = delete;
    drop_target& operator=(const drop_target&) = delete;

    volatile LONG ref_count;
    player_window* window;
    DWORD effect;
};

// The paths a data object carries as CF_HDROP, in its order; none when it
// has no CF_HDROP.
std::vector<std::wstring> dropped_paths(IDataObjectPtr data);

// Dropped paths that all name existing files or folders.
bool accepts_drop(IDataObjectPtr data);
