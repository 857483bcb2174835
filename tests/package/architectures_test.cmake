# cmake -P: the package architecture named for each processor CMake may see.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/package_architectures.cmake)

# Run again with -DPROCESSOR=NAME, it looks that one name up alone.
if(DEFINED PROCESSOR)
  package_architectures(${PROCESSOR} debian rpm)
  return()
endif()

set(cases
  x86_64 amd64 x86_64
  AMD64 amd64 x86_64
  aarch64 arm64 aarch64
  arm64 arm64 aarch64
  armv7l armhf armv7hl
  armv8l armhf armv7hl
  armv5tel armel armv5tel
  i686 i386 i686
  i386 i386 i686
  ppc64le ppc64el ppc64le
  riscv64 riscv64 riscv64
  s390x s390x s390x
  mips64el mips64el mips64el
  mipsel mipsel mipsel)
while(cases)
  list(POP_FRONT cases processor debian rpm)
  package_architectures(${processor} got_debian got_rpm)
  if(NOT got_debian STREQUAL debian OR NOT got_rpm STREQUAL rpm)
    message(SEND_ERROR "${processor}: Debian ${got_debian} and RPM ${got_rpm}, expected ${debian} and ${rpm}")
  endif()
endwhile()

# A processor with no row is an error, not a package named for this machine.
execute_process(COMMAND ${CMAKE_COMMAND} -DPROCESSOR=sparc64 -P ${CMAKE_CURRENT_LIST_FILE}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
if(status EQUAL 0 OR NOT error MATCHES "No package architecture is known for the processor \"sparc64\"")
  message(SEND_ERROR "sparc64 was not refused: ${error}")
endif()
