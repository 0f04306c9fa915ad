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
  packages+=(libbenchmark-dev clang libclang-rt-14-dev pkg-config)
  # The Windows build and the Wine that runs its tests.
  packages+=(g++-mingw-w64-x86-64-posix wine64)
  packages+=(llvm)  # llvm-dlltool: the MSVC import library and the MSVC-ABI client's kernel32 one
  packages+=(lld)  # lld-link: links the MSVC-ABI client
  packages+=(gdb)  # checks that a debugger finds the split debug information of the DLLs
  packages+=(python3-pytest)  # the Python module's tests
  packages+=(doxygen help2man python3)  # the reference manual, the tool's manual page
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "error: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 2
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
