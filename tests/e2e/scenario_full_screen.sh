# A double click makes the window cover the screen; another restores it.
. "$(dirname "$0")/driver.sh"
e2e_begin full_screen
e2e_start_player
e2e_double_click 320 240
i=0
while :; do
  e2e_geometry
  [ "$e2e_w" = 1920 ] && [ "$e2e_h" = 1080 ] && break
  i=$((i + 1)); [ $i -lt 50 ] || e2e_fail "not full screen: ${e2e_w}x${e2e_h}"
  sleep 0.1
done
sleep 0.5
e2e_double_click 960 540
i=0
while :; do
  e2e_geometry
  [ "$e2e_w" = 640 ] && [ "$e2e_h" = 480 ] && break
  i=$((i + 1)); [ $i -lt 50 ] || e2e_fail "not restored: ${e2e_w}x${e2e_h}"
  sleep 0.1
done
e2e_close
e2e_log "full screen: ok"
