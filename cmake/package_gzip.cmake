# Run by cpack once it has made a .tar.gz: the same archive compressed again
# without the time of packing in its gzip header, as gzip -n leaves it out.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$")
    execute_process(COMMAND gzip -dc ${package} COMMAND gzip -9n OUTPUT_FILE ${package}.new COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME ${package}.new ${package})
  endif()
endforeach()
