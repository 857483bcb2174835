# Cross-builds for Windows on ARM64 with Zig's Clang, MinGW-w64's headers and
# libc++ (npm install in cmake/zig first), the target named by Zig's triple:
#   cmake --preset windows-arm64    (FURNITURE_ZIG_TARGET=aarch64-windows-gnu)
# What it builds is compiled and linked only: nothing here runs an ARM64
# Windows program.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FURNITURE_ZIG_TARGET)
if(NOT FURNITURE_ZIG_TARGET STREQUAL "aarch64-windows-gnu")
  message(FATAL_ERROR "FURNITURE_ZIG_TARGET is \"${FURNITURE_ZIG_TARGET}\": aarch64-windows-gnu")
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64) # as Windows names it

include(${CMAKE_CURRENT_LIST_DIR}/zig/compilers.cmake)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
