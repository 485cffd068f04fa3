# Popup menus of the player for the scenarios: under Wine each open popup is
# an unnamed visible X window of the player's process besides its main window.
# Source after driver.sh.

# The number of popup menus showing now.
popup_count() {
  local id name count=0 x="" y=""
  for id in $(xdotool search --onlyvisible --classname tolvik.exe 2>/dev/null || true); do
    [ "$id" = "$e2e_window" ] && continue
    name=$(xdotool getwindowname "$id" 2>/dev/null || echo "?")
    [ -z "$name" ] || continue
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" -gt 20 ] && [ "$HEIGHT" -gt 20 ] || continue
    count=$((count + 1)) x=$X y=$Y
  done
  echo "$count $x $y"
}

# Waits until N popups show (1 by default); sets popup_x and popup_y to the
# top-left corner of one of them (the only one when N is 1).
wait_popups() {
  local want=${1:-1} i=0 count
  while :; do
    read -r count popup_x popup_y <<<"$(popup_count)"
    [ "$count" -ge "$want" ] && return 0
    i=$((i + 1)); [ $i -lt 100 ] || e2e_fail "no popup menu came up ($count of $want showing)"
    sleep 0.1
  done
}

# Waits until no popup menu shows.
wait_no_popups() {
  local i=0 count
  while :; do
    read -r count _ <<<"$(popup_count)"
    [ "$count" -eq 0 ] && return 0
    i=$((i + 1)); [ $i -lt 100 ] || e2e_fail "the popup menu did not close"
    sleep 0.1
  done
}
