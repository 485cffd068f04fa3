#!/usr/bin/env bash
# Measures how dependable X input and full screen are for the real player on
# the test display in two set-ups, so that the test scripts keep the better:
#   A  bare Xvfb, Wine prefix with Managed=N (windows not managed)
#   B  Xvfb with openbox, Wine prefix with Managed=Y
# Each trial starts build/tolvik.exe and measures
#   a) time from start until Wine's foreground is the player, given no
#      windowfocus; then how many `windowfocus --sync` the driver's
#      confirmation (Wine's foreground, its focus and the X focus) needs;
#   b) Ctrl+U sent at once: does "Dialog" appear within 3 s; does its field
#      take the keyboard by itself; does a typed text arrive complete on the
#      first typing (read back with window_probe);
#   c) a double click on the picture: X geometry 1920x1080 within 3 s, and a
#      second one: back to 640x480 within 3 s;
#      then Escape: time until the dialogue's X window is gone;
#   d) Alt+F4: time until the process has exited;
#   e) a second start, given Ctrl+U the moment its window shows, nothing
#      confirmed: does "Dialog" appear within 3 s (then it is ended).
# Run by hand after a build (scripts/test -R e2e.start_and_close makes the
# build and its prefix):  bench/experiments/window_manager.sh [TRIALS] [CONFIGS]
# e.g. bench/experiments/window_manager.sh 20 "A B". Results: build/bench_wm/*.tsv.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib/env.sh"
trials=${1:-20}
configs=${2:-A B}
export TOLVIK_BUILD_DIR=$tolvik_build
tolvik_wine_env "$tolvik_build/wineprefix"
[ -f "$WINEPREFIX/system.reg" ] || { echo "no prefix at $WINEPREFIX: run scripts/test -R e2e.start_and_close first" >&2; exit 1; }
case " $configs " in *" B "*)
  command -v openbox >/dev/null || { echo "set-up B needs openbox (apt-get install openbox)" >&2; exit 1; } ;;
esac
out_dir="$tolvik_build/bench_wm"
mkdir -p "$out_dir"

now_ms() { date +%s%3N; }

# The driver's confirmation, counting the windowfocus calls it needed
# (0: it held already); -1 when it never held within 50 tries.
confirm_focus() {
  local xid=$1 want_class=${2:-} title i
  for ((i = 0; i < 50; i++)); do
    title=$(xdotool getwindowname "$xid" 2>/dev/null) || { echo -1; return; }
    e2e_probe_state
    if [ "$e2e_fg_text" = "$title" ] && [ "$e2e_fg_class" != "#32769" ] &&
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$xid" ] &&
      { [ -z "$want_class" ] || [ "$e2e_kb_class" = "$want_class" ]; }; then
      echo "$i"; return
    fi
    xdotool windowfocus --sync "$xid" 2>/dev/null || true
    sleep 0.1
  done
  echo -1
}

# What Wine and X say about the keyboard, for the notes.
focus_state() {
  e2e_probe_state
  echo "fg='$e2e_fg_text'($e2e_fg_class) kb=$e2e_kb_class xfocus=$(xdotool getwindowfocus 2>/dev/null)"
}

# Waits up to $2 ms for the X size "WxH" ($3) of window $1; prints the ms
# taken or -1.
wait_size() {
  local xid=$1 limit=$2 want=$3 start WIDTH= HEIGHT=
  start=$(now_ms)
  while :; do
    eval "$(xdotool getwindowgeometry --shell "$xid" 2>/dev/null)"
    [ "${WIDTH}x${HEIGHT}" = "$want" ] && { echo $(($(now_ms) - start)); return; }
    [ $(($(now_ms) - start)) -lt "$limit" ] || { echo -1; return; }
    sleep 0.05
  done
}

double_click_centre() {
  local xid=$1
  e2e_geometry "$xid"
  xdotool mousemove --sync $((e2e_x + e2e_w / 2)) $((e2e_y + e2e_h / 2))
  xdotool click --repeat 2 --delay 80 1
}

