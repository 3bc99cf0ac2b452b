#!/bin/bash
# The Debian package of the release build, as make package builds it
# (the release build itself has no tests):
# lintian finds nothing to say, not even information; its files are where
# they belong, the program stripped, the changelog of this version; and,
# unpacked into a temporary folder (the machine's own /usr is left alone),
# the tavrel and shell functions in it walk three siblings and fish finds
# its function with nothing added:
#   deb_package.sh SOURCE_DIR
. "$(dirname "$0")/../support/checks.sh"
source_dir=$1
here=$(cd "$(dirname "$0")" && pwd -P)
require make dpkg-deb dpkg dpkg-parsechangelog lintian readelf fish

if ! make -s -C "$source_dir" release >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "FAIL: the release build failed" >&2
  exit 1
fi
# The release build configures no tests and so needs no GoogleTest.
release=$source_dir/build/release
ctest --test-dir "$release" -N 2>&1 | grep -qx 'Total Tests: 0' ||
  fail "the release build configures tests: $(ctest --test-dir "$release" -N 2>&1 | tail -n 3)"
grep -q '^GTest_DIR' "$release/CMakeCache.txt" && fail "the release build looks for GoogleTest"
build_package cpack "$release" DEB deb
deb=$package

# Errors, warnings, information and pedantic notes alike.
lintian --display-info --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' >"$work/lintian"
[ -s "$work/lintian" ] && fail "lintian: $(cat "$work/lintian")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tavrel ] || fail "package name $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
# The program links the C library in: the package depends on no library
# and names the sources of what it carries, the C library and the C++
# run-time with GCC's support library, each at a version.
[ -z "$(field Depends)" ] || fail "the package depends on libraries: [$(field Depends)]"
built_using=$(field Built-Using)
for source in 'glibc' 'gcc-[0-9]+'; do
  grep -Eq "(^|, )$source \(= [^)]+\)(,|$)" <<<"$built_using" ||
    fail "Built-Using does not name $source at a version: [$built_using]"
done

# Every file where it belongs, owned by root, the program executable and
# the rest not; nothing else.
dpkg-deb --contents "$deb" >"$work/contents"
awk '$1 !~ /^d/ { print $1, $6 }' "$work/contents" | LC_ALL=C sort >"$work/files"
LC_ALL=C sort >"$work/wanted" <<'LIST'
-rwxr-xr-x ./usr/bin/tavrel
-rw-r--r-- ./usr/share/doc/tavrel/README.md
-rw-r--r-- ./usr/share/doc/tavrel/changelog.gz
-rw-r--r-- ./usr/share/doc/tavrel/copyright
-rw-r--r-- ./usr/share/fish/vendor_functions.d/tavrel.fish
-rw-r--r-- ./usr/share/lintian/overrides/tavrel
-rw-r--r-- ./usr/share/man/man1/tavrel.1.gz
-rw-r--r-- ./usr/share/tavrel/tavrel.csh
-rw-r--r-- ./usr/share/tavrel/tavrel.elv
-rw-r--r-- ./usr/share/tavrel/tavrel.ps1
-rw-r--r-- ./usr/share/tavrel/tavrel.sh
-rw-r--r-- ./usr/share/tavrel/tavrel.xsh
LIST
cmp -s "$work/files" "$work/wanted" ||
  fail "packaged files differ: $(diff "$work/wanted" "$work/files" | tr '\n' ' ')"
# The manual page names every file the package installs but the
# documents, which it names by their folder.
page=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/tavrel.1.gz | zcat)
for path in $(awk '{ print substr($2, 2) }' "$work/wanted" | grep -v '^/usr/share/\(doc\|lintian\)/') \
  /usr/share/doc/tavrel/; do
  case $page in *"$path"*) ;; *) fail "the manual page does not name $path" ;; esac
done
owners=$(awk '$2 != "root/root" { print $6, $2 }' "$work/contents")
[ -z "$owners" ] || fail "not owned by root: $owners"

mkdir "$work/root"
dpkg-deb --extract "$deb" "$work/root" || fail "dpkg-deb could not unpack the package"
root=$work/root/usr

# The changelog's latest entry is this version.
zcat "$root/share/doc/tavrel/changelog.gz" >"$work/changelog"
version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$version" = "$(field Version)" ] || fail "the changelog's version $version is not the package's $(field Version)"
# Stripped of symbols and of the compiler's comment section.
sections=$(readelf -S -W "$root/bin/tavrel")
case $sections in *" .symtab "* | *" .comment "*) fail "usr/bin/tavrel is not stripped" ;; esac
# A static PIE: position-independent, no loader and no library to map,
# relocations read-only and bound at start.
program=$(readelf -h -l -d -W "$root/bin/tavrel")
case $program in *"Type:"*"DYN "*) ;; *) fail "usr/bin/tavrel is not position-independent" ;; esac
case $program in *" INTERP "* | *"(NEEDED)"*) fail "usr/bin/tavrel loads shared libraries" ;; esac
case $program in *" GNU_RELRO "*) ;; *) fail "usr/bin/tavrel has no read-only relocations" ;; esac
case $program in *"(FLAGS)"*"BIND_NOW"*) ;; *) fail "usr/bin/tavrel is not bound at start" ;; esac

if [ -x "$root/bin/tavrel" ]; then
  bash "$here/shell_integration.sh" bash "$root/bin/tavrel" "$root/share/tavrel" walk ||
    fail "the packaged tavrel and bash function do not walk three siblings"
  bash "$here/shell_integration.sh" fish "$root/bin/tavrel" "$root/share/fish/vendor_functions.d" walk ||
    fail "the packaged tavrel and fish function do not walk three siblings"
  for shell in elvish xonsh tcsh; do
    bash "$here/shell_integration.sh" "$shell" "$root/bin/tavrel" "$root/share/tavrel" walk ||
      fail "the packaged tavrel and $shell integration do not walk three siblings"
  done
fi
# fish loads the function from the data folders' vendor_functions.d by
# itself, with an empty home and no configuration.
mkdir "$work/home"
found=$(HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_DATA_DIRS=$root/share fish -c 'type --type tavrel' 2>&1)
[ "$found" = function ] || fail "fish does not find the packaged function by itself: $found"

finish
