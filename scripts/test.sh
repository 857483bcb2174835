#!/usr/bin/env bash
# Installs what the tests need when it is missing, then proves the program,
# one CMake preset at a time (CMakePresets.json): formatting and static
# analysis, fuzzing, a build with POSIX declarations only, the whole suite
# under AddressSanitizer and
# UndefinedBehaviorSanitizer (Clang and libc++), the end-to-end tests under valgrind, the whole
# suite on the ordinary GCC build, and last the Windows build (MinGW-w64) with
# its tests and package under Wine. Warnings are errors with GCC, Clang and
# MinGW-w64. Each preset builds in a folder of its own, build-PRESET.
# Before the whole suite, the builds for other CPUs (cross-built, their tests
# under qemu's user-mode emulator; arm64 with its Debian package), for
# macOS and Windows on ARM64 (compiled and linked with Zig, never run), and the
# static programs for every Linux (Zig, musl and libc++; x86-64 natively,
# aarch64 under qemu), their archives unpacked and run in an empty root; and
# on the GCC build the RPM. Then the packages, made twice from two clones at
# different paths, must be the same byte for byte.
#
#   FUZZ_SECONDS=600 bash scripts/test.sh   fuzz each target longer (default 20 s)
#   QUICK=1 bash scripts/test.sh            only the GCC and Windows builds and their tests
#   JOBS=4 bash scripts/test.sh             use 4 cores (default: all)
#   CI=true bash scripts/test.sh            also installs and removes the package with apt;
#                                           a suite skipped for a missing tool fails
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libgtest-dev python3 python3-pexpect tmux dpkg-dev mandoc groff-base man-db lintian zsh fish mksh stress-ng
  xvfb xdotool x11-xkb-utils xterm rxvt-unicode kitty konsole stterm pterm dvtm libgl1-mesa-dri fonts-dejavu-core g++-mingw-w64-x86-64 wine64)
# The cross compilers of the CPUs whose tests run under emulation (presets
# arm64, armhf, i386, ppc64el, riscv64, s390x; cmake/linux-cross.cmake).
[[ -n "${QUICK:-}" ]] || packages+=(clang libclang-rt-14-dev libc++-14-dev libc++abi-14-dev clang-tidy clang-format
  valgrind qemu-user googletest libc6:arm64 libstdc++6:arm64 g++-aarch64-linux-gnu g++-arm-linux-gnueabihf
  g++-i686-linux-gnu g++-powerpc64le-linux-gnu g++-riscv64-linux-gnu g++-s390x-linux-gnu
  qemu-user-static llvm) # the static builds' emulator, which runs in a root without libraries, and their strip
packages+=(rpm rpmlint chromium)
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
# The arm64 package's dependencies are worked out from Debian's own arm64
# libraries, installed beside this machine's (multiarch).
if [[ -z "${QUICK:-}" ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  dpkg --add-architecture arm64 # the install below then reads the package lists afresh
fi
bash scripts/install-missing.sh "${packages[@]}"

export CMAKE_BUILD_PARALLEL_LEVEL=${JOBS:-$(nproc)} CTEST_PARALLEL_LEVEL=${JOBS:-$(nproc)}
step() { printf '\n== %s\n' "$*"; }
sources() { find main.cc dialogue terminal tests -name '*.cc' -o -name '*.h'; }
# clang-tidy on one file, quiet: its findings only, not its count of
# warnings it was told to leave out.
tidy() {
  local output status=0
  output=$(clang-tidy --quiet "$@" 2>&1) || status=$?
  grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' <<<"$output" || true
  return "$status"
}
export -f tidy

# xterm.js and the browser driver for the real-terminal tests, at the
# versions tests/e2e/xterm_js/package.json pins (no browser is downloaded).
(cd tests/e2e/xterm_js && npm install --ignore-scripts --no-audit --no-fund --loglevel=error)
# Zig's compiler for the macOS, static Linux and Windows on ARM64 builds, at
# the version cmake/zig/package.json pins.
[[ -n "${QUICK:-}" ]] || (cd cmake/zig && npm install --ignore-scripts --no-audit --no-fund --loglevel=error)

step "the pages' links and the manual page"
python3 scripts/check_docs.py
mandoc -Tlint doc/furniture.1

step "build with GCC"
cmake --preset gcc
cmake --build --preset gcc

if [[ -z "${QUICK:-}" ]]; then
  step "formatting"
  sources | xargs clang-format --dry-run --Werror

  step "static analysis"
  find main.cc dialogue terminal tests/terminal tests/dialogue -name '*.cc' ! -path 'terminal/windows/*' |
    xargs -P "$CTEST_PARALLEL_LEVEL" -I '{}' bash -c 'tidy -p build-gcc "$1"' _ '{}'
  # The Windows console's own files, as the Windows build compiles them,
  # against MinGW-w64's C++ headers, which clang-tidy does not find alone.
  cmake --preset windows >/dev/null
  mingw=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-win32 | head -n 1)
  find terminal/windows tests/wine -name '*.cc' |
    xargs -P "$CTEST_PARALLEL_LEVEL" -I '{}' bash -c 'tidy -p build-windows "$1" --extra-arg=-isystem"$2/include/c++" \
      --extra-arg=-isystem"$2/include/c++/x86_64-w64-mingw32"' _ '{}' "$mingw"

  step "fuzzing, ${FUZZ_SECONDS:-20} s a target"
  cmake --workflow --preset fuzz

  step "the POSIX backend with POSIX.1-2008 declarations only"
  cmake --workflow --preset posix

  step "all tests with AddressSanitizer and UndefinedBehaviorSanitizer (Clang)"
  cmake --workflow --preset asan

  step "end-to-end tests under valgrind"
  ctest --preset valgrind

  step "arm64 build (cross-built with GCC), its tests and package under qemu"
  cmake --workflow --preset arm64

  for preset in armhf i386 ppc64el riscv64 s390x; do
    step "$preset build (cross-built with GCC), its tests under qemu"
    cmake --workflow --preset "$preset"
  done

  for preset in macos-arm64 macos-x86_64; do
    step "$preset build (Zig's Clang, Darwin's headers, libc++), compiled and linked only"
    cmake --workflow --preset "$preset"
  done

  step "windows-arm64 build (Zig's Clang, MinGW-w64's headers, libc++), compiled and linked only"
  cmake --workflow --preset windows-arm64

  # Their archives' order is compared byte for byte with the GCC build's, built above.
  for preset in musl-x86_64 musl-aarch64; do
    step "$preset build (Zig's Clang, musl, libc++: one static program), its tests and release archive"
    cmake --workflow --preset "$preset"
  done
fi

# The Debian and RPM packages, the Windows ZIP and the x86-64 static archive
# (the other CPUs' packages are made by the same rules), from two clones.
step "the packages, made twice from two clones: the same byte for byte"
reproduced=(gcc windows)
[[ -n "${QUICK:-}" ]] || reproduced+=(musl-x86_64)
bash tests/package/reproducible.sh "${reproduced[@]}"

step "all tests"
# On CI's throwaway machine the package is also installed and removed with apt.
[[ "${CI:-}" == true ]] && export FURNITURE_SYSTEM_INSTALL=1
ctest --preset gcc

step "Windows build (MinGW-w64), its tests and package under Wine"
cmake --workflow --preset windows
