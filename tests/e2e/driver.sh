# The end-to-end driver: starts the real tolvik.exe under Wine on an Xvfb
# display and in a Wine prefix of its own (a copy of the run's prefix), reads
# its debugger output with the debug output reader, gives it real keyboard and
# mouse input with xdotool and takes screenshots with ImageMagick. Source it
# from a scenario; e2e_begin starts everything, and every process it started
# is ended by pid when the scenario exits.
#
# Needs: TOLVIK_BUILD (the build directory), WINEPREFIX (a prepared prefix to
# copy), ALSA_CONFIG_PATH as set by the test command.

set -euo pipefail

e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -n "${e2e_dir:-}" ] && [ -f "$e2e_dir/trace.txt" ]; then
    echo "--- last trace lines ---" >&2
    tail -n 40 "$e2e_dir/trace.txt" >&2
  fi
  exit 1
}

e2e_log() { echo "[$(date +%T.%N | cut -c1-12)] $*"; }

# Windows path of a Unix path.
e2e_winpath() { echo "Z:$(echo "$1" | sed 's|/|\\|g')"; }

e2e_begin() {
  local name=$1
  e2e_dir="$TOLVIK_BUILD/e2e/$name"
  rm -rf "$e2e_dir"
  mkdir -p "$e2e_dir"
  e2e_pids=()
  trap e2e_end EXIT

  # A display of our own.
  local number_file="$e2e_dir/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number_file" >"$e2e_dir/xvfb.log" 2>&1 &
  e2e_pids+=($!)
  local i=0
  while [ ! -s "$number_file" ]; do
    i=$((i + 1)); [ $i -lt 200 ] || e2e_fail "Xvfb did not start"; sleep 0.05
  done
  export DISPLAY=":$(head -n 1 "$number_file")"

  # A Wine prefix of our own, with its own wineserver.
  cp -a "$WINEPREFIX" "$e2e_dir/prefix"
  export WINEPREFIX="$e2e_dir/prefix"
  export WINEDEBUG=-all
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1

  # The reader listens before the player starts.
  wine "$TOLVIK_BUILD/tools/debug_output_reader.exe" --output "$(e2e_winpath "$e2e_dir/trace.txt")" \
    </dev/null >"$e2e_dir/reader.log" 2>&1 &
  e2e_pids+=($!)
  e2e_reader_pid=$!
  i=0
  while [ ! -e "$e2e_dir/trace.txt" ]; do
    i=$((i + 1)); [ $i -lt 400 ] || e2e_fail "the debug output reader did not start"; sleep 0.05
  done
}

e2e_end() {
  local code=$?
  set +e
  if [ -n "${e2e_player_pid:-}" ]; then kill "$e2e_player_pid" 2>/dev/null; fi
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null; fi
  local p
  for p in "${e2e_pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${e2e_pids[@]}"; do wait "$p" 2>/dev/null; done
  # The prefix copy is most of a scenario's 700 MB; the trace, logs and
  # screenshots stay for a look afterwards.
  if [ -n "${e2e_dir:-}" ] && [ -d "$e2e_dir/prefix" ]; then rm -rf "$e2e_dir/prefix"; fi
  exit $code
}

# Starts the player; waits for its window.
e2e_start_player() {
  WINEDEBUG=${TOLVIK_E2E_WINEDEBUG:--all} wine "$TOLVIK_BUILD/tolvik.exe" </dev/null >"$e2e_dir/player.log" 2>&1 &
  e2e_player_pid=$!
  e2e_pids+=($e2e_player_pid)
  e2e_window=$(e2e_wait_window '<(@) tolvik (@)>')
  e2e_focus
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

e2e_focus() { xdotool windowfocus --sync "${1:-$e2e_window}" 2>/dev/null || true; }

e2e_key() { e2e_focus; xdotool key --delay 50 "$@"; }
e2e_type() { xdotool type --delay 20 "$1"; }

# Window geometry: sets e2e_x, e2e_y, e2e_w, e2e_h.
e2e_geometry() {
  eval "$(xdotool getwindowgeometry --shell "${1:-$e2e_window}")"
  e2e_x=$X e2e_y=$Y e2e_w=$WIDTH e2e_h=$HEIGHT
}

# Pointer moves and clicks at window coordinates.
e2e_move() { e2e_geometry; xdotool mousemove --sync $((e2e_x + $1)) $((e2e_y + $2)); }
e2e_click() { e2e_move "$1" "$2"; xdotool click "${3:-1}"; }
e2e_double_click() { e2e_move "$1" "$2"; xdotool click --repeat 2 --delay 80 1; }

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

# Screenshot of the window into a PNG; prints its path.
e2e_screenshot() {
  local out="$e2e_dir/$1.png"
  import -window "${2:-$e2e_window}" "$out"
  echo "$out"
}

# "r g b" (0..255) of a pixel of a PNG.
e2e_pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}

# Whether a pixel is within the tolerance of a colour: e2e_pixel_near file x y r g b [tol]
e2e_pixel_near() {
  local rgb; rgb=$(e2e_pixel "$1" "$2" "$3")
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

# Closes the player with Alt+F4 and expects exit code 0.
e2e_close() {
  e2e_key alt+F4
  e2e_wait_exit
  [ "$e2e_exit_code" = 0 ] || e2e_fail "exit code $e2e_exit_code"
}

# Opens a medium through Ctrl+U and the Open URL dialogue, as a person would.
e2e_open_url() {
  e2e_key ctrl+u
  local dialog; dialog=$(e2e_wait_window "Dialog")
  e2e_focus "$dialog"
  # The edit field takes the keyboard once the dialogue has settled.
  sleep 0.4
  e2e_type "$1"
  sleep 0.2
  xdotool key Return
}
