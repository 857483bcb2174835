# Read by cpack for each package it makes.

# The packages' files are dated by the last commit, so that every clone packs
# the same bytes, unless SOURCE_DATE_EPOCH already names a time. Outside a
# clone of its own (sources unpacked inside another repository, say) nothing
# is dated and cpack takes the time of packing.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CPACK_FURNITURE_SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND top STREQUAL CPACK_FURNITURE_SOURCE_DIR)
    execute_process(COMMAND git -C ${CPACK_FURNITURE_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  else()
    message(WARNING "${CPACK_FURNITURE_SOURCE_DIR} is no git clone and SOURCE_DATE_EPOCH is not set: "
      "the package holds the time it was made")
  endif()
endif()

if(CPACK_GENERATOR STREQUAL "RPM")
  # rpmbuild's own record of the build: its time from SOURCE_DATE_EPOCH, no host name.
  set(CPACK_RPM_SPEC_MORE_DEFINE "%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1")
endif()

# The program and its manual go into the Debian and the RPM package, with
# the licence where that kind of package keeps it.
if(CPACK_GENERATOR MATCHES "^(DEB|RPM)$")
  if(CPACK_GENERATOR STREQUAL "RPM")
    set(licence rpm)
  else()
    set(licence debian)
  endif()
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${build};furniture;Unspecified;/;${build};furniture;${licence};/")
endif()
