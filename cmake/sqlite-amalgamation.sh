#!/bin/sh
# Makes SQLite's one-file source, sqlite3.c and sqlite3.h, in DIR from
# Debian's sqlite3 source package of VERSION (the version of the system's own
# library, so both targets run the same SQLite). apt checks the downloaded
# files against the archive's signed index; Debian's patches are applied as
# for the system's library.
#   sqlite-amalgamation.sh DIR VERSION
set -eu
dir=$1
version=$2
mkdir -p "$dir/download"
cd "$dir/download"
if ! ls sqlite3_*.dsc >/dev/null 2>&1; then
  # The system's version, else (an archive that has moved on) the archive's.
  if ! apt-get source --download-only "sqlite3=$version" >download.log 2>&1; then
    echo "warning: no source of sqlite3 $version; taking the archive's sqlite3" >&2
    apt-get source --download-only sqlite3 >>download.log 2>&1 || {
      cat download.log >&2
      echo "error: apt-get source sqlite3 failed; scripts/install-deps.sh adds the deb-src entry it needs" >&2
      exit 1
    }
  fi
fi
rm -rf "$dir/source" "$dir/generate"
dpkg-source --no-check --no-copy -x sqlite3_*.dsc "$dir/source" >extract.log 2>&1 || { cat extract.log >&2; exit 1; }
mkdir "$dir/generate"
cd "$dir/generate"
"$dir/source/configure" >configure.log 2>&1 || { tail -n 40 configure.log >&2; exit 1; }
make sqlite3.c >make.log 2>&1 || { tail -n 40 make.log >&2; exit 1; }
cp sqlite3.c sqlite3.h "$dir/"
