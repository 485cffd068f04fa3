# Shift+F10 opens the context menu at the window: at its centre while the
# pointer is elsewhere, and at the pointer while it is inside. The
# keyboard's point is (-1, -1), which read as a position would put the
# menu in a corner of the screen.
. "$(dirname "$0")/driver.sh"
e2e_begin context_menu_keyboard
e2e_start_player

e2e_geometry
centre_x=$((e2e_x + e2e_w / 2)) centre_y=$((e2e_y + e2e_h / 2))
xdotool mousemove --sync 1900 1060
e2e_key shift+F10
e2e_wait_popups
[ "$popup_x" = "$centre_x" ] && [ "$popup_y" = "$centre_y" ] ||
  e2e_fail "with the pointer away the menu opened at $popup_x,$popup_y, not at the window's centre $centre_x,$centre_y"
xdotool key Escape
e2e_wait_no_popups

e2e_move 50 60
e2e_key shift+F10
e2e_wait_popups
[ "$popup_x" = $((e2e_x + 50)) ] && [ "$popup_y" = $((e2e_y + 60)) ] ||
  e2e_fail "with the pointer inside the menu opened at $popup_x,$popup_y, not at the pointer $((e2e_x + 50)),$((e2e_y + 60))"
xdotool key Escape
e2e_wait_no_popups
e2e_close
e2e_log "context menu from the keyboard: ok"
