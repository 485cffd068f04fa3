# The end-to-end driver: starts the real tolvik.exe under Wine on an Xvfb
# display and in a Wine prefix of its own (a copy of the run's prefix), reads
# its debugger output with the debug output reader, gives it real keyboard and
# mouse input with xdotool and takes screenshots with ImageMagick. Source it
# from a scenario; e2e_begin starts everything, and every process it started
# is ended by pid when the scenario exits.
#
# Needs: WINEPREFIX (a prepared prefix to copy) and ALSA_CONFIG_PATH as set
# by the test command; the build directory is scripts/lib/env.sh's.

set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/env.sh"

e2e_fail() {
  echo "FAIL: $*" >&2
  e2e_save_backtraces
  e2e_tell_logs
  exit 1
}

# Where each of the player's threads is, while it still runs (a wait that
# timed out may be a hang), into bt.txt beside the trace.
e2e_save_backtraces() {
  [ -n "${e2e_player_pid:-}" ] && kill -0 "$e2e_player_pid" 2>/dev/null || return 0
  local wpid
  wpid=$(winedbg --command "info proc" 2>/dev/null </dev/null | awk '/tolvik\.exe/ { print $1; exit }')
  [ -n "$wpid" ] || return 0
  winedbg --command "bt all" "0x$wpid" 2>&1 </dev/null |
    awk '/^Backtracing for thread/ { keep = /tolvik\.exe/ } keep' >"$e2e_dir/bt.txt" || true
  echo "(the player's threads: $e2e_dir/bt.txt)" >&2
}

# The end of the player's trace and of what Wine printed for it (a crash is
# told there when the trace has no room for it); once a scenario.
e2e_tell_logs() {
  [ -n "${e2e_dir:-}" ] && [ ! -e "$e2e_dir/failed" ] || return 0
  touch "$e2e_dir/failed"
  if [ -f "$e2e_dir/trace.txt" ]; then
    echo "--- last trace lines ---" >&2
    tail -n 40 "$e2e_dir/trace.txt" >&2
  fi
  if [ -s "$e2e_dir/player.log" ]; then
    echo "--- last lines the player printed ---" >&2
    tail -n 20 "$e2e_dir/player.log" >&2
  fi
}

# A command that fails outside a check ends the scenario through set -e;
# this names it. Only in the scenario's own shell: a command substitution
# does not stop at a failure, and its caller's failure is named here.
set -E
trap 'e2e_failed_command $? "$BASH_COMMAND" "${BASH_SOURCE[0]}" $LINENO' ERR
e2e_failed_command() {
  [ "$BASH_SUBSHELL" = 0 ] || return 0
  echo "FAIL: '$2' exited $1 at $(basename "$3"):$4" >&2
  e2e_tell_logs
}

e2e_log() { echo "[$(date +%T.%N | cut -c1-12)] $*"; }

# Input that provably did not arrive and was given again, kept for the whole
# run in one file so that it can be counted.
e2e_note_retry() {
  e2e_log "$*"
  echo "$(date +%T) ${e2e_name:-?}: $*" >>"$tolvik_build/e2e/input_retries.log"
}

# Windows path of a Unix path.
e2e_winpath() { echo "Z:$(echo "$1" | sed 's|/|\\|g')"; }

e2e_begin() {
  local name=$1
  e2e_name=$name
  e2e_dir="$tolvik_build/e2e/$name"
  rm -rf "$e2e_dir"
  mkdir -p "$e2e_dir"
  e2e_pids=()
  trap e2e_end EXIT

  # A display of our own.
  tolvik_start_xvfb "$e2e_dir" || e2e_fail "Xvfb did not start"
  e2e_pids+=($tolvik_xvfb_pid)

  # A Wine prefix of our own, with its own wineserver.
  tolvik_copy_prefix "$e2e_dir/prefix"
  export WINEDEBUG=-all
  tolvik_start_wineserver

  # The reader listens before the player starts.
  wine "$tolvik_build/tools/debug_output_reader.exe" --output "$(e2e_winpath "$e2e_dir/trace.txt")" \
    </dev/null >"$e2e_dir/reader.log" 2>&1 &
  e2e_pids+=($!)
  e2e_reader_pid=$!
  local i=0
  while [ ! -e "$e2e_dir/trace.txt" ]; do
    if ! kill -0 "$e2e_reader_pid" 2>/dev/null; then
      local status=0
      wait "$e2e_reader_pid" || status=$?
      e2e_fail "the debug output reader ended with status $status before it listened"
    fi
    i=$((i + 1)); [ $i -lt 400 ] || e2e_fail "the debug output reader did not start"; sleep 0.05
  done
}

