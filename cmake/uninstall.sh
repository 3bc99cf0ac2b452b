#!/bin/sh
# make uninstall: removes what make install put under PREFIX, staged under
# DESTDIR, as listed in its share/tavrel/installed: the files, then the
# folders it created, deepest first, each only when it is empty.
#   uninstall.sh PREFIX [DESTDIR]
set -eu
prefix=${1%/}
destdir=${2-}
manifest=$destdir$prefix/share/tavrel/installed
if [ ! -f "$manifest" ]; then
  echo "No installation of tavrel under $destdir$prefix: $manifest is missing." >&2
  exit 1
fi

list=$(mktemp)
trap 'rm -f "$list"' EXIT
cp "$manifest" "$list"
sed -n 's/^f //p' "$list" | while IFS= read -r file; do
  rm -f "$destdir$file"
done
sed -n 's/^d //p' "$list" | LC_ALL=C sort -r | while IFS= read -r folder; do
  rmdir "$destdir$folder" 2>/dev/null ||
    { [ -d "$destdir$folder" ] && echo "Left $destdir$folder: it holds other files."; } || :
done
echo "Removed tavrel from $destdir$prefix."
