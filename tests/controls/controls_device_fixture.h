// The controls with a real device, drawn the way a frame draws them: the
// player's blending states, the scene's projection, the controls' render
// between BeginScene and EndScene, and the back buffer read back.
#pragma once

#include "controls_fixture.h"
#include "render/device_fixture.h"

namespace controls_test {

class controls_device_fixture : public render_test::device_fixture {
protected:
    void SetUp() override
    {
        device_fixture::SetUp();
        if (HasFatalFailure()) return;
        // The player's fixed blending over the video.
        ASSERT_EQ(S_OK, device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
        ASSERT_EQ(S_OK, device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA));
        ASSERT_EQ(S_OK, device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA));
        player.size = {width, height};
        controls.reset(new player_controls(&player, &owner));
        ASSERT_EQ(S_OK, controls->create_device_objects(device));
        ASSERT_EQ(S_OK, controls->restore_device_objects());
    }

    void TearDown() override
    {
        if (controls) {
            controls->invalidate_device_objects();
            controls->delete_device_objects();
            controls.reset();
        }
        device_fixture::TearDown();
    }

    // One frame of the controls alone, over black.
    render_test::picture frame()
    {
        return draw_frame([this] {
            D3DXMATRIX projection;
            D3DXMatrixOrthoLH(&projection, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f);
            EXPECT_EQ(S_OK, device->SetTransform(D3DTS_PROJECTION, &projection));
            controls->render();
        });
    }

    render_test::picture frames(int count, POINT pointer)
    {
        controls->mouse_position = pointer;
        render_test::picture last;
        for (int i = 0; i < count; ++i) last = frame();
        return last;
    }

    recording_player player;
    recording_owner owner;
    std::unique_ptr<player_controls> controls;
};

} // namespace controls_test