e2e_end() {
  local code=$?
  set +e
  trap - ERR
  if [ -n "${e2e_player_pid:-}" ]; then kill "$e2e_player_pid" 2>/dev/null; fi
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null; fi
  local p
  for p in "${e2e_pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${e2e_pids[@]}"; do wait "$p" 2>/dev/null; done
  # The prefix copy is most of a scenario's 700 MB, and media a scenario made
  # for itself go too; the trace, logs, screenshots and any crash dump stay
  # for a look afterwards.
  if [ -n "${e2e_dir:-}" ] && [ -d "$e2e_dir/prefix" ]; then
    find "$e2e_dir/prefix/drive_c/users" -name 'tolvik-*.dmp' -exec mv {} "$e2e_dir/" \; 2>/dev/null
    rm -rf "$e2e_dir/prefix"
  fi
  if [ -n "${e2e_dir:-}" ] && [ -d "$e2e_dir/scratch" ]; then rm -rf "$e2e_dir/scratch"; fi
  exit $code
}

# Starts the player, with the given arguments on its command line; waits
# for its window and for its first picture, and gives it the keyboard.
e2e_start_player() {
  WINEDEBUG=${TOLVIK_E2E_WINEDEBUG:--all} wine "$tolvik_build/tolvik.exe" "$@" </dev/null >"$e2e_dir/player.log" 2>&1 &
  e2e_player_pid=$!
  e2e_pids+=($e2e_player_pid)
  e2e_window=$(e2e_wait_player_window)
  e2e_wait_drawn
  e2e_focus
}

# Waits for the player's main window, whatever its title (media on the
# command line change it at once): the one shown window of the program that
# belongs to no other window; prints its id.
e2e_wait_player_window() {
  local i id
  for ((i = 0; i < 300; i++)); do
    for id in $(xdotool search --onlyvisible --class '^tolvik\.exe$' 2>/dev/null); do
      xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && continue
      [ "$(xdotool getwindowname "$id" 2>/dev/null)" != "Default IME" ] || continue
      echo "$id"
      return 0
    done
    sleep 0.1
  done
  e2e_fail "the player's window did not appear"
}

