# The names a package's architecture goes by: each row is the processor
# names CMake may see for a target (uname -m's, Windows', macOS's, a
# toolchain file's; armv8l is a 32-bit system on a 64-bit ARM processor),
# then Debian's name for it, then RPM's.
set(FURNITURE_ARCHITECTURES
  "x86_64|amd64|AMD64|x64" amd64 x86_64
  "aarch64|arm64|ARM64" arm64 aarch64
  "armv7l|armv7|armv7hl|armv8l|armhf" armhf armv7hl
  "armv5tel|armv5te|armv5tejl|armv6l|armel" armel armv5tel
  "i386|i486|i586|i686|x86" i386 i686
  "ppc64le|ppc64el|powerpc64le" ppc64el ppc64le
  "riscv64" riscv64 riscv64
  "s390x" s390x s390x
  "mips64el" mips64el mips64el
  "mipsel" mipsel mipsel)

# Sets DEBIAN and RPM in the caller to the names for PROCESSOR; an unknown
# processor is an error, so no package is named for the wrong machine.
function(package_architectures processor debian rpm)
  set(rows ${FURNITURE_ARCHITECTURES})
  while(rows)
    list(POP_FRONT rows names debian_name rpm_name)
    string(REPLACE "|" ";" names "${names}")
    if(processor IN_LIST names)
      set(${debian} ${debian_name} PARENT_SCOPE)
      set(${rpm} ${rpm_name} PARENT_SCOPE)
      return()
    endif()
  endwhile()
  message(FATAL_ERROR "No package architecture is known for the processor \"${processor}\"")
endfunction()
