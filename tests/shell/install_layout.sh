#!/bin/bash
# make run runs tavrel in its demo tree. make install and make uninstall,
# staged under a DESTDIR that already holds files of its own: install
# puts each file in its place and nothing elsewhere, prints the line that
# loads the shell function, and the installed tavrel and shell functions
# walk three siblings; uninstall then leaves the DESTDIR exactly as it
# was, also after a second install over the first; uninstall with nothing
# installed fails and says so. Into a PREFIX that does not exist yet,
# uninstall also removes the folders that install created for it, and
# only those:
#   install_layout.sh SOURCE_DIR
. "$(dirname "$0")/../support/checks.sh"
source_dir=$1
here=$(cd "$(dirname "$0")" && pwd -P)
require make fish

# The state of a folder: every path in it with its type.
snapshot() { (cd "$1" && find . -printf '%y %p\n' | LC_ALL=C sort); }

check_prefix() {
  local prefix=$1 stage=$work/stage
  rm -rf "$stage"
  # Folders and files that were there before: the prefix's bin/ with
  # another program in it, an empty manual-page folder, and a file named
  # as the install's own work list once was, at the root.
  mkdir -p "$stage$prefix/bin" "$stage$prefix/share/man/man1"
  echo other >"$stage$prefix/bin/other"
  echo mine >"$stage/list"
  snapshot "$stage" >"$work/before"

  if ! make -s -C "$source_dir" install PREFIX="$prefix" DESTDIR="$stage" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    fail "[$prefix] make install failed"
    return
  fi
  (cd "$stage" && find . -type f | LC_ALL=C sort) >"$work/files"
  {
    echo ".$prefix/bin/other"
    echo "./list"
    printf '.%s\n' "$prefix"/{bin/tavrel,share/doc/tavrel/LICENSE,share/doc/tavrel/README.md} \
      "$prefix"/{share/fish/vendor_functions.d/tavrel.fish,share/man/man1/tavrel.1.gz} \
      "$prefix"/share/tavrel/{installed,tavrel.sh,tavrel.elv,tavrel.xsh,tavrel.csh,tavrel.ps1}
  } | LC_ALL=C sort >"$work/wanted"
  cmp -s "$work/files" "$work/wanted" ||
    fail "[$prefix] installed files differ: $(diff "$work/wanted" "$work/files" | tr '\n' ' ')"
  grep -qxF "  . $prefix/share/tavrel/tavrel.sh" "$work/install.log" ||
    fail "[$prefix] make install does not end with the line for bash, zsh and dash: $(cat "$work/install.log")"
  grep -qxF "  source $prefix/share/fish/vendor_functions.d/tavrel.fish" "$work/install.log" ||
    fail "[$prefix] make install does not say how fish loads its function from a prefix fish does not search"
  grep -qxF "  . $prefix/share/tavrel/tavrel.ps1" "$work/install.log" ||
    fail "[$prefix] make install does not give the line for PowerShell's profile"
  local line
  for line in "  var tavrel~ = (eval (slurp < $prefix/share/tavrel/tavrel.elv))" \
    "  source $prefix/share/tavrel/tavrel.xsh" \
    "  alias tavrel 'source $prefix/share/tavrel/tavrel.csh tavrel \\!*'"; do
    grep -qxF -- "$line" "$work/install.log" || fail "[$prefix] make install does not print: $line"
  done

  local root=$stage$prefix
  zcat "$root/share/man/man1/tavrel.1.gz" | cmp -s - "$source_dir/man/tavrel.1" ||
    fail "[$prefix] the installed manual page is not the gzipped page"
  if [ -x "$root/bin/tavrel" ]; then
    bash "$here/shell_integration.sh" bash "$root/bin/tavrel" "$root/share/tavrel" walk ||
      fail "[$prefix] the installed tavrel and bash function do not walk three siblings"
    bash "$here/shell_integration.sh" fish "$root/bin/tavrel" "$root/share/fish/vendor_functions.d" walk ||
      fail "[$prefix] the installed tavrel and fish function do not walk three siblings"
    bash "$here/powershell.sh" "$source_dir/build/tools/pwsh" "$root/bin/tavrel" "$root/share/tavrel" walk ||
      fail "[$prefix] the installed tavrel and PowerShell function do not walk three siblings"
    for shell in elvish xonsh tcsh; do
      bash "$here/shell_integration.sh" "$shell" "$root/bin/tavrel" "$root/share/tavrel" walk ||
        fail "[$prefix] the installed tavrel and $shell integration do not walk three siblings"
    done
  else
    fail "[$prefix] bin/tavrel is not executable"
  fi

  grep -v "^[fd] $prefix/" "$stage$prefix/share/tavrel/installed" >"$work/outside" &&
    fail "[$prefix] the list of installed files names paths outside the prefix: $(tr '\n' ' ' <"$work/outside")"

  # A second install over the first, then uninstall: back to the start.
  # The list gets the line that an earlier, faulty install wrote, which
  # uninstall must not follow outside the prefix.
  make -s -C "$source_dir" install PREFIX="$prefix" DESTDIR="$stage" >"$work/install.log" 2>&1 ||
    fail "[$prefix] a second make install failed: $(cat "$work/install.log")"
  echo "f /list" >>"$stage$prefix/share/tavrel/installed"
  make -s -C "$source_dir" uninstall PREFIX="$prefix" DESTDIR="$stage" >"$work/uninstall.log" 2>&1 ||
    fail "[$prefix] make uninstall failed: $(cat "$work/uninstall.log")"
  snapshot "$stage" >"$work/after"
  cmp -s "$work/before" "$work/after" ||
    fail "[$prefix] make uninstall did not restore the DESTDIR: $(diff "$work/before" "$work/after" | tr '\n' ' ')"

  if make -s -C "$source_dir" uninstall PREFIX="$prefix" DESTDIR="$stage" >"$work/uninstall.log" 2>&1; then
    fail "[$prefix] make uninstall with nothing installed succeeded"
  fi
  grep -q "No installation of tavrel" "$work/uninstall.log" ||
    fail "[$prefix] make uninstall with nothing installed does not say so: $(cat "$work/uninstall.log")"
}

