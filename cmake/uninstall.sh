#!/bin/sh
# make uninstall: removes what make install put under PREFIX, staged under
# DESTDIR, as listed in its share/tavrel/installed: the files, then the
# folders it created, deepest first, each only when it is empty; PREFIX
# itself and the folders above it among them, where the install created
# them. Only files under PREFIX and folders on the way to them are
# touched, whatever the list says: an earlier install wrongly listed its
# own work file as /list.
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
# The entries of kind $1 that lie under PREFIX, and for folders also
# PREFIX and the folders above it.
entries() {
  sed -n "s/^$1 //p" "$list" | while IFS= read -r path; do
    case $1:$path in
      ?:"$prefix"/* | d:"$prefix") printf '%s\n' "$path" ;;
      d:/*) case $prefix in "${path%/}"/*) printf '%s\n' "$path" ;; esac ;;
    esac
  done
}
entries f | while IFS= read -r file; do
  rm -f "$destdir$file"
done
entries d | LC_ALL=C sort -r | while IFS= read -r folder; do
  rmdir "$destdir$folder" 2>/dev/null ||
    { [ -d "$destdir$folder" ] && echo "Left $destdir$folder: it holds other files."; } || :
done
echo "Removed tavrel from $destdir$prefix."
