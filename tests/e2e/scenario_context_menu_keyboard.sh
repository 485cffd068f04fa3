# Shift+F10 opens the context menu at the window: at its centre while the
# pointer is elsewhere, and at the pointer while it is inside. The
# keyboard's point is (-1, -1), which read as a position would put the
# menu in a corner of the screen.
. "$(dirname "$0")/driver.sh"
e2e_begin context_menu_keyboard
e2e_start_player

# Waits for the popup menu (an unnamed visible window of the player other
# than its main window); sets menu_x and menu_y to its top-left corner.
wait_menu() {
  local i=0 id name
  while :; do
    for id in $(xdotool search --onlyvisible --classname tolvik.exe 2>/dev/null || true); do
      [ "$id" = "$e2e_window" ] && continue
      name=$(xdotool getwindowname "$id" 2>/dev/null || echo "?")
      [ -z "$name" ] || continue
      eval "$(xdotool getwindowgeometry --shell "$id")"
      [ "$WIDTH" -gt 20 ] && [ "$HEIGHT" -gt 20 ] || continue
      menu_x=$X menu_y=$Y
      return 0
    done
    i=$((i + 1)); [ $i -lt 100 ] || e2e_fail "no context menu came up"
    sleep 0.1
  done
}

# Waits until no popup menu shows any more.
wait_no_menu() {
  local i=0 id name open
  while :; do
    open=""
    for id in $(xdotool search --onlyvisible --classname tolvik.exe 2>/dev/null || true); do
      [ "$id" = "$e2e_window" ] && continue
      name=$(xdotool getwindowname "$id" 2>/dev/null || echo "?")
      [ -z "$name" ] || continue
      eval "$(xdotool getwindowgeometry --shell "$id")"
      [ "$WIDTH" -gt 20 ] && [ "$HEIGHT" -gt 20 ] && open=1
    done
    [ -z "$open" ] && return 0
    i=$((i + 1)); [ $i -lt 100 ] || e2e_fail "the context menu did not close"
    sleep 0.1
  done
}

e2e_geometry
centre_x=$((e2e_x + e2e_w / 2)) centre_y=$((e2e_y + e2e_h / 2))
xdotool mousemove --sync 1900 1060
e2e_key shift+F10
wait_menu
[ "$menu_x" = "$centre_x" ] && [ "$menu_y" = "$centre_y" ] ||
  e2e_fail "with the pointer away the menu opened at $menu_x,$menu_y, not at the window's centre $centre_x,$centre_y"
xdotool key Escape
wait_no_menu

e2e_move 50 60
e2e_key shift+F10
wait_menu
[ "$menu_x" = $((e2e_x + 50)) ] && [ "$menu_y" = $((e2e_y + 60)) ] ||
  e2e_fail "with the pointer inside the menu opened at $menu_x,$menu_y, not at the pointer $((e2e_x + 50)),$((e2e_y + 60))"
xdotool key Escape
wait_no_menu
e2e_close
e2e_log "context menu from the keyboard: ok"
