#!/bin/bash
# What make run, make install and make test ask of the system, with
# stand-ins on PATH for dpkg-query (which packages are installed), id
# (root or not), apt-get and cmake (which record how they were called):
# run and install want only a compiler, CMake and make, and configure the
# release build without tests; without root, a missing package stops them
# with the exact apt-get line, through sudo where there is one and
# through su where there is none, and nothing installed or built; as root
# they install just those packages and say so:
#   setup_packages.sh SOURCE_DIR
. "$(dirname "$0")/../support/checks.sh"
source_dir=$1
require make

run_packages="cmake make g++"
mkdir "$work/bin" "$work/home"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
# Installed: every package, or none when PACKAGES_MISSING is set.
[ -n "${PACKAGES_MISSING-}" ] && exit 1
echo 'install ok installed'
STUB
cat >"$work/bin/id" <<'STUB'
#!/bin/sh
echo "$USER_ID"
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$CALLS"
STUB
cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
# The build stops here: the packages are what is tested.
echo "cmake $*" >>"$CALLS"
exit 1
STUB
chmod +x "$work/bin"/*

# The system's tools that make and the targets call before the build, on
# a PATH of their own, so that whether sudo is there is the test's choice:
# a stand-in for sudo, or none.
mkdir "$work/tools" "$work/sudo"
for tool in make grep; do
  ln -s "$(command -v "$tool")" "$work/tools/$tool"
done
cp "$work/bin/apt-get" "$work/sudo/sudo"

# make_as USER_ID MISSING TARGET [VARIABLE...]: runs the target with the
# stand-ins, its output in $work/out and the calls in $work/calls; the
# status in $status. With SUDO=no there is no sudo on the PATH.
make_as() {
  local user_id=$1 missing=$2 target=$3 path=$work/bin:$work/tools:$work/sudo
  shift 3
  [ "${SUDO-yes}" = no ] && path=$work/bin:$work/tools
  : >"$work/calls"
  status=0
  env PATH="$path" USER_ID="$user_id" PACKAGES_MISSING="$missing" CALLS="$work/calls" \
    HOME="$work/home" make --no-print-directory -C "$source_dir" "$target" "$@" >"$work/out" 2>&1 ||
    status=$?
}

# Without root, every target stops at the missing packages, with the line
# that installs them as root: through sudo, or through su without it.
for sudo in yes no; do
  for target in run install test; do
    SUDO=$sudo make_as 1000 yes "$target" PREFIX="$work/home/.local"
    what="[$target without root, sudo: $sudo]"
    [ "$status" -ne 0 ] || fail "$what succeeded with packages missing"
    [ -s "$work/calls" ] && fail "$what went on to: $(cat "$work/calls")"
    if [ "$sudo" = yes ]; then
      line=$(grep '^  sudo apt-get install ' "$work/out")
      packages=${line#  sudo apt-get install }
    else
      grep -q sudo "$work/out" && fail "$what names sudo, which is not there: $(cat "$work/out")"
      grep -q 'as root' "$work/out" || fail "$what does not say to install as root: $(cat "$work/out")"
      line=$(grep "^  su -c 'apt-get install .*'\$" "$work/out")
      packages=${line#  su -c \'apt-get install }
      packages=${packages%\'}
    fi
    [ -n "$line" ] || fail "$what prints no apt-get line: $(cat "$work/out")"
    case $target in
      test)
        for package in $run_packages libgtest-dev mingw-w64 wine lintian sway wl-clipboard; do
          case " $packages " in *" $package "*) ;; *) fail "$what the line lacks $package: $line" ;; esac
        done ;;
      *)
        [ "$packages" = "$run_packages" ] || fail "$what asks for more than $run_packages: $line" ;;
    esac
    grep -qi 'no root' "$work/out" && fail "$what promises that no root is needed: $(cat "$work/out")"
  done
done

# As root, run and install install just those packages, say so, and
# configure the release build, which has no tests.
for target in run install; do
  make_as 0 yes "$target"
  what="[$target as root]"
  grep -qxF "apt-get install -y -qq $run_packages" "$work/calls" ||
    fail "$what does not install exactly $run_packages: $(cat "$work/calls")"
  grep -qF "Installing what building tavrel needs: $run_packages" "$work/out" ||
    fail "$what does not say what it installs: $(cat "$work/out")"
  grep -qxF "cmake --preset release" "$work/calls" ||
    fail "$what does not configure the release build: $(cat "$work/calls")"
done

# With everything there, nothing is installed and the build goes on, also
# without root.
make_as 1000 "" run
grep -q apt-get "$work/calls" && fail "[run, all installed] calls apt-get: $(cat "$work/calls")"
grep -qxF "cmake --preset release" "$work/calls" ||
  fail "[run, all installed] does not go on to the build: $(cat "$work/out")"

finish
