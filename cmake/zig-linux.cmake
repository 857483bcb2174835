# Static builds for Linux on any distribution with Zig's Clang, musl and
# libc++ (npm install in cmake/zig first), the target named by Zig's triple:
#   cmake --preset musl-x86_64    (FURNITURE_ZIG_TARGET=x86_64-linux-musl)
# The program is one static PIE that needs no library of the system it runs
# on. Built for this machine's CPU it runs here as it is; for another CPU its
# programs, the tests among them, run under qemu's user-mode emulator, its
# static build, which needs no libraries either (Debian: qemu-user-static).
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FURNITURE_ZIG_TARGET)
if(NOT FURNITURE_ZIG_TARGET MATCHES "^(aarch64|x86_64)-linux-musl$")
  message(FATAL_ERROR "FURNITURE_ZIG_TARGET is \"${FURNITURE_ZIG_TARGET}\": aarch64-linux-musl or x86_64-linux-musl")
endif()
string(REGEX REPLACE "-linux-musl$" "" processor ${FURNITURE_ZIG_TARGET})
if(NOT processor STREQUAL CMAKE_HOST_SYSTEM_PROCESSOR)
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_SYSTEM_PROCESSOR ${processor})
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${processor}-static)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/zig/compilers.cmake)
# This machine's GNU binutils read x86-64 only; LLVM's read every target.
set(CMAKE_STRIP llvm-strip CACHE FILEPATH "")
set(CMAKE_OBJCOPY llvm-objcopy CACHE FILEPATH "")
set(CMAKE_EXE_LINKER_FLAGS_INIT -static-pie)
set(FURNITURE_STATIC ON) # packaging.cmake: a .tar.gz in place of the distributions' packages
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
