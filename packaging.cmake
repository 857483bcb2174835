# Installation and the Debian package. The version is the project's own.
include(GNUInstallDirs)

set(FURNITURE_MAINTAINER "The furniture developers <furniture@localhost>"
    CACHE STRING "Maintainer named in the Debian package")

if(WIN32)
  # A ZIP for Windows: the program, the licence and the manual as a page that
  # any browser shows, beside each other at the top.
  find_program(MANDOC mandoc REQUIRED)
  set(manual ${PROJECT_BINARY_DIR}/furniture.html)
  add_custom_command(OUTPUT ${manual}
    COMMAND ${MANDOC} -T html ${PROJECT_SOURCE_DIR}/doc/furniture.1 > ${manual}
    DEPENDS doc/furniture.1 VERBATIM)
  add_custom_target(manual ALL DEPENDS ${manual})

  file(READ LICENSE licence)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/LICENSE.txt CONTENT "${licence}" NEWLINE_STYLE CRLF)

  install(TARGETS furniture RUNTIME DESTINATION .)
  install(FILES ${manual} ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME furniture)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_SYSTEM_NAME windows-x86_64)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

include(cmake/debian_files.cmake)
set(debian ${PROJECT_BINARY_DIR}/debian)
debian_files(${debian} ${FURNITURE_MAINTAINER})

# Debian keeps manual pages and changelogs compressed; -n leaves the time
# out, so the package is the same from one build to the next.
set(manual ${PROJECT_BINARY_DIR}/furniture.1.gz)
add_custom_command(OUTPUT ${manual}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/doc/furniture.1 > ${manual}
  DEPENDS doc/furniture.1 VERBATIM)
add_custom_command(OUTPUT ${debian}/changelog.gz
  COMMAND gzip -9n -c ${debian}/changelog > ${debian}/changelog.gz
  DEPENDS ${debian}/changelog VERBATIM)
add_custom_target(manual ALL DEPENDS ${manual} ${debian}/changelog.gz)

install(TARGETS furniture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also drops the compilers' notes, as Debian's own packages do.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
    \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/furniture COMMAND_ERROR_IS_FATAL ANY)
endif()")
install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${debian}/copyright ${debian}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME furniture)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "price a purchase of chairs or bookshelves")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "An interactive terminal program: pick chairs or bookshelves, type the
dimensions, the quantity, the colour or number of shelves and the price of
one piece, and it shows every value back with the total to pay.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${FURNITURE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
