#!/usr/bin/env bash
# Installs what the tests need when it is missing, then proves the program:
# formatting and static analysis, fuzzing, the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, the end-to-end tests under
# valgrind, the whole suite on the ordinary build, and last the Windows build
# (MinGW-w64) with its tests and package under Wine. Warnings are errors with
# GCC, Clang and MinGW-w64.
#
#   FUZZ_SECONDS=600 bash scripts/test.sh   fuzz each target longer (default 20 s)
#   QUICK=1 bash scripts/test.sh            only the ordinary and Windows builds and their tests
#   CI=true bash scripts/test.sh            also installs and removes the package with apt
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libgtest-dev python3 tmux dpkg-dev mandoc groff-base man-db
  xvfb xdotool xterm rxvt-unicode kitty libgl1-mesa-dri fonts-dejavu-core g++-mingw-w64-x86-64 wine64)
[[ -n "${QUICK:-}" ]] || packages+=(clang libclang-rt-14-dev clang-tidy clang-format valgrind)
bash scripts/install-missing.sh "${packages[@]}"

step() { printf '\n== %s\n' "$*"; }
sources() { find main.cc dialogue terminal tests -name '*.cc' -o -name '*.h'; }

step "build with GCC"
cmake -S . -B build -G Ninja -DFURNITURE_TESTS=ON -DFURNITURE_WERROR=ON
cmake --build build

if [[ -z "${QUICK:-}" ]]; then
  step "formatting"
  sources | xargs clang-format --dry-run --Werror

  step "static analysis"
  find main.cc dialogue terminal tests/terminal tests/dialogue -name '*.cc' \
    ! \( -path 'terminal/windows/*' ! -name key_record.cc \) | xargs -P "$(nproc)" -n 1 clang-tidy -p build --quiet
  # The Windows console's own files, against MinGW-w64's headers.
  mingw=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-win32 | head -n 1)
  find terminal/windows tests/windows -name '*.cc' ! -name key_record.cc | xargs -P "$(nproc)" -I '{}' \
    clang-tidy --quiet '{}' -- --target=x86_64-w64-mingw32 -std=c++20 -I. -Itests -DWIN32_LEAN_AND_MEAN -DNOMINMAX \
    -isystem "$mingw/include/c++" -isystem "$mingw/include/c++/x86_64-w64-mingw32"

  step "fuzzing, ${FUZZ_SECONDS:-20} s a target"
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DFURNITURE_FUZZ=ON -DFURNITURE_WERROR=ON
  cmake --build build-fuzz
  for target in key_decoder key_record token_reader dialogue; do
    mkdir -p "build-fuzz/corpus/$target"
    log="build-fuzz/$target.log"
    status=0
    "build-fuzz/tests/fuzz/${target}_fuzz" -max_total_time="${FUZZ_SECONDS:-20}" -timeout=10 \
      -artifact_prefix="build-fuzz/${target}-" "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target" \
      >"$log" 2>&1 || status=$?
    if ((status != 0)); then
      tail -n 60 "$log"
      exit "$status"
    fi
    echo "$target: $(grep -E '^Done' "$log")"
  done

  step "all tests with AddressSanitizer and UndefinedBehaviorSanitizer (Clang)"
  CXX=clang++ cmake -S . -B build-asan -G Ninja -DFURNITURE_TESTS=ON -DFURNITURE_SANITIZE=ON -DFURNITURE_WERROR=ON
  cmake --build build-asan
  ctest --test-dir build-asan --output-on-failure

  step "end-to-end tests under valgrind"
  FURNITURE_RUNNER="valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite" \
    ctest --test-dir build -R end_to_end --output-on-failure
fi

step "all tests"
# On CI's throwaway machine the package is also installed and removed with apt.
[[ "${CI:-}" == true ]] && export FURNITURE_SYSTEM_INSTALL=1
ctest --test-dir build --output-on-failure

step "Windows build (MinGW-w64), its tests and package under Wine"
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DFURNITURE_TESTS=ON \
  -DFURNITURE_WERROR=ON
cmake --build build-windows
ctest --test-dir build-windows --output-on-failure
