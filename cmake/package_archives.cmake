# Run by cpack once it has made a .tar.gz or a .zip: the archive packed again
# so that it holds nothing of the one who made it or when, only the files,
# their modes and SOURCE_DATE_EPOCH's time. cpack's own archives hold the
# builder's user and group, and the .tar.gz the time of packing in its gzip
# header.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$")
    set(unpacked ${package}.files)
    file(REMOVE_RECURSE ${unpacked})
    file(MAKE_DIRECTORY ${unpacked})
    execute_process(COMMAND tar -xpzf ${package} -C ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
    set(time)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
      set(time --mtime=@$ENV{SOURCE_DATE_EPOCH})
    endif()
    file(GLOB top RELATIVE ${unpacked} ${unpacked}/*)
    execute_process(COMMAND tar -c --format=gnu --sort=name --owner=root:0 --group=root:0 ${time} -C ${unpacked} ${top}
      COMMAND gzip -9n OUTPUT_FILE ${package}.new COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${unpacked})
    file(RENAME ${package}.new ${package})
  elseif(package MATCHES "\\.zip$")
    execute_process(COMMAND ${CPACK_FURNITURE_PYTHON} ${CPACK_FURNITURE_SOURCE_DIR}/cmake/package_zip.py ${package}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
