# Run by cpack once the package's files are staged: each file and folder takes
# the time SOURCE_DATE_EPOCH names (cmake/packaging_per_generator.cmake), so
# that no package holds the time of the clone, the build or the packing.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND find ${CPACK_TEMPORARY_INSTALL_DIRECTORY} -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
    COMMAND_ERROR_IS_FATAL ANY)
endif()
