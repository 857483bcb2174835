# Cross-builds for Linux on another CPU with Debian's GNU toolchain for it
# (g++-TRIPLET), the target named by its GNU triplet:
#   cmake --preset arm64    (FURNITURE_TRIPLET=aarch64-linux-gnu)
# The programs it builds, the tests among them, run under qemu's user-mode
# emulator, with the target's libraries from the cross toolchain.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FURNITURE_TRIPLET)

# Each triplet: the processor as the target's kernel names it, and qemu's name for it.
set(triplet "")
set(rows
  aarch64-linux-gnu aarch64 aarch64
  arm-linux-gnueabihf armv7l arm
  i686-linux-gnu i686 i386
  powerpc64le-linux-gnu ppc64le ppc64le
  riscv64-linux-gnu riscv64 riscv64
  s390x-linux-gnu s390x s390x)
while(rows AND NOT triplet STREQUAL FURNITURE_TRIPLET)
  list(POP_FRONT rows triplet CMAKE_SYSTEM_PROCESSOR emulator)
endwhile()
if(NOT triplet STREQUAL FURNITURE_TRIPLET)
  message(FATAL_ERROR "FURNITURE_TRIPLET is \"${FURNITURE_TRIPLET}\": no cross toolchain is set up for it")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${FURNITURE_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${FURNITURE_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${FURNITURE_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${emulator} -L /usr/${FURNITURE_TRIPLET})
