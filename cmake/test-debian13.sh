#!/bin/bash
# Runs the whole make test in a fresh, minimal Debian 13 (trixie) root, as
# a new user of that release would: a clone of the checkout's committed
# HEAD, built and tested as root inside the root.
#   test-debian13.sh CHECKOUT
# The root is made anew on every run and deleted afterwards, so every
# package the tests need has to come through make test's own install step.
# Besides the minimal system the root holds only what a user brings before
# typing make: git and make, and this machine's .NET SDK (bound read-only)
# with the few system libraries it needs.
# Whatever way the run ends (success, failure, Ctrl-C, TERM), every process
# left inside the root is killed and every mount is undone before the root
# is deleted; a root that is still mounted is left in place, never deleted.
set -euo pipefail

checkout=$(cd "$1" && git rev-parse --show-toplevel)
commit=$(git -C "$checkout" rev-parse HEAD)
dotnet_home=/usr/share/dotnet

if [ "$(id -u)" != 0 ]; then
  echo "test-debian13 makes a root file system and mounts into it: run it as root." >&2
  exit 1
fi
[ -x "$dotnet_home/dotnet" ] || {
  echo "test-debian13 needs this machine's .NET SDK in $dotnet_home (for PowerShell)." >&2
  exit 1
}

# The physical path, which is what the processes inside show as their root.
work=$(cd "$(mktemp -d "${TMPDIR:-/var/tmp}/tavrel-debian13.XXXXXX")" && pwd -P)
chmod 755 "$work" # apt's download user reaches into the root
root=$work/root
mounted=()
runner=

# Kills every process whose root directory is the Debian 13 root, until
# none is left (a process may start another while it is being stopped).
kill_processes_in_root() {
  local signal pid pids
  for signal in TERM TERM KILL KILL KILL; do
    pids=
    for pid in /proc/[0-9]*; do
      [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && pids="$pids ${pid#/proc/}"
    done
    [ -n "$pids" ] || return 0
    [ "$signal" = KILL ] ||
      echo "test-debian13: stopping what still runs in the root (SIG$signal):$pids" >&2
    # shellcheck disable=SC2086 # one word per process
    kill -s "$signal" $pids 2>/dev/null || true
    sleep 2
  done
  echo "test-debian13: processes still running in $root:$pids" >&2
  return 1
}

still_mounted() {
  grep -qF " $root" /proc/self/mounts
}

cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  set +e
  if [ -n "$runner" ]; then
    kill -s TERM "$runner" 2>/dev/null
    wait "$runner"
  fi
  kill_processes_in_root
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}"
  done
  if still_mounted; then
    echo "test-debian13: something is still mounted under $root; left in place:" >&2
    grep -F " $root" /proc/self/mounts >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Runs a command in the background and waits for it, so that a signal to
# this script is handled at once rather than when the command ends.
run() {
  "$@" </dev/null &
  runner=$!
  local status=0
  wait "$runner" || status=$?
  runner=
  return "$status"
}

mount_in_root() { # TARGET MOUNT-ARGUMENTS...
  local target=$root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}

echo "test-debian13: a minimal Debian 13 root in $root"
run mmdebstrap --variant=minbase --include=git,make,ca-certificates,libicu76 trixie "$root" \
  "deb http://deb.debian.org/debian trixie main" \
  "deb http://deb.debian.org/debian trixie-updates main" \
  "deb http://deb.debian.org/debian-security trixie-security main"

# The network as this machine sees it: its name servers, and the local
# certificate authorities it trusts (a TLS-inspecting proxy's, say), which
# NuGet's HTTPS needs.
cp /etc/resolv.conf "$root/etc/resolv.conf"
if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  chroot "$root" update-ca-certificates >/dev/null
fi
# The root is a mount point of its own, so that its processes see "/" in
# their mount table: PowerShell finds its modules through the mount that
# holds them, and without one at "/" it cuts their paths wrong.
mount_in_root / --bind "$root"
mount --make-private "$root"
mount_in_root /proc -t proc proc
mount_in_root /sys -t sysfs sysfs
mount_in_root /dev --bind /dev
mount --make-private "$root/dev"
mount_in_root /dev/pts --bind /dev/pts
mount --make-private "$root/dev/pts"
mount_in_root /dev/shm -t tmpfs tmpfs
mount_in_root /run -t tmpfs tmpfs
mount_in_root "$dotnet_home" --bind "$dotnet_home"
mount --make-private "$root$dotnet_home"
mount -o remount,bind,ro "$root$dotnet_home"
ln -s "$dotnet_home/dotnet" "$root/usr/bin/dotnet"

git clone --quiet --no-checkout "$checkout" "$root/root/tavrel"
git -C "$root/root/tavrel" checkout --quiet --detach "$commit"
echo "test-debian13: make test on commit $commit"

# A clean environment, as a login would give, plus the .NET settings this
# machine runs with (telemetry, first-run text, certificate revocation
# checks that need no network beyond NuGet).
environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  LANG=C.UTF-8 TERM="${TERM:-dumb}")
while IFS= read -r setting; do
  environment+=("$setting")
done < <(env | grep -E '^(DOTNET|NUGET)_[A-Z_]*=' || true)

SECONDS=0
status=0
run env -i "${environment[@]}" chroot "$root" /bin/sh -c 'cd /root/tavrel && make test' ||
  status=$?
echo "test-debian13: make test in Debian 13 exited with $status after $((SECONDS / 60)) min $((SECONDS % 60)) s"
exit "$status"
