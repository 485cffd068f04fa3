// Puts back, when it goes, the world transform, stage 0's texture and the
// stage-0 states that a draw changes: what a draw that leaves the device as
// it found it needs, without capturing the whole device state every frame.
#pragma once

#include "utility/com_error.h"
#include "utility/com_ptr.h"

#include <d3d9.h>

#include <array>

class stage_state_guard {
public:
    // Reads the states it will put back; raises on failure.
    explicit stage_state_guard(IDirect3DDevice9* d) : device(d)
    {
        utility::com_check(device->GetTransform(D3DTS_WORLD, &world));
        IDirect3DBaseTexture9* bound = nullptr;
        utility::com_check(device->GetTexture(0, &bound));
        texture.Attach(bound);
        for (saved_state& s : saved) utility::com_check(device->GetTextureStageState(0, s.type, &s.value));
    }
    ~stage_state_guard()
    {
        for (const saved_state& s : saved) device->SetTextureStageState(0, s.type, s.value);
        device->SetTexture(0, texture);
        device->SetTransform(D3DTS_WORLD, &world);
    }
    stage_state_guard(const stage_state_guard&) = delete;
    stage_state_guard& operator=(const stage_state_guard&) = delete;

private:
    struct saved_state {
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    };
    IDirect3DDevice9* device;
    D3DMATRIX world;
    _com_ptr_t<_com_IIID<IDirect3DBaseTexture9, &__uuidof(IDirect3DBaseTexture9)>> texture;
    std::array<saved_state, 6> saved = {{{D3DTSS_COLOROP, 0},
                                         {D3DTSS_COLORARG1, 0},
                                         {D3DTSS_COLORARG2, 0},
                                         {D3DTSS_ALPHAOP, 0},
                                         {D3DTSS_ALPHAARG1, 0},
                                         {D3DTSS_ALPHAARG2, 0}}};
};
