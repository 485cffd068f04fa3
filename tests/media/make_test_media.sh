#!/usr/bin/env bash
# Makes the test media with ffmpeg: short clips with a known solid colour,
# an audio-only file and broken files. Usage: make_test_media.sh OUTDIR
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# 640 x 480 at 25 fps, 2 s: solid colour 0x2080ff with a 440 Hz tone.
ff -f lavfi -i "color=c=0x2080ff:s=640x480:r=25:d=2" -f lavfi -i "sine=f=440:d=2" \
   -c:v mjpeg -q:v 3 -pix_fmt yuvj420p -c:a pcm_s16le -shortest clip_640x480_25.avi
# 320 x 240 at 50 fps, 1 s, green, no audio.
ff -f lavfi -i "color=c=0x20c040:s=320x240:r=50:d=1" -c:v mjpeg -q:v 3 -pix_fmt yuvj420p clip_320x240_50.avi
# 320 x 240 at 100 fps, 1 s: faster than the render rate's bound.
ff -f lavfi -i "color=c=0xc04020:s=320x240:r=100:d=1" -c:v mjpeg -q:v 3 -pix_fmt yuvj420p clip_320x240_100.avi
# Short clips for playlist moves: 0.5 s each, three colours.
for c in a:0xff0000 b:0x00ff00 c:0x0000ff; do
  ff -f lavfi -i "color=c=${c#*:}:s=160x120:r=25:d=0.5" -c:v mjpeg -q:v 3 -pix_fmt yuvj420p "short_${c%%:*}.avi"
done
# 320 x 240 at 25 fps, 30 s, solid 0x2080ff with a tone: long enough to be driven by hand.
ff -f lavfi -i "color=c=0x2080ff:s=320x240:r=25:d=30" -f lavfi -i "sine=f=330:d=30" \
   -c:v mjpeg -q:v 8 -pix_fmt yuvj420p -c:a pcm_s16le -ar 22050 -shortest long_320x240_25.avi
# Playlist entries: 20 s each, so none ends by itself while a test moves through the list.
for c in a:0xff0000 b:0x00ff00 c:0x0000ff; do
  ff -f lavfi -i "color=c=${c#*:}:s=160x120:r=25:d=20" -c:v mjpeg -q:v 10 -pix_fmt yuvj420p "track_${c%%:*}.avi"
done
# A 16:9 picture letterboxed into 640 x 480: black bars of 60 rows above and below.
ff -f lavfi -i "color=c=0x20c040:s=640x360:r=25:d=20,pad=640:480:0:60:black" \
   -c:v mjpeg -q:v 3 -pix_fmt yuvj420p letterboxed_640x480.avi
# Widths at which the platform's decoder pads its rows (not a multiple of 8),
# and one at which it does not: red on the left half, blue on the right, 1 s. H.264 takes odd sizes only
# in 4:4:4; VP9 also in 4:2:0.
halves() { echo "color=c=0xd02020:s=$1:r=25:d=1,format=rgb24,drawbox=x=iw/2:y=0:w=iw/2:h=ih:color=0x2040d0:t=fill"; }
ff -f lavfi -i "$(halves 640x480)" -c:v libvpx-vp9 -b:v 1M -pix_fmt yuv420p halves_640x480.webm
ff -f lavfi -i "$(halves 854x480)" -c:v libvpx-vp9 -b:v 1M -pix_fmt yuv420p halves_854x480.webm
ff -f lavfi -i "$(halves 853x480)" -c:v libvpx-vp9 -b:v 1M -pix_fmt yuv420p halves_853x480.webm
ff -f lavfi -i "$(halves 641x361)" -c:v libx264 -pix_fmt yuv444p halves_641x361.mp4
ff -f lavfi -i "$(halves 644x480)" -c:v libx264 -pix_fmt yuv420p halves_644x480.mp4
# H.264 with AAC in MP4, 4 s, 320 x 240 at 25 fps, solid 0xe0a020 with a tone:
# a clip that plays paced shows its colour until its end.
ff -f lavfi -i "color=c=0xe0a020:s=320x240:r=25:d=4" -f lavfi -i "sine=f=550:d=4" \
   -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 96k -shortest -movflags +faststart clip_h264_aac.mp4
# Audio only.
ff -f lavfi -i "sine=f=440:d=1" -c:a pcm_s16le audio_only.wav
# Not media: random bytes with a media extension.
head -c 65536 /dev/urandom > not_media.avi
head -c 65536 /dev/urandom > not_media.mp4
# Truncated: the first 4 KiB of a real clip.
head -c 4096 clip_640x480_25.avi > truncated.avi
# Truncated MP4: the index (moov) is written last, so the first half has the
# header and part of the data but no index.
ff -f lavfi -i "color=c=0x2080ff:s=320x240:r=25:d=2" -c:v mpeg4 -q:v 5 whole.mp4
head -c $(( $(stat -c %s whole.mp4) / 2 )) whole.mp4 > truncated.mp4
rm whole.mp4
# Zero length.
: > empty.avi
# Damaged: an MPEG-4 part 2 and MP3 clip with one byte in a thousand past the
# start of its 'movi' list (frames and index) overwritten, at places and with
# values from a fixed seed. On Wine its parser runs into a caps change it
# cannot negotiate and leaves a stream waiting for good: the clip never plays
# to an end, and stopping the graph never returns.
ff -f lavfi -i "testsrc=s=320x240:r=25:d=10" -f lavfi -i "sine=f=440:d=10" -c:v mpeg4 -q:v 5 -threads 1 \
   -c:a libmp3lame -b:a 128k -ar 44100 -shortest -fflags +bitexact -flags:v +bitexact -flags:a +bitexact whole.avi
perl -e '
  my ($in, $out, $seed, $per_mille) = @ARGV;
  open(my $f, "<:raw", $in) or die "$in: $!"; local $/; my $d = <$f>; close $f;
  my $start = index($d, "movi"); die "$in has no movi list\n" if $start < 0; $start += 4;
  my $span = length($d) - $start;
  my $state = $seed;
  # A linear congruential generator of its own: the same bytes on every perl.
  sub next_random { $state = (1103515245 * $state + 12345) % 4294967296; return $state >> 8; }
  for (1 .. int($span * $per_mille / 1000)) {
    my $at = $start + next_random() % $span;
    substr($d, $at, 1) = chr(next_random() & 0xFF);
  }
  open(my $o, ">:raw", $out) or die "$out: $!"; print $o $d; close $o;
' whole.avi damaged_mpeg4_mp3.avi 5 1
rm whole.avi