trial() {
  local n=$1 start t_window t_fg=-1 fg_x=0 attempts t_dialog=-1 dialog="" edit_self=-1 edit_attempts=-1
  local text_first=-1 t_shut=-1 seen="" t_fs=-1 t_restore=-1 t_exit=-1 notes="" field have before i
  local text='Z:\bench\no such dir\clip_01.avi'
  start=$(now_ms)
  WINEDEBUG=-all wine "$tolvik_build/tolvik.exe" </dev/null >"$e2e_dir/player.log" 2>&1 &
  e2e_player_pid=$!
  e2e_window=$(e2e_wait_player_window)
  t_window=$(($(now_ms) - start))
  local parent; parent=$(xwininfo -tree -id "$e2e_window" 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  [ "$parent" = "$(xwininfo -root 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')" ] || notes+="framed by the window manager; "

  # a) foreground without any help, for up to 5 s after the window shows.
  while [ $(($(now_ms) - start - t_window)) -lt 5000 ]; do
    e2e_probe_state
    if [ "$e2e_fg_text" = "$(xdotool getwindowname "$e2e_window" 2>/dev/null)" ] && [ "$e2e_fg_class" != "#32769" ]; then
      t_fg=$(($(now_ms) - start))
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$e2e_window" ] && fg_x=1
      break
    fi
    sleep 0.05
  done
  attempts=$(confirm_focus "$e2e_window")

  # b) Ctrl+U at once, raw.
  local before_key; before_key=$(focus_state)
  local key_at; key_at=$(now_ms)
  xdotool key ctrl+u
  while [ $(($(now_ms) - key_at)) -lt 3000 ]; do
    dialog=$(xdotool search --name '^Dialog$' 2>/dev/null | head -n 1 || true)
    [ -n "$dialog" ] && { t_dialog=$(($(now_ms) - key_at)); break; }
    sleep 0.05
  done
  if [ -n "$dialog" ]; then
    # Does the field get the keyboard by itself (3 s)?
    local since; since=$(now_ms)
    while [ $(($(now_ms) - since)) -lt 3000 ]; do
      e2e_probe_state
      if [ "$e2e_fg_text" = "Dialog" ] && [ "$e2e_kb_class" = Edit ] &&
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]; then
        edit_self=$(($(now_ms) - since)); break
      fi
      sleep 0.05
    done
    edit_attempts=$(confirm_focus "$dialog" Edit)
    if [ "$edit_attempts" -ge 0 ]; then
      field=$e2e_kb
      local before_type; before_type=$(focus_state)
      e2e_type "$text" 20
      have="" i=0
      while :; do
        before=$have
        have=$(e2e_probe text "$field")
        [ "$have" = "$text" ] && break
        if [ "$have" = "$before" ]; then i=$((i + 1)); else i=0; fi
        [ $i -lt 10 ] || break
        sleep 0.1
      done
      if [ "$have" = "$text" ]; then text_first=1; else
        text_first=0; seen=$have
        notes+="typed with the keyboard confirmed [$before_type] but the field shows '$have'; "
      fi
      [ "$(confirm_focus "$dialog" Edit)" -ge 0 ] || notes+="the dialogue lost the keyboard; "
      xdotool key Escape
      local gone_at; gone_at=$(now_ms)
      while xdotool search --name '^Dialog$' >/dev/null 2>&1; do
        [ $(($(now_ms) - gone_at)) -lt 5000 ] || { notes+="Escape did not close the dialogue; "; break; }
        sleep 0.02
      done
      xdotool search --name '^Dialog$' >/dev/null 2>&1 || t_shut=$(($(now_ms) - gone_at))
    else
      notes+="the field never took the keyboard [$(focus_state)]; "
    fi
  else
    notes+="Ctrl+U lost with the keyboard confirmed [$before_key], now [$(focus_state)]; "
  fi

  # c) full screen and back.
  if [ "$(confirm_focus "$e2e_window")" -ge 0 ]; then
    double_click_centre "$e2e_window"
    t_fs=$(wait_size "$e2e_window" 3000 1920x1080)
    [ "$t_fs" -ge 0 ] || { e2e_geometry; notes+="full screen: ${e2e_w}x${e2e_h}; "; }
    sleep 0.5
    if [ "$(confirm_focus "$e2e_window")" -ge 0 ]; then
      double_click_centre "$e2e_window"
      t_restore=$(wait_size "$e2e_window" 3000 640x480)
      [ "$t_restore" -ge 0 ] || { e2e_geometry; notes+="restore: ${e2e_w}x${e2e_h}; "; }
    fi
  else
    notes+="no keyboard for the double click; "
  fi

  # d) Alt+F4 and the exit.
  [ "$(confirm_focus "$e2e_window")" -ge 0 ] || notes+="no keyboard for Alt+F4; "
  local close_at; close_at=$(now_ms)
  xdotool key alt+F4
  while kill -0 "$e2e_player_pid" 2>/dev/null; do
    [ $(($(now_ms) - close_at)) -lt 10000 ] || break
    sleep 0.02
  done
  if kill -0 "$e2e_player_pid" 2>/dev/null; then
    notes+="did not exit within 10 s of Alt+F4 [$(focus_state)]; "
    kill "$e2e_player_pid" 2>/dev/null; wait "$e2e_player_pid" 2>/dev/null
  else
    t_exit=$(($(now_ms) - close_at))
    wait "$e2e_player_pid" 2>/dev/null
  fi
  e2e_player_pid=""

  # e) Ctrl+U the moment the window is shown, with nothing confirmed.
  local t_early=-1
  WINEDEBUG=-all wine "$tolvik_build/tolvik.exe" </dev/null >"$e2e_dir/player2.log" 2>&1 &
  e2e_player_pid=$!
  e2e_window=$(e2e_wait_player_window)
  key_at=$(now_ms)
  xdotool key ctrl+u
  while [ $(($(now_ms) - key_at)) -lt 3000 ]; do
    xdotool search --name '^Dialog$' >/dev/null 2>&1 && { t_early=$(($(now_ms) - key_at)); break; }
    sleep 0.05
  done
  kill "$e2e_player_pid" 2>/dev/null; wait "$e2e_player_pid" 2>/dev/null
  e2e_player_pid=""
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$config" "$n" "$t_window" "$t_fg" "$fg_x" \
    "$attempts" "$t_dialog" "$edit_self" "$edit_attempts" "$text_first" "$t_fs" "$t_restore" "$t_exit" "$t_shut" "$t_early" "$seen" "$notes"
}

