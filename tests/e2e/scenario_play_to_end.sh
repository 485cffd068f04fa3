# The clip plays to its end: the graph's completion becomes "ending". In
# Normal mode the entry ends stopped and reloaded; Repeat Track and Repeat
# All, chosen from the context menu, play it again. Closing the window while
# it plays takes the player back to unloaded before it exits.
. "$(dirname "$0")/driver.sh"
e2e_begin play_to_end
e2e_start_player
e2e_open_url "$(e2e_winpath "$TOLVIK_TEST_MEDIA/short_a.avi")"
e2e_wait_trace "new state: playing"

# Waits for the clip's next end after trace line $1; prints the line number of
# "posting ending (405)".
wait_for_ending() {
  local from=$1 at
  at=$(e2e_wait_trace_match '^EC_COMPLETE$' 20 "$from")
  at=$(e2e_wait_trace_match '^posting ending \(405\)$' 5 "$at")
  e2e_wait_trace "posted ending (405)" 5 "$at"
  echo "$at"
}

# Normal: stopped, and the entry loaded again (the caption keeps its name).
at=$(wait_for_ending 0)
e2e_wait_trace "current state: playing" 5 "$at"
e2e_wait_trace "new state: stopped" 10 "$at"
e2e_wait_trace "unsigned __int64 __cdecl tolvik::do_load(void)" 10 "$at"
e2e_wait_window "short_a.avi" 5 >/dev/null
# Reloaded and stopped, the entry has presented no frame: the splash shows
# (white left of its name), not what the new video texture happens to hold.
sleep 0.5
shot=$(e2e_screenshot stopped_after_the_end)
e2e_geometry
e2e_pixel_near "$shot" $((e2e_w / 10)) $((e2e_h / 2)) 255 255 255 ||
  e2e_fail "stopped after the end, the window shows $(e2e_pixel "$shot" $((e2e_w / 10)) $((e2e_h / 2))), not the splash"

for mode in "t:Repeat Track" "a:Repeat All"; do
  e2e_key shift+F10
  e2e_wait_popups
  xdotool key --delay 100 m "${mode%%:*}"
  n=$(e2e_trace_lines)
  e2e_key space
  e2e_wait_trace "new state: playing" 10 "$n"
  at=$(wait_for_ending "$n")
  # Played again: the ending leads straight back to playing, not to stopped.
  again=$(e2e_wait_trace_match '^new state: (playing|stopped)$' 10 "$at")
  [ "$(sed -n "${again}p" "$e2e_dir/trace.txt")" = "new state: playing" ] ||
    e2e_fail "${mode#*:}: the clip did not play again"
  if [ "${mode%%:*}" = t ]; then
    # Paused before the next mode is chosen, while the clip is reloaded
    # every half second.
    n=$(e2e_trace_lines)
    e2e_key space
    at=$(e2e_wait_trace_match '^posting pause \(402\)$' 5 "$n")
    e2e_wait_trace "new state: paused" 10 "$at"
  fi
done

# Alt+F4 while it plays: (stop,) unload, then the message thread's last line.
n=$(e2e_trace_lines)
e2e_close
at=$(e2e_wait_trace_match '^sending unload \(404\)$' 5 "$n")
at=$(e2e_wait_trace_match '^new state: unloaded$' 5 "$at")
e2e_wait_trace "exiting" 5 "$at"
e2e_log "play to end: ok"
