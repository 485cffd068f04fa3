# With the prefix at 144 DPI (LogPixels) the player draws its controls 1.5
# times as large and the picture as it is: at 100 % a 320 x 240 clip's window
# is 320 x 240, the panel's band is 60 pixels high (40 at 96 DPI), so its top
# edge is at y 180, and its buttons answer clicks at their scaled places:
# play/pause at (47, 200), stop at (72, 200), the close spot down to y 13. The
# 96-DPI place of stop, (48, 213), is no button there.
. "$(dirname "$0")/driver.sh"
e2e_begin dpi_144
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 </dev/null
e2e_start_player
n=$(e2e_trace_lines)
e2e_open_url "$(e2e_winpath "$TOLVIK_TEST_MEDIA/long_320x240_25.avi")"
window=$(e2e_wait_window "long_320x240_25.avi" 10)
e2e_window=$window
n=$(e2e_wait_trace_match '^new state: playing$' 20 "$n")
for ((i = 0; ; i++)); do
  e2e_geometry
  [ "$e2e_w" = 320 ] && [ "$e2e_h" = 240 ] && break
  [ $i -lt 50 ] || e2e_fail "the 100 % window is ${e2e_w}x${e2e_h}, not the clip's 320x240"
  sleep 0.1
done

# The first row from y 120 down that is not the clip's blue, at a column of
# the position bar's groove-free part (x 200).
panel_top() {
  convert "$1" -crop 1x120+200+120 +repage -depth 8 txt:- |
    awk -F'[ ,:()]+' 'NR > 1 { d = ($3 > 32 ? $3 - 32 : 32 - $3) + ($4 > 128 ? $4 - 128 : 128 - $4) + ($5 > 255 ? $5 - 255 : 255 - $5)
                               if (d > 60 && f == "") f = $2 + 120 }
             END { if (f != "") print f }'
}
e2e_move 160 230; sleep 0.2; e2e_move 162 232
# The bands fade in: until the panel stands at its place, or its last place
# after 5 s.
top=""
for ((i = 0; i < 50; i++)); do
  shot=$(e2e_screenshot panel_shown)
  top=$(panel_top "$shot")
  [ "$top" = 180 ] && break
  sleep 0.1
done
[ "$top" = 180 ] || e2e_fail "the panel's top edge is at y '${top}', not 180 ($shot)"
e2e_log "the panel is $((240 - top)) pixels high"

# Clicks with the bands shown in full: the pointer is in the band a while
# first (it comes from beside the place: a move to where it is waits).
click_at() { e2e_focus; e2e_move $(($1 + 3)) "$2"; e2e_move "$1" "$2"; sleep 0.6; xdotool click 1; }
n=$(e2e_trace_lines)
click_at 47 200
n=$(e2e_wait_trace_match '^new state: paused$' 10 "$n")
click_at 47 200
n=$(e2e_wait_trace_match '^new state: playing$' 10 "$n")
click_at 48 213
sleep 1.5
! tail -n +$((n + 1)) "$e2e_dir/trace.txt" | grep -qE '^new state: ' ||
  e2e_fail "a click at stop's 96-DPI place changed the state: $(tail -n +$((n + 1)) "$e2e_dir/trace.txt" | grep -E '^new state: ')"
click_at 72 200
e2e_wait_trace_match '^new state: stopped$' 10 "$n" >/dev/null
e2e_log "play/pause and stop answered at their scaled places"

# The close spot reaches 13 rows down (9 at 96 DPI).
click_at 312 12
e2e_wait_exit
[ "$e2e_exit_code" = 0 ] || e2e_wine_teardown_fault || e2e_fail "exit code $e2e_exit_code"
e2e_log "dpi_144: ok"
