# Cross-builds for macOS with Zig's Clang, Darwin's headers and libc++
# (npm install in cmake/zig first), the target named by Zig's triple:
#   cmake --preset macos-arm64    (FURNITURE_ZIG_TARGET=aarch64-macos)
# What it builds is compiled and linked only: nothing here runs a Mach-O.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FURNITURE_ZIG_TARGET)
if(NOT FURNITURE_ZIG_TARGET MATCHES "^(aarch64|x86_64)-macos$")
  message(FATAL_ERROR "FURNITURE_ZIG_TARGET is \"${FURNITURE_ZIG_TARGET}\": aarch64-macos or x86_64-macos")
endif()
string(REGEX REPLACE "-macos$" "" CMAKE_SYSTEM_PROCESSOR ${FURNITURE_ZIG_TARGET})
set(CMAKE_SYSTEM_NAME Darwin)

include(${CMAKE_CURRENT_LIST_DIR}/zig/compilers.cmake)
# Zig brings the SDK's headers; there is no Xcode to ask for one.
set(CMAKE_OSX_SYSROOT "" CACHE PATH "")
set(CMAKE_OSX_DEPLOYMENT_TARGET "" CACHE STRING "")
# Needed only to install shared libraries, which this build makes none of.
set(CMAKE_INSTALL_NAME_TOOL true CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
