#!/bin/sh
# make install: the release build under PREFIX, staged under DESTDIR when
# that is given:
#   install.sh BUILD_DIR PREFIX [DESTDIR]
# Beside the files it writes share/tavrel/installed, the list of the files
# and of the folders that it created, which make uninstall removes. It
# ends by saying how to load the shell function.
set -eu
build=$1
prefix=$2
destdir=${3-}
case $prefix in
  /*) ;;
  *) echo "PREFIX must be an absolute path, not '$prefix'" >&2; exit 1 ;;
esac
prefix=${prefix%/}
manifest=$prefix/share/tavrel/installed

# A trial run into an empty folder tells which files and folders the
# installation consists of.
trial=$(mktemp -d)
# The list is written outside the trial folder, where find would take it
# for a file of the installation.
list=$(mktemp)
trap 'rm -rf "$trial" "$list"' EXIT
for component in tavrel license; do
  DESTDIR=$trial cmake --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done
mkdir -p "$trial$prefix/share/tavrel"
: >"$trial$manifest"

# Folders are written down only when this installation creates them; a
# folder created by an earlier installation stays on the list.
{
  (cd "$trial" && find . -type f | LC_ALL=C sort) | sed 's/^\./f /'
  (cd "$trial" && find . -mindepth 1 -type d | LC_ALL=C sort) | sed 's/^\.//' |
    while IFS= read -r folder; do
      if [ ! -d "$destdir$folder" ] ||
        grep -qxF "d $folder" "$destdir$manifest" 2>/dev/null; then
        echo "d $folder"
      fi
    done
} >"$list"

for component in tavrel license; do
  DESTDIR=$destdir cmake --install "$build" --prefix "$prefix" --component "$component"
done
cp "$list" "$destdir$manifest"
chmod 644 "$destdir$manifest"

functions=$prefix/share/tavrel/tavrel.sh
fish_function=$prefix/share/fish/vendor_functions.d/tavrel.fish
echo
echo "Installed tavrel under $destdir$prefix."
echo "To let bash, zsh or dash follow tavrel into the sibling, add this line to"
echo "~/.bashrc, ~/.zshrc or the file that \$ENV names:"
echo "  . $functions"
echo "For elvish, add this line to ~/.config/elvish/rc.elv:"
echo "  var tavrel~ = (eval (slurp < $prefix/share/tavrel/tavrel.elv))"
echo "For xonsh, add this line to ~/.xonshrc:"
echo "  source $prefix/share/tavrel/tavrel.xsh"
echo "For tcsh, add this line to ~/.tcshrc:"
printf '%s\n' "  alias tavrel 'source $prefix/share/tavrel/tavrel.csh tavrel \\!*'"
# fish says whether it searches that folder; its configuration folder is
# a throwaway one, which it may create.
if command -v fish >/dev/null 2>&1 &&
  XDG_CONFIG_HOME=$trial/config fish -c 'contains -- $argv[1] $fish_function_path' \
    "${fish_function%/*}" >/dev/null 2>&1; then
  echo "fish loads $fish_function by itself."
else
  echo "For fish, add this line to ~/.config/fish/config.fish:"
  echo "  source $fish_function"
fi
echo "For PowerShell, add this line to your profile (the file that \$PROFILE names):"
echo "  . $prefix/share/tavrel/tavrel.ps1"
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "$prefix/bin is not on your PATH: add it, or run $prefix/bin/tavrel." ;;
esac
