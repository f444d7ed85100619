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
