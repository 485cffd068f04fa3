# A name of blanks opened through Ctrl+U fails to load and leaves a caption
# with nothing to draw; the bands and their buttons stay: the panel comes
# in under the pointer, and the caption is not rebuilt every frame.
. "$(dirname "$0")/driver.sh"
e2e_begin blank_caption
e2e_start_player
n=$(e2e_trace_lines)
e2e_open_url "   "
load=$(e2e_wait_trace_match '^unsigned __int64 __cdecl tolvik::do_load\(void\)$' 20 "$n")
e2e_wait_trace_match '^new state: stopped$' 20 "$load" >/dev/null

# The panel is dark over the white splash once it has faded in.
i=0
while :; do
  e2e_move 300 470; e2e_move 302 468
  shot=$(e2e_screenshot panel)
  e2e_pixel_near "$shot" 300 460 32 34 37 40 && break
  i=$((i + 1)); [ $i -lt 20 ] || e2e_fail "no panel under the pointer: $(e2e_pixel "$shot" 300 460) ($shot)"
  sleep 0.25
done

# The caption is built once a text, not once a frame. Under Wine D3DX's
# builder fails for every text (one line, the default caption's at start-up
# too); for the blank name the extruder then fails as well (a second line),
# once for each load of it: the open and the reload at its ending.
loads=$(grep -cxF 'unsigned __int64 __cdecl tolvik::do_load(void)' "$e2e_dir/trace.txt" || true)
builds=$(grep -cE '^void __cdecl player_controls::(calculate_caption|render)\(void\) ' "$e2e_dir/trace.txt" || true)
[ "$builds" -le $((1 + 2 * loads)) ] || e2e_fail "the caption was tried $builds times for $loads loads"
e2e_close
e2e_log "blank caption: ok"
