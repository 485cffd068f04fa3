// The player window's OLE drop target: one dropped file opens it.
#pragma once

#include "shell/player_window.h"

#include <string>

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

// The one file a data object carries as CF_HDROP; empty when it carries
// none, several, or no CF_HDROP at all.
std::wstring dropped_path(IDataObjectPtr data);

// A single dropped path that names an existing file (not a directory).
bool accepts_drop(IDataObjectPtr data);