# A PREFIX that install creates, two levels of it, in a folder that was
# there before and empty: uninstall takes both levels away and leaves
# that folder.
check_new_prefix() {
  local prefix=/opt/new/tavrel stage=$work/new-stage
  mkdir -p "$stage/opt"
  snapshot "$stage" >"$work/before"
  make -s -C "$source_dir" install PREFIX="$prefix" DESTDIR="$stage" >"$work/install.log" 2>&1 ||
    fail "[new $prefix] make install failed: $(cat "$work/install.log")"
  [ -x "$stage$prefix/bin/tavrel" ] || fail "[new $prefix] bin/tavrel is not installed"
  make -s -C "$source_dir" uninstall PREFIX="$prefix" DESTDIR="$stage" >"$work/uninstall.log" 2>&1 ||
    fail "[new $prefix] make uninstall failed: $(cat "$work/uninstall.log")"
  snapshot "$stage" >"$work/after"
  cmp -s "$work/before" "$work/after" ||
    fail "[new $prefix] make uninstall did not restore the DESTDIR: $(diff "$work/before" "$work/after" | tr '\n' ' ')"
}

# make run runs the release build in its demo tree, not in the checkout.
if env -u DISPLAY -u WAYLAND_DISPLAY make -s -C "$source_dir" run >"$work/run.log" 2>&1; then
  grep -qF "Moving to next directory (Gamma)" "$work/run.log" ||
    fail "make run did not move from Beta to Gamma in its demo tree: $(cat "$work/run.log")"
else
  fail "make run failed: $(cat "$work/run.log")"
fi

for prefix in /opt/tavrel-test "/opt/tavrel test's prefix"; do
  check_prefix "$prefix"
done
check_new_prefix

finish
