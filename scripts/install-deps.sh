#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Usage: scripts/install-deps.sh [build|test]   (default: test, which is a superset)
set -euo pipefail

want=${1:-test}
# The default preset configures the tests too, so GoogleTest's sources belong
# to the plain build as well.
packages=(cmake ninja-build g++ libcli11-dev googletest)
packages+=(nlohmann-json3-dev)  # the JSON output of halvexfs
packages+=(libgtest-dev)  # GoogleTest's package for native builds (the cross build compiles googletest's sources)
if [[ $want == test ]]; then
  packages+=(libbenchmark-dev clang libclang-rt-14-dev pkg-config)  # clang also compiles the Windows build
  packages+=(clang-format)  # the test command checks the sources' format
  # mingw-w64 with GCC's C++ library (POSIX threads) and windres for the Windows build, and the
  # Wine that runs its tests
  packages+=(g++-mingw-w64-x86-64-posix wine64)
  # llvm-dlltool: the MSVC import library and the MSVC-ABI client's kernel32 one; llvm-pdbutil
  # and llvm-symbolizer check the PDB files; llvm-objcopy strips the installed binaries
  packages+=(llvm)
  packages+=(lld)  # links the Windows build with its PDB files, and (lld-link) the MSVC-ABI client
  packages+=(python3-pytest)  # the Python module's tests
  packages+=(python3-mypy)  # mypy --strict over the Python module and its tests
  # The Python module's wheel, built offline, and the fresh virtual environment
  # with pip that its test installs it into.
  packages+=(python3-build python3-setuptools python3-wheel python3-venv)
  packages+=(doxygen python3)  # the reference manual, the tool's manual page
  packages+=(man-db)  # the docs test reads the tool's manual page as man shows it
  packages+=(python3-matplotlib)  # bench/plot_listing.py: the plot of the listing benchmark
fi
packages+=(libsqlite3-dev)  # the preference store on Linux
if [[ $want == test ]]; then
  packages+=(sqlite3)  # the tests read a saved store with the sqlite3 tool
  packages+=(tcl dpkg-dev)  # SQLite's one-file source for the Windows build is generated from Debian's source package
  packages+=(lintian file)  # the Debian packages: CPack's dependency scan (file, dpkg-shlibdeps) and their check
fi

# The Windows build compiles SQLite from Debian's sqlite3 source package, so
# apt needs a deb-src entry for the configured suite: each deb stanza of that
# suite is copied as a deb-src stanza (same URIs, suites, components, key).
need_sources() {
  [[ $want == test ]] || return 1
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [[ -n $suite ]] || return 1
  grep -rqsE "^(Types:.*deb-src|deb-src )" /etc/apt/sources.list /etc/apt/sources.list.d/ && return 1
  return 0
}
add_sources() {
  local suite out=/etc/apt/sources.list.d/halvex-deb-src.sources
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  : >"$out.new"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    # deb822 stanzas, separated by blank lines: keep those of the suite.
    awk -v suite="$suite" '
      function flush() {
        if (stanza != "" && types ~ /(^| )deb( |$)/ && suites ~ ("(^| )" suite "(-[a-z]+)?( |$)"))
          printf "%s\n", stanza >> out
        stanza = ""; types = ""; suites = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { types = $0; sub(/^Types:[ \t]*/, "", types); stanza = stanza "Types: deb-src\n"; next }
      /^Suites:/ { suites = $0; sub(/^Suites:[ \t]*/, "", suites) }
      { stanza = stanza $0 "\n" }
      END { flush() }' out="$out.new" "$f"
  done
  if [[ -s $out.new ]]; then mv "$out.new" "$out"; else rm -f "$out.new"; fi
  # One-line entries: "deb [options] URI suite components".
  local list=/etc/apt/sources.list.d/halvex-deb-src.list
  if [[ -f /etc/apt/sources.list ]]; then
    awk -v suite="$suite" '$1 == "deb" && $0 ~ (" " suite "(-[a-z]+)? ") { $1 = "deb-src"; print }' \
      /etc/apt/sources.list >"$list.new"
    if [[ -s $list.new ]]; then mv "$list.new" "$list"; else rm -f "$list.new"; fi
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sources=0
need_sources && sources=1
[[ ${#missing[@]} -eq 0 && $sources -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  [[ $sources -eq 1 ]] && echo "error: apt has no deb-src entry, and adding one needs root" >&2
  [[ ${#missing[@]} -gt 0 ]] &&
    echo "error: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 2
fi
export DEBIAN_FRONTEND=noninteractive
if [[ $sources -eq 1 ]]; then
  echo "Adding deb-src entries for the system's suite"
  add_sources
fi
apt-get update -qq
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
