# Shared by scripts/run, scripts/test, the end-to-end driver and the bench:
# package set-up, the build, and a private Xvfb display with its own Wine
# prefix and wineserver. Source it; it defines functions and sets no options
# of the caller.
#
# The build directory is $TOLVIK_BUILD_DIR when set (ctest sets it for the
# end-to-end scenarios), else build/ of the tree; scripts name it
# $tolvik_build, and export TOLVIK_BUILD_DIR to the scripts they start.

tolvik_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tolvik_build=${TOLVIK_BUILD_DIR:-$tolvik_root/build}

# wine64-preloader: without it Wine's loader now and then cannot map the
# page it needs at 0x7ffe0000 (the process heap was put there) and a Windows
# program ends with status 1 before it runs (see docs/wine.md).
tolvik_packages="cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 wine64-preloader xvfb xauth libgl1-mesa-dri x11-utils xdotool imagemagick ffmpeg
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav libboost-dev googletest procps
  wixl zip unzip libxml2-utils"

tolvik_setup() {
  local missing="" p
  for p in $tolvik_packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "installing:$missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -q
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
}

tolvik_configure_and_build() {
  if [ ! -f "$tolvik_build/CMakeCache.txt" ]; then
    cmake -S "$tolvik_root" -B "$tolvik_build" \
      -DCMAKE_TOOLCHAIN_FILE="$tolvik_root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=${TOLVIK_BUILD_TYPE:-RelWithDebInfo} >/dev/null
  fi
  cmake --build "$tolvik_build" -j "$(nproc)" "$@"
}

# A display of our own; Xvfb picks a free number and reports it. Its number
# and log go into the directory given (the build directory by default).
tolvik_start_xvfb() {
  local dir=${1:-$tolvik_build}
  mkdir -p "$dir"
  local number_file="$dir/xvfb.display"
  rm -f "$number_file"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number_file" >"$dir/xvfb.log" 2>&1 &
  tolvik_xvfb_pid=$!
  local i=0
  while [ ! -s "$number_file" ]; do
    i=$((i + 1))
    if [ $i -gt 200 ] || ! kill -0 "$tolvik_xvfb_pid" 2>/dev/null; then
      echo "Xvfb did not start" >&2; return 1
    fi
    sleep 0.05
  done
  export DISPLAY=":$(head -n 1 "$number_file")"
}

# Wine's settings for this run: its own prefix, the null ALSA device so that
# DirectSound has an endpoint, and no window manager expected.
tolvik_wine_env() {
  export WINEPREFIX=${1:-$tolvik_build/wineprefix}
  export WINEARCH=win64
  : "${WINEDEBUG:=-all}"
  export WINEDEBUG
  local alsa="$tolvik_build/alsa-null.conf"
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$alsa"
  export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$alsa"
}

tolvik_create_prefix() {
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 </dev/null
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
  # Wine's Direct3D command-stream thread spins; this is a setting of the prefix.
  wine reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
  # Except for the long leak run: without it every thread that draws keeps a
  # GL context of its own for good, and after about a thousand of them no
  # context can be made (docs/wine.md).
  wine reg add 'HKCU\Software\Wine\AppDefaults\player_slow_tests.exe\Direct3D' /v csmt /t REG_DWORD /d 1 /f >/dev/null 2>&1 </dev/null
  # A crash ends the process at once instead of waiting in Wine's debugger.
  wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 </dev/null
  wineserver -w
}

# A run's own copy of the prepared prefix (WINEPREFIX), used from now on.
tolvik_copy_prefix() {
  cp -a "$WINEPREFIX" "$1"
  export WINEPREFIX=$1
}

# Keep one wineserver with its services for the run, started outside any pipe.
tolvik_start_wineserver() {
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

tolvik_stop_env() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "${tolvik_xvfb_pid:-}" ]; then
    kill "$tolvik_xvfb_pid" 2>/dev/null || true
    wait "$tolvik_xvfb_pid" 2>/dev/null || true
    tolvik_xvfb_pid=""
  fi
}
