#!/bin/sh
# Makes sure the Debian packages a make target needs are there:
#   deps.sh PURPOSE PACKAGE...
# As root it installs the missing ones with apt-get and says which; as
# anyone else it prints the apt-get line to run and fails, since
# installing packages needs root: through sudo where there is one,
# otherwise through su as root. Off Debian (no dpkg-query) it names the
# packages and goes on: the build itself says what is missing.
set -eu
purpose=$1
shift

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "Not a Debian system: $purpose needs $* (or your system's equivalents)."
  exit 0
fi

missing=
for package in "$@"; do
  dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed' ||
    missing="$missing $package"
done
missing=${missing# }
[ -n "$missing" ] || exit 0

if [ "$(id -u)" = 0 ]; then
  echo "Installing what $purpose needs: $missing"
  apt-get update -qq
  # shellcheck disable=SC2086 # one word per package
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing </dev/null
elif command -v sudo >/dev/null 2>&1; then
  echo "Packages for $purpose are not installed. Install them, then run make again:" >&2
  echo "  sudo apt-get install $missing" >&2
  exit 1
else
  echo "Packages for $purpose are not installed. Install them as root (su asks for" >&2
  echo "root's password), then run make again:" >&2
  echo "  su -c 'apt-get install $missing'" >&2
  exit 1
fi