# One trial on a display and in a prefix copy of its own, as a scenario has.
run_trial() {
  config=$1
  . "$root/tests/e2e/driver.sh"
  set +e
  e2e_begin "bench_wm_$config" >/dev/null
  if [ "$config" = B ]; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f </dev/null >/dev/null 2>&1
    openbox --sm-disable </dev/null >"$e2e_dir/openbox.log" 2>&1 &
    e2e_pids+=($!)
    local i
    for ((i = 0; i < 100; i++)); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.05
    done
  fi
  trial "$2"
}

header='config\ttrial\twindow_ms\tforeground_ms\tx_focus_too\twindowfocus_calls\tdialog_ms\tfield_by_itself_ms\tfield_windowfocus_calls\ttext_first\tfull_screen_ms\trestore_ms\texit_ms\tdialog_close_ms\tunconfirmed_ctrl_u_ms\tfield_seen\tnotes'
# The set-ups take turns, so that both see the same load of the machine.
for config in $configs; do printf "$header\n" >"$out_dir/$config.tsv"; done
for ((n = 1; n <= trials; n++)); do
  for config in $configs; do
    (run_trial "$config" "$n") | tee -a "$out_dir/$config.tsv"
  done
done

# Successes of trials and median / worst of the times (ms) of the successes.
summary() {
  awk -F'\t' '
    function stat(col, name,   n, k, i, j, t, v, ok) {
      n = 0; ok = 0
      for (i = 1; i <= rows; i++) { v = cell[i, col]; if (v >= 0) { ok++; t[++n] = v } }
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] < t[i]) { k = t[i]; t[i] = t[j]; t[j] = k }
      if (n) printf "  %-34s %2d/%d  median %5d  worst %5d\n", name, ok, rows, (n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2), t[n]
      else printf "  %-34s %2d/%d\n", name, ok, rows
    }
    NR > 1 { rows++; for (c = 1; c <= NF; c++) cell[rows, c] = $c
             if ($5 == 1) xf++; if ($6 == 0) nofocus++; if ($6 > wf) wf = $6; if ($10 == 1) first++; if ($8 >= 0) fself++ }
    END {
      print FILENAME ": " rows " trials"
      stat(3, "window shown (ms from start)")
      stat(4, "foreground without windowfocus")
      printf "  %-34s %2d/%d\n", "  ... and X focus on it too", xf, rows
      printf "  %-34s %2d/%d  most calls %d\n", "confirmed without windowfocus", nofocus, rows, wf
      stat(7, "Ctrl+U: Dialog within 3 s")
      stat(8, "field has the keyboard by itself")
      printf "  %-34s %2d/%d\n", "typed text complete on first typing", first, rows
      stat(11, "full screen 1920x1080 within 3 s")
      stat(12, "restored 640x480 within 3 s")
      stat(14, "dialogue gone after Escape")
      stat(13, "exit after Alt+F4")
      stat(15, "Ctrl+U unconfirmed: Dialog in 3 s")
    }' "$1"
}
for config in $configs; do summary "$out_dir/$config.tsv"; done | tee "$out_dir/summary.txt"