# Waits for a window whose title is exactly the text; prints its id.
e2e_wait_window() {
  local title=$1 timeout=${2:-30} i=0 id=""
  local pattern
  pattern="^$(printf '%s' "$title" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$"
  while :; do
    id=$(xdotool search --name "$pattern" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    i=$((i + 1)); [ $i -lt $((timeout * 10)) ] || e2e_fail "no window titled '$title'"
    sleep 0.1
  done
  echo "$id"
}

# What Wine itself says about its windows (tools/window_probe.exe): sets
# e2e_fg (the foreground window's handle), e2e_fg_class, e2e_fg_text and
# e2e_kb, e2e_kb_class, e2e_kb_text for the window with the keyboard focus.
e2e_probe() { wine "$tolvik_build/tools/window_probe.exe" "$@" </dev/null 2>/dev/null; }
e2e_probe_state() {
  local out kind
  out=$(e2e_probe state) || true
  IFS=$'\t' read -r kind e2e_fg e2e_fg_class e2e_fg_text <<<"$(sed -n 1p <<<"$out")" || true
  IFS=$'\t' read -r kind e2e_kb e2e_kb_class e2e_kb_text <<<"$(sed -n 2p <<<"$out")" || true
  e2e_fg=${e2e_fg:-0} e2e_kb=${e2e_kb:-0}
}

# Gives the X window the keyboard and waits until Wine agrees: its window of
# that title is the foreground window and the X focus is on it. Keys and
# clicks go only to a window that this has confirmed. An optional second
# argument is the class the focus window must have (the edit field of a
# dialogue, say). Fails, naming what has the keyboard instead.
e2e_focus() {
  local xid=${1:-$e2e_window} want_class=${2:-} title i
  for ((i = 0; i < 100; i++)); do
    title=$(xdotool getwindowname "$xid" 2>/dev/null) || e2e_fail "window $xid is gone"
    e2e_probe_state
    if [ "$e2e_fg_text" = "$title" ] && [ "$e2e_fg_class" != "#32769" ] &&
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$xid" ] &&
      { [ -z "$want_class" ] || [ "$e2e_kb_class" = "$want_class" ]; }; then
      return 0
    fi
    # Giving the X focus again is the remedy; a window just shown or a
    # dialogue still settling takes a few of these.
    [ $((i % 10)) -ne 9 ] || e2e_note_retry "waiting for '$title' to have the keyboard: Wine's foreground is '$e2e_fg_text' ($e2e_fg_class), its focus '$e2e_kb_class'"
    xdotool windowfocus --sync "$xid" 2>/dev/null || true
    sleep 0.1
  done
  e2e_fail "'$title' never got the keyboard: Wine's foreground is '$e2e_fg_text' ($e2e_fg_class), the focus '$e2e_kb_class', the X focus $(xdotool getwindowfocus 2>/dev/null)"
}

e2e_key() { e2e_focus; xdotool key --delay 50 "$@"; }
# Types the text; an optional second argument is the delay between keys in ms.
# xdotool types a character that no key carries by giving a spare key that
# character for the length of the delay; Wine reads the keyboard map again
# when told of the change and drops the character if the key has lost it by
# then, so such characters go one at a time with time to spare.
e2e_type() {
  local text=$1 delay=${2:-20} run="" c i
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    if [[ $c == [[:ascii:]] ]]; then run+=$c; continue; fi
    [ -z "$run" ] || xdotool type --delay "$delay" "$run"
    run=""
    xdotool type --delay 300 "$c"
  done
  [ -z "$run" ] || xdotool type --delay "$delay" "$run"
}

# A directory for media the scenario makes itself; removed when it ends.
e2e_scratch() {
  mkdir -p "$e2e_dir/scratch"
  echo "$e2e_dir/scratch"
}

# Makes folders below $1, deep enough for a path of 300 characters and more
# (beyond MAX_PATH, 259), each name well inside a Unix file system's limit;
# prints the deepest.
e2e_deep_folder() {
  local deep=$1
  while [ ${#deep} -lt 300 ]; do deep="$deep/a_folder_with_a_long_name_$((${#deep} % 97))"; done
  mkdir -p "$deep"
  echo "$deep"
}

# Window geometry: sets e2e_x, e2e_y, e2e_w, e2e_h.
e2e_geometry() {
  eval "$(xdotool getwindowgeometry --shell "${1:-$e2e_window}")"
  e2e_x=$X e2e_y=$Y e2e_w=$WIDTH e2e_h=$HEIGHT
}

# Pointer moves and clicks at window coordinates.
e2e_move() { e2e_geometry; xdotool mousemove --sync $((e2e_x + $1)) $((e2e_y + $2)); }
e2e_click() { e2e_focus; e2e_move "$1" "$2"; xdotool click "${3:-1}"; }
e2e_double_click() { e2e_focus; e2e_move "$1" "$2"; xdotool click --repeat 2 --delay 80 1; }

# Waits until the trace holds a line equal to the text (after line $3 when given).
e2e_wait_trace() {
  local line=$1 timeout=${2:-20} from=${3:-0} i=0
  while ! tail -n +$((from + 1)) "$e2e_dir/trace.txt" | grep -qxF -- "$line"; do
    i=$((i + 1)); [ $i -lt $((timeout * 20)) ] || e2e_fail "no trace line '$line'"
    sleep 0.05
  done
}

# Waits for a line matching the extended regular expression; prints its line number.
e2e_wait_trace_match() {
  local pattern=$1 timeout=${2:-20} from=${3:-0} i=0 found=""
  while :; do
    # No match yet is not an error, in a command substitution or not.
    found=$(tail -n +$((from + 1)) "$e2e_dir/trace.txt" | grep -nE -- "$pattern" | head -n 1 | cut -d: -f1 || true)
    [ -n "$found" ] && break
    i=$((i + 1)); [ $i -lt $((timeout * 20)) ] || e2e_fail "no trace line matching '$pattern'"
    sleep 0.05
  done
  echo $((from + found))
}

e2e_trace_has() { grep -qxF -- "$1" "$e2e_dir/trace.txt"; }
e2e_trace_lines() { wc -l <"$e2e_dir/trace.txt"; }

# Waits until the X window is mapped and viewable.
e2e_wait_viewable() {
  local xid=${1:-$e2e_window} i
  for ((i = 0; i < 200; i++)); do
    xwininfo -id "$xid" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
    sleep 0.05
  done
  e2e_fail "window $xid is not shown"
}

# Screenshot of the window into a PNG; prints its path. Only of a viewable
# window; a transient X error ("Resource temporarily unavailable") is met
# by taking it again.
e2e_screenshot() {
  local out="$e2e_dir/$1.png" xid=${2:-$e2e_window} i
  e2e_wait_viewable "$xid"
  for ((i = 0; i < 10; i++)); do
    import -window "$xid" "$out" 2>"$e2e_dir/import.log" && { echo "$out"; return 0; }
    sleep 0.2
  done
  e2e_fail "no screenshot of window $xid: $(cat "$e2e_dir/import.log")"
}

# Waits until the window has drawn something: the window's own background
# is black and every picture of the player has some light in it.
e2e_wait_drawn() {
  local xid=${1:-$e2e_window} i shot level
  for ((i = 0; i < 100; i++)); do
    shot=$(e2e_screenshot first_picture "$xid")
    level=$(convert "$shot" -colorspace gray -format "%[fx:int(1000*maxima)]" info:)
    [ "$level" -gt 100 ] && return 0
    sleep 0.1
  done
  e2e_fail "the window never drew ($shot)"
}

# Takes screenshots until every check holds, or fails after the time-out
# naming what the last one showed; prints the screenshot's path.
#   e2e_wait_picture NAME "WHAT IS EXPECTED" TIMEOUT "X Y R G B [TOL]"...
e2e_wait_picture() {
  local name=$1 what=$2 timeout=$3 shot check ok seen deadline x y r g b tol
  shift 3
  local checks=("$@")
  deadline=$(($(date +%s%N) + timeout * 1000000000))
  while :; do
    shot=$(e2e_screenshot "$name")
    ok=1 seen=""
    for check in "${checks[@]}"; do
      read -r x y r g b tol <<<"$check"
      e2e_pixel_near "$shot" "$x" "$y" "$r" "$g" "$b" "${tol:-40}" || { ok=0; seen+=" ($x,$y) is $(e2e_pixel "$shot" "$x" "$y");"; }
    done
    [ $ok = 1 ] && { echo "$shot"; return 0; }
    [ "$(date +%s%N)" -lt "$deadline" ] || e2e_fail "$what:$seen ($shot)"
    sleep 0.1
  done
}

# "r g b" (0..255) of a pixel of a PNG.
e2e_pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}

# Whether a pixel is within the tolerance of a colour: e2e_pixel_near file x y r g b [tol]
e2e_pixel_near() {
  local rgb
  rgb=$(e2e_pixel "$1" "$2" "$3") || e2e_fail "cannot read pixel ($2,$3) of $1"
  [[ $rgb =~ ^[0-9]+\ [0-9]+\ [0-9]+$ ]] || e2e_fail "pixel ($2,$3) of $1 reads '$rgb'"
  set -- $rgb "$4" "$5" "$6" "${7:-40}"
  local d1=$(( $1 > $4 ? $1 - $4 : $4 - $1 )) d2=$(( $2 > $5 ? $2 - $5 : $5 - $2 )) d3=$(( $3 > $6 ? $3 - $6 : $6 - $3 ))
  [ $d1 -le $7 ] && [ $d2 -le $7 ] && [ $d3 -le $7 ]
}

# Waits for the player to exit; its exit code goes to e2e_exit_code.
e2e_wait_exit() {
  local timeout=${1:-20} i=0
  while kill -0 "$e2e_player_pid" 2>/dev/null; do
    i=$((i + 1)); [ $i -lt $((timeout * 10)) ] || e2e_fail "the player did not exit"
    sleep 0.1
  done
  e2e_exit_code=0
  wait "$e2e_player_pid" || e2e_exit_code=$?
  e2e_player_pid=""
}

# True when the player's exit status is the fault Wine meets on its way out
# of a process with a thread still waiting inside GStreamer (docs/wine.md):
# the case after the player gave up a RenderFile or a Stop, or ended itself
# when its close ran past its time limit (a graph that never stopped). The player ended
# itself with its exit code, and the Unix status is Wine's SIGSEGV. Only the
# trace after line $1 counts, when given.
e2e_wine_teardown_fault() {
  local from=${1:-0} why
  [ "$e2e_exit_code" = 139 ] || return 1
  if tail -n +$((from + 1)) "$e2e_dir/trace.txt" | grep -q '^Warning: the graph was still being built after '; then
    why="a given-up RenderFile"
  elif tail -n +$((from + 1)) "$e2e_dir/trace.txt" | grep -q '^Warning: the graph was still stopping after '; then
    why="a given-up Stop"
  elif tail -n +$((from + 1)) "$e2e_dir/trace.txt" | grep -q '^Warning: the player was still closing after '; then
    why="a close past its time limit"
  elif tail -n +$((from + 1)) "$e2e_dir/trace.txt" | grep -q '^Closed during a load: the process ends now$'; then
    why="a close during a load"
  else
    return 1
  fi
  e2e_log "exit status 139 after $why: Wine's fault in its teardown"
  echo "$(date +%T) ${e2e_name:-?}: exit status 139 after $why" >>"$tolvik_build/e2e/wine_teardown_faults.log"
}

# Closes the player with Alt+F4 and expects exit code 0.
e2e_close() {
  e2e_key alt+F4
  e2e_wait_exit
  [ "$e2e_exit_code" = 0 ] || e2e_wine_teardown_fault || e2e_fail "exit code $e2e_exit_code"
}

# Types the text into the edit field of a dialogue and presses Return, as a
# person would; an optional third argument is the typing delay. What was
# typed is read back from the field and compared with the text, character
# for character: keys that did not arrive (the field had not taken the
# keyboard yet) are typed again into the emptied field, and Return goes only
# on an exact match, so a bad name is exactly the bad name meant.
e2e_enter_text() {
  local dialog=$1 text=$2 delay=${3:-20} try field have before i
  e2e_wait_viewable "$dialog"
  # A dialogue gives its edit field the keyboard once it has settled.
  e2e_focus "$dialog" Edit
  field=$e2e_kb
  [ -z "$(e2e_probe text "$field")" ] || e2e_probe clear "$field" || e2e_fail "the field cannot be emptied"
  for try in 1 2 3 4 5; do
    e2e_type "$text" "$delay"
    # Keys still queued reach the field in their order: wait until it shows
    # the text, or until it has stopped changing.
    have="" i=0
    while :; do
      before=$have
      have=$(e2e_probe text "$field") || e2e_fail "the dialogue's field does not answer"
      [ "$have" = "$text" ] && break
      if [ "$have" = "$before" ]; then i=$((i + 1)); else i=0; fi
      [ $i -lt 10 ] || break
      sleep 0.1
    done
    [ "$have" = "$text" ] && break
    e2e_note_retry "typed '$text' but the field shows '$have'; typing again"
    e2e_probe clear "$field" || e2e_fail "the field cannot be emptied"
    [ -z "$(e2e_probe text "$field")" ] || e2e_fail "the field did not empty"
    e2e_focus "$dialog" Edit
  done
  [ "$have" = "$text" ] || e2e_fail "the field shows '$have', not '$text', after $try tries"
  e2e_focus "$dialog" Edit
  [ "$e2e_kb" = "$field" ] || e2e_fail "the keyboard went from the field to '$e2e_kb_class'"
  xdotool key Return
}

# Opens a medium through Ctrl+U and the Open URL dialogue, as a person would;
# an optional second argument is the typing delay.
e2e_open_url() {
  local dialog
  e2e_key ctrl+u
  dialog=$(e2e_wait_window "Dialog")
  e2e_enter_text "$dialog" "$1" "${2:-20}"
}

# Popup menus: under Wine each open popup is an unnamed visible X window of
# the player's process besides its main window. The number showing now,
# and the top-left corner of one of them: "COUNT X Y".
e2e_popup_count() {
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
e2e_wait_popups() {
  local want=${1:-1} i=0 count
  while :; do
    read -r count popup_x popup_y <<<"$(e2e_popup_count)"
    [ "$count" -ge "$want" ] && return 0
    i=$((i + 1)); [ $i -lt 100 ] || e2e_fail "no popup menu came up ($count of $want showing)"
    sleep 0.1
  done
}

# Waits until no popup menu shows.
e2e_wait_no_popups() {
  local i=0 count
  while :; do
    read -r count _ <<<"$(e2e_popup_count)"
    [ "$count" -eq 0 ] && return 0
    i=$((i + 1)); [ $i -lt 100 ] || e2e_fail "the popup menu did not close"
    sleep 0.1
  done
}

# Dark pixels (under 30 % grey) in a region WxH+X+Y of a picture.
e2e_dark_pixels() {
  convert "$1" -crop "$2" +repage -colorspace gray -threshold 30% -negate -format "%[fx:int(mean*w*h+0.5)]" info:
}

# The window's title as X has it (UTF-8).
e2e_window_name() { xdotool getwindowname "${1:-$e2e_window}"; }

# Brings the title bar in with the pointer (it then fades in).
e2e_show_title_bar() {
  e2e_geometry
  e2e_move $((e2e_w / 2)) 4; sleep 0.2; e2e_move $((e2e_w / 2 + 2)) 5
}

# First and last column of the caption in a screenshot with the title bar
# shown: its letters are the only pure black in the bar (the window buttons
# are grey). Prints nothing when no letter is there.
e2e_caption_columns() {
  local w; w=$(identify -format %w "$1")
  convert "$1" -crop "${w}x16+0+0" +repage -colorspace gray -depth 8 txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $4 < 16 { if (first == "" || $1 < first) first = $1; if ($1 > last) last = $1 }
                      END { if (first != "") print first, last }'
}

# Lines of the trace from line $1 to line $2.
e2e_trace_between() { sed -n "$1,$2p" "$e2e_dir/trace.txt"; }

# The lines loading reports an outcome with (the do_load failure line included).
e2e_load_result='^(Success: .*|Partial success: .*|Failure: .*|Unknown error: [0-9a-f]+|unsigned __int64 __cdecl tolvik::do_load\(void\) [0-9a-f]+)$'

# The next load after trace line $1 and what it reported: e2e_load_at is the
# load's line, e2e_settled the first line after it that matches $2 (the next
# "new state: ", waited for up to $3 s, 20 by default: an ending loads the
# next entry and plays it before the state is traced), and e2e_outcome the
# outcome line between the two, empty when it loaded.
e2e_next_load() {
  local from=$1 settled=${2:-'^new state: '} timeout=${3:-20}
  e2e_load_at=$(e2e_wait_trace_match '^unsigned __int64 __cdecl tolvik::do_load\(void\)$' 20 "$from")
  e2e_settled=$(e2e_wait_trace_match "$settled" "$timeout" "$e2e_load_at")
  e2e_outcome=$(e2e_trace_between "$e2e_load_at" "$e2e_settled" | grep -E -- "$e2e_load_result" || true)
}

# The next load after trace line $1 reports exactly the line $2, or nothing
# when $2 is empty; $3 names the load in a failure; $4 and $5 are
# e2e_next_load's $2 and $3. Sets what e2e_next_load sets.
e2e_expect_load() {
  e2e_next_load "$1" "${4:-^new state: }" "${5:-20}"
  [ "$e2e_outcome" = "$2" ] || e2e_fail "$3 reported '$e2e_outcome'${2:+, not '$2'}"
}

# The next load after trace line $1 reports nothing, its medium plays within
# 10 s of it and the window's title is $2; $3 names the medium in a failure.
# Sets what e2e_next_load sets.
e2e_expect_playing() {
  e2e_expect_load "$1" "" "$3"
  e2e_wait_trace "new state: playing" 10 "$e2e_load_at"
  e2e_expect_window_name "$2"
}

# Waits until the player has the title; fails with what it has instead.
e2e_expect_window_name() {
  local want=$1 i=0 have=""
  while :; do
    have=$(e2e_window_name)
    [ "$have" = "$want" ] && return 0
    i=$((i + 1)); [ $i -lt 40 ] || e2e_fail "the window title is '$have', not '$want'"
    sleep 0.05
  done
}

# Opens an input that cannot be played and follows it to its end: the load
# reports exactly the given line and the state becomes stopped; "play" then
# runs the empty graph, which completes at once, and the ending reloads the
# entry with the same line and leaves the player stopped. The window title is
# the input's last component. e2e_open_failing INPUT LINE TITLE [TYPING DELAY]
e2e_open_failing() {
  local input=$1 line=$2 title=$3 n at
  n=$(e2e_trace_lines)
  e2e_open_url "$input" "${4:-20}"
  # Each open is traced as "sending unload" (the last one is stopped) before its own load.
  at=$(e2e_wait_trace_match '^sent unload \(404\)$|^posting load \(400\)$' 20 "$n")
  # Up to two graphs given up after 10 s each, where Wine's parser waits for good.
  e2e_expect_load "$at" "$line" "loading '$input'" '^new state: stopped$' 45
  at=$(e2e_wait_trace_match '^new state: playing$' 20 "$e2e_settled")
  e2e_expect_load "$at" "$line" "reloading '$input'" '^new state: stopped$' 45
  kill -0 "$e2e_player_pid" 2>/dev/null || e2e_fail "the player died on '$input'"
  e2e_expect_window_name "$title"
}

# Opens an input that must play: no outcome line between its load and
# "new state: stopped", then "new state: playing", and the title is the
# input's last component. e2e_open_playing INPUT TITLE [TYPING DELAY]
e2e_open_playing() {
  local input=$1 title=$2 n at
  n=$(e2e_trace_lines)
  e2e_open_url "$input" "${3:-20}"
  at=$(e2e_wait_trace_match '^sent unload \(404\)$|^posting load \(400\)$' 20 "$n")
  e2e_expect_load "$at" "" "loading '$input'" '^new state: stopped$'
  e2e_wait_trace "new state: playing" 20 "$e2e_settled"
  e2e_expect_window_name "$title"
}

# The caption is drawn and fits between the title bar's fixed parts: centred,
# it may take the window's width less 46 pixels (a pixel of rounding either
# side), so a text too long for the bar shows shortened. No caption build has
# failed so far. Saves the screenshot under the given name.
e2e_expect_caption_fits() {
  local shot columns="" previous first last i
  e2e_show_title_bar
  # The bar fades in: wait until its letters show, the same in two pictures.
  for ((i = 0; i < 50; i++)); do
    previous=$columns
    shot=$(e2e_screenshot "$1")
    columns=$(e2e_caption_columns "$shot")
    [ -n "$columns" ] && [ "$columns" = "$previous" ] && break
    sleep 0.1
  done
  [ -n "$columns" ] || e2e_fail "no caption in the title bar ($shot)"
  read -r first last <<<"$columns"
  [ "$first" -ge 22 ] && [ "$last" -le $((e2e_w - 23)) ] ||
    e2e_fail "the caption spans columns $first to $last of $e2e_w ($shot)"
  ! grep -q '^void __cdecl player_controls::render(void) ' "$e2e_dir/trace.txt" ||
    e2e_fail "drawing the caption failed: $(grep '^void __cdecl player_controls::render(void) ' "$e2e_dir/trace.txt" | head -n 1)"
}

# PSNR in dB of a screenshot against a reference ("inf" when identical).
e2e_psnr() {
  compare -metric PSNR "$1" "$2" null: 2>&1 | awk '{ print $1 }' || true
}

# Waits for the window to be the given size and takes a screenshot of it, the controls faded out (the pointer rests
# in the middle, away from both bands).
e2e_shot_at() {
  local w=$1 h=$2 name=$3 i=0
  while :; do
    e2e_geometry
    [ "$e2e_w" = "$w" ] && [ "$e2e_h" = "$h" ] && break
    i=$((i + 1)); [ $i -lt 50 ] || e2e_fail "window is ${e2e_w}x${e2e_h}, not ${w}x${h} ($name)"
    sleep 0.1
  done
  e2e_move $((w / 2)) $((h / 2)); sleep 0.3; e2e_move $((w / 2 + 2)) $((h / 2 + 2))
  sleep 1.5
  e2e_screenshot "$name"
}
