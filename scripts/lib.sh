# SPDX-License-Identifier: MIT
# Routines the scripts share. Sourced, not run: . "$(dirname "$0")/lib.sh"

# install_missing PACKAGE...: installs those of the Debian packages that are
# not installed yet, with apt-get, as root or through sudo. Other builds on
# the machine may be installing at the same time, so apt-get waits up to ten
# minutes for the package database's lock.
install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing: ${missing[*]}"
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  local apt=(apt-get -o DPkg::Lock::Timeout=600)
  "${sudo_cmd[@]}" "${apt[@]}" update -qq
  "${sudo_cmd[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

# A wine session: one virtual X display and one persistent wineserver for a
# whole test run, so that each wine program starts in a fraction of a second
# instead of starting wine's server and services anew. Set WINEPREFIX (and
# WINEDEBUG, WINEDLLOVERRIDES, WINEARCH as wanted) first.
#
# wine_prefix_new: makes WINEPREFIX afresh: no Mono or Gecko (nothing is
# downloaded), and windows wine does not leave to a window manager, so a
# display without one does not make it wait.
wine_prefix_new() {
  rm -rf "$WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  wineserver -w
}

# wine_session_start: starts Xvfb on a free display with two screens, :N.0
# of 1280x1024 pixels for the tests and :N.1 of 1600x1200 for screenshots,
# sets DISPLAY to :N.0 and starts the wineserver (wine_server_start). The
# session is named by KELVARA_WINE_SESSION (exported, a folder), so that the
# scripts this one starts use it rather than start their own; whoever starts
# it stops it, with wine_session_stop, also when a test fails.
wine_session_start() {
  local session
  session=$(mktemp -d)
  # Xvfb writes the display's number to descriptor 3 once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -screen 1 1600x1200x24 -nolisten tcp \
    3>"$session/display" </dev/null >"$session/xvfb.log" 2>&1 &
  echo $! >"$session/xvfb.pid"
  export KELVARA_WINE_SESSION=$session
  local tries=0
  until [ -s "$session/display" ]; do
    if ! kill -0 "$(cat "$session/xvfb.pid")" 2>/dev/null || [ $((tries += 1)) -gt 300 ]; then
      echo "wine session: Xvfb did not start: $(cat "$session/xvfb.log")" >&2
      return 1
    fi
    sleep 0.1
  done
  export KELVARA_DISPLAY=:$(tr -d '\n' <"$session/display")
  export DISPLAY=$KELVARA_DISPLAY.0
  wine_server_start
}

# wine_server_start: the wineserver of WINEPREFIX, kept running (-p) until
# wine_server_stop, and wine's own services and desktop (on DISPLAY). Those
# are started here with their output on /dev/null: started by a test, they
# would keep its output open and the test would never seem to end.
wine_server_start() {
  wine_server_stop
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

# wine_server_stop: ends every program of WINEPREFIX and its wineserver (wine
# reads the display's scaling, for one, only when it starts).
wine_server_stop() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

# wine_wait: waits until no program of WINEPREFIX runs but wine's own (those
# in C:\windows\), for the wineserver -w of a server that stays: an
# uninstaller, for one, runs on from a copy of itself after it has returned.
# Ten minutes at most.
wine_wait() {
  local tries=0 pid running program
  while :; do
    running=""
    for pid in $(pgrep -f '\.exe' || true); do
      tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -q -x -F "WINEPREFIX=$WINEPREFIX" || continue
      program=$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | head -n 1)
      case "${program,,}" in
        "" | 'c:\windows\'*) ;;
        *) running=$program ;;
      esac
    done
    [ -n "$running" ] || return 0
    if [ $((tries += 1)) -gt 3000 ]; then
      echo "wine: $running still runs after ten minutes" >&2
      return 1
    fi
    sleep 0.2
  done
}

# wine_session_stop: ends the session wine_session_start started: its wine
# programs, the wineserver and Xvfb. Does nothing when there is none.
wine_session_stop() {
  local session=${KELVARA_WINE_SESSION:-}
  [ -n "$session" ] && [ -d "$session" ] || return 0
  wine_server_stop
  local pid
  pid=$(cat "$session/xvfb.pid" 2>/dev/null || true)
  if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
    local tries=0
    while kill -0 "$pid" 2>/dev/null && [ $((tries += 1)) -le 100 ]; do sleep 0.1; done
  fi
  rm -rf "$session"
  unset KELVARA_WINE_SESSION KELVARA_DISPLAY
}
