# Counts the video frames a program presented, from its Wine debug output
# with +timestamp,+d3d9,+debugstr (lines "SECONDS.MS:TID:class:channel:function ...").
#
#   awk -v open='posting load' -v draw=DrawPrimitive -f count_frames.awk player.log
#
# Everything before the first debugger line starting with `open` is ignored.
# A frame is a StretchRect into the picture (the presenter's copy of a
# decoded frame, or the default renderer's blit to the back buffer). It is
# presented when the first `draw` call of a scene comes after it and that
# scene reaches Present; a copy overwritten before any draw was never seen.
# With draw=StretchRect the copy is the draw itself. Otherwise a StretchRect
# on the thread that presents is the picture drawn onto the frame (tolvik
# copies a picture shown at its own size instead of drawing it), not a frame.
#
# Prints: shown copies presents first_frame_ms (from the open line to the
# Present of the first frame) last_frame_ms.
BEGIN { FS = ":"; opened = 0 }

function ms(stamp) { return stamp * 1000 }

$4 == "d3d9" && index($5, "d3d9_device_Present ") == 1 { present_thread = $2 }

!opened {
  if ($4 == "debugstr" && index($0, "OutputDebugStringA \"" open) > 0) { opened = 1; t_open = ms($1) }
  next
}

$4 != "d3d9" { next }

{
  fn = $5
  sub(/ .*/, "", fn)
}

fn == "d3d9_device_StretchRect" {
  if (draw != "StretchRect" && $2 == present_thread) {
    if (pending) { scene_new = 1; pending = 0 }
    next
  }
  copies++
  pending = 1
}

fn == "d3d9_device_BeginScene" { first_draw = 1 }

fn == "d3d9_device_" draw {
  if (first_draw || draw == "StretchRect") {
    first_draw = 0
    if (pending) { scene_new = 1; pending = 0 }
  }
}

fn == "d3d9_device_Present" {
  presents++
  if (scene_new) {
    shown++
    scene_new = 0
    if (!t_first) t_first = ms($1)
    t_last = ms($1)
  }
}

END {
  printf "%d %d %d %s %s\n", shown, copies, presents, t_first ? t_first - t_open : "-", t_last ? t_last - t_open : "-"
}
