# The keys that seek, set the volume and go full screen, the wheel, the
# media keys, PageDown: driven through real X input, each answer read back
# from the graph in the trace line the player writes after it asked.
. "$(dirname "$0")/driver.sh"
e2e_begin keys
scratch=$(e2e_scratch)

# 20 s at 320 x 240: red for the first 10 s, green after, with a tone; and a
# copy of it as a second entry.
ffmpeg -nostdin -hide_banner -loglevel error -y \
  -f lavfi -i "color=c=0xff0000:s=320x240:r=25:d=10" -f lavfi -i "color=c=0x00ff00:s=320x240:r=25:d=10" \
  -f lavfi -i "sine=f=440:d=20" -filter_complex "[0:v][1:v]concat=n=2:v=1:a=0[v]" -map "[v]" -map 2:a \
  -c:v mjpeg -q:v 5 -pix_fmt yuvj420p -c:a pcm_s16le -ar 22050 "$scratch/halves.avi"
cp "$scratch/halves.avi" "$scratch/halves_two.avi"
red="160 120 255 0 0 60"
green="160 120 0 255 0 60"

# Presses the keys and waits, half a second at most, for a seek to the
# target (ms; "a-b" is a range) with the graph there. Quick presses each move
# from the last target, so the seeks before the last one are steps on the
# way there. seek_to KEYS TARGET WHAT
seek_to() {
  local keys=$1 want=$2 what=$3 n t lo hi text="" took line
  if [[ $want == *-* ]]; then lo=${want%-*} hi=${want#*-}; else lo=$want hi=$want; fi
  n=$(e2e_trace_lines)
  t=$(date +%s%N)
  e2e_key $keys
  while :; do
    line=$(tail -n +$((n + 1)) "$e2e_dir/trace.txt" | grep -nE '^seek to [0-9]+ ms: at -?[0-9]+ ms$' | head -n 1 | cut -d: -f1 || true)
    took=$(( ($(date +%s%N) - t) / 1000000 ))
    if [ -z "$line" ]; then
      [ "$took" -le 3000 ] || e2e_fail "$what: no seek to $want ms (the last: ${text:-none})"
      sleep 0.02
      continue
    fi
    line=$((n + line))
    text=$(sed -n "${line}p" "$e2e_dir/trace.txt")
    read -r seek_target seek_at <<<"$(echo "$text" | sed -E 's/^seek to ([0-9]+) ms: at (-?[0-9]+) ms$/\1 \2/')"
    [ "$seek_target" -ge "$lo" ] && [ "$seek_target" -le "$hi" ] && break
    n=$line
  done
  e2e_log "$what: $text (${took} ms after the first key)"
  [ "$took" -le 500 ] || e2e_fail "$what: the seek came $took ms after the key"
  local d=$(( seek_at - seek_target ))
  [ "${d#-}" -le 100 ] || e2e_fail "$what: the graph is at $seek_at ms after a seek to $seek_target ms"
}
# The volume line after a key: "volume SET: the graph has GOT".
volume_to() {
  local action=$1 want=$2 what=$3 n line text
  n=$(e2e_trace_lines)
  eval "$action"
  line=$(e2e_wait_trace_match '^volume -?[0-9]+: the graph has -?[0-9]+$' 5 "$n")
  text=$(sed -n "${line}p" "$e2e_dir/trace.txt")
  e2e_log "$what: $text"
  [ "$text" = "volume $want: the graph has $want" ] || e2e_fail "$what: '$text', not the graph at $want"
}

e2e_start_player "$(e2e_winpath "$scratch/halves.avi")" "$(e2e_winpath "$scratch/halves_two.avi")"
e2e_wait_trace "new state: playing" 20
e2e_wait_picture playing_red "the clip does not show" 10 "$red" >/dev/null

# Paused: the picture follows the seeks.
n=$(e2e_trace_lines)
e2e_key space
e2e_wait_trace "new state: paused" 10 "$n"
seek_to Home 0 "Home while paused"
# Quick presses move from the last target: 5, 10, 15 s. Under Wine the
# paused graph runs for a moment after a seek to bring the target's picture
# (docs/wine.md), so a press after a pause moves from a little past it.
seek_to "Right Right Right" 15000-15200 "Right three times while paused"
e2e_wait_picture paused_green "paused at 15 s shows the second half" 5 "$green" >/dev/null
sleep 0.5
seek_to Left 10000-10200 "Left while paused"
seek_to Left 5000-5200 "Left again while paused"
e2e_wait_picture paused_red "paused at 5 s shows the first half" 5 "$red" >/dev/null

# Playing: from where the graph is.
n=$(e2e_trace_lines)
e2e_key space
e2e_wait_trace "new state: playing" 10 "$n"
sleep 1
seek_to Right 10800-12500 "Right while playing (from about 6 s)"
e2e_wait_picture playing_green "playing at 11 s shows the second half" 5 "$green" >/dev/null
sleep 0.5
seek_to ctrl+Left 0 "Ctrl+Left while playing (clamped at the start)"
e2e_wait_picture playing_red_again "playing from the start shows the first half" 5 "$red" >/dev/null
sleep 0.5
seek_to Home 0 "Home while playing"

# Volume: steps of 5 % of the linear level, mute, the wheel.
volume_to "e2e_key Up" 0 "Up at full volume"
volume_to "e2e_key Down" -44 "Down"
volume_to "e2e_key Down" -91 "Down again"
volume_to "e2e_key m" -10000 "M mutes"
volume_to "e2e_key m" -91 "M unmutes"
e2e_move 160 100
volume_to "xdotool click 4" -44 "wheel up a notch"
volume_to "xdotool click 5" -91 "wheel down a notch"

# Full screen: Escape in a window does nothing; Enter and F toggle, Escape leaves.
expect_size() {
  local w=$1 h=$2 i=0
  while :; do
    e2e_geometry
    [ "$e2e_w" = "$w" ] && [ "$e2e_h" = "$h" ] && return 0
    i=$((i + 1)); [ $i -lt 50 ] || e2e_fail "window is ${e2e_w}x${e2e_h}, not ${w}x${h} ($3)"
    sleep 0.1
  done
}
e2e_geometry
w=$e2e_w h=$e2e_h
n=$(e2e_trace_lines)
e2e_key Escape
sleep 0.5
expect_size "$w" "$h" "Escape in a window"
[ "$(e2e_trace_between $((n + 1)) '$' | grep -c '^new state: ')" = 0 ] || e2e_fail "Escape changed the state"
e2e_key Return
expect_size 1920 1080 "Enter"
sleep 0.3
e2e_key Escape
expect_size "$w" "$h" "Escape leaves full screen"
sleep 0.3
e2e_key f
expect_size 1920 1080 "F"
sleep 0.3
e2e_key f
expect_size "$w" "$h" "F again"

# A media key pauses.
n=$(e2e_trace_lines)
e2e_key XF86AudioPlay
e2e_wait_trace "new state: paused" 5 "$n"
n=$(e2e_trace_lines)
e2e_key XF86AudioPlay
e2e_wait_trace "new state: playing" 5 "$n"

# PageDown plays the next entry, at the level chosen for the first.
n=$(e2e_trace_lines)
e2e_key Next
e2e_wait_trace "new state: playing" 20 "$n"
e2e_expect_window_name "halves_two.avi"
volume_to "e2e_key Up" -44 "Up on the next entry: the level went on"

# Held down while playing: the seeks stay at the start without piling up,
# and the next key is answered at once.
n=$(e2e_trace_lines)
xdotool keydown Left
sleep 1.5
xdotool keyup Left
sleep 0.2
held=$(e2e_trace_between $((n + 1)) '$' | grep -c '^seek to 0 ms: at 0 ms$' || true)
e2e_log "Left held for 1.5 s while playing: $held seeks to the start"
[ "$held" -ge 5 ] && [ "$held" -le 45 ] || e2e_fail "Left held for 1.5 s seeks to the start $held times"
seek_to Right 5000-5600 "Right after the held key, playing"

# Past the end is the end: Normal mode, the last entry, so the player stops.
n=$(e2e_trace_lines)
seek_to ctrl+Right 20000 "Ctrl+Right past the end"
e2e_wait_trace "new state: stopped" 10 "$n"
# Stopped: the keys still seek.
seek_to Home 0 "Home while stopped"
seek_to Right 5000 "Right while stopped"

# Held down: the presses do not pile up, and the next key is answered at once.
n=$(e2e_trace_lines)
xdotool keydown Right
sleep 2
xdotool keyup Right
sleep 0.2
held=$(e2e_trace_between $((n + 1)) '$' | grep -c '^seek to ' || true)
e2e_log "Right held for 2 s: $held seeks"
[ "$held" -ge 10 ] || e2e_fail "Right held for 2 s seeks $held times: the key did not repeat"
[ "$held" -le 60 ] || e2e_fail "Right held for 2 s seeks $held times, more than once a frame"
seek_to Home 0 "Home after the held key"

# Nothing loaded: one line a press, held or not.
n=$(e2e_trace_lines)
e2e_key ctrl+w
e2e_wait_trace "new state: unloaded" 10 "$n"
n=$(e2e_trace_lines)
xdotool keydown Right
sleep 5
xdotool keyup Right
e2e_key Left
sleep 0.5
said=$(e2e_trace_between $((n + 1)) '$' | grep -c '^Cannot seek$' || true)
[ "$said" = 2 ] || e2e_fail "Right held and Left with nothing loaded said 'Cannot seek' $said times, not twice"
[ "$(e2e_trace_between $((n + 1)) '$' | grep -c '^seek to ' || true)" = 0 ] || e2e_fail "a seek with nothing loaded"
# A medium that failed to load (an empty file): one line a press.
e2e_open_failing "$(e2e_winpath "$TOLVIK_TEST_MEDIA/empty.avi")" \
  "Failure: No combination of filters could be found to render the stream." empty.avi
n=$(e2e_trace_lines)
e2e_key Right
sleep 0.5
said=$(e2e_trace_between $((n + 1)) '$' | grep -c '^Cannot seek$' || true)
[ "$said" = 1 ] || e2e_fail "Right on a medium that failed to load said 'Cannot seek' $said times"
e2e_close
e2e_log "keys: ok"
