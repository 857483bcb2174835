# Installation, the Debian package and the RPM package, the static build's
# archive and the Windows ZIP. The version is the project's own.
include(GNUInstallDirs)

set(FURNITURE_MAINTAINER "The furniture developers <furniture@localhost>"
    CACHE STRING "Maintainer named in the Debian package and the RPM package's changelog")
set(FURNITURE_HOMEPAGE "" CACHE STRING "The address the packages name as the program's home, if any")

# Every package is the same byte for byte from every clone: cpack dates its
# files by the last commit (SOURCE_DATE_EPOCH, cmake/package_reproducible.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/packaging_per_generator.cmake)
set(CPACK_FURNITURE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_reproducible.cmake)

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
  string(TOLOWER windows-${CMAKE_SYSTEM_PROCESSOR} CPACK_SYSTEM_NAME) # windows-x86_64, windows-arm64
  set(CPACK_STRIP_FILES ON)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(CPACK_FURNITURE_PYTHON ${Python3_EXECUTABLE})
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_archives.cmake)
  include(CPack)
  return()
endif()

if(APPLE)
  # macOS: the program and its manual where `cmake --install` puts them; no package.
  install(TARGETS furniture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES doc/furniture.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  return()
endif()

if(FURNITURE_STATIC)
  # The static program for every distribution (cmake/zig-linux.cmake): a
  # .tar.gz with the program, its manual, the licence and the README side by
  # side in one folder, furniture-VERSION-linux-CPU.
  install(TARGETS furniture RUNTIME DESTINATION .)
  install(FILES doc/furniture.1 LICENSE README.md DESTINATION .)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_NAME furniture)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_STRIP_FILES ON)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_archives.cmake)
  include(CPack)
  return()
endif()

include(cmake/package_files.cmake)
set(debian ${PROJECT_BINARY_DIR}/debian)
debian_copyright(${debian})
set(CPACK_RPM_PACKAGE_RELEASE 1)
package_changelogs(${debian}/changelog ${PROJECT_BINARY_DIR}/rpm/changelog ${FURNITURE_MAINTAINER}
  ${CPACK_RPM_PACKAGE_RELEASE})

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
# Where each kind of package keeps the licence: Debian's copyright file with
# the changelog beside it, and Fedora's licence folder (the RPM package has
# its changelog in its header). packaging_per_generator.cmake picks them.
install(FILES ${debian}/copyright ${debian}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME} COMPONENT rpm)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME furniture)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The furniture developers")
if(FURNITURE_HOMEPAGE)
  set(CPACK_PACKAGE_HOMEPAGE_URL ${FURNITURE_HOMEPAGE})
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "price a purchase of chairs or bookshelves")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "An interactive terminal program: pick chairs or bookshelves, type the
dimensions, the quantity, the colour or number of shelves and the price of
one piece, and it shows every value back with the total to pay.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${FURNITURE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # from the target's own libraries (arm64: Debian's multiarch libc6:arm64 ...)
if(CMAKE_CROSSCOMPILING)
  # The target's names, not this machine's (which dpkg and rpm would give).
  include(cmake/package_architectures.cmake)
  package_architectures(${CMAKE_SYSTEM_PROCESSOR} CPACK_DEBIAN_PACKAGE_ARCHITECTURE CPACK_RPM_PACKAGE_ARCHITECTURE)
endif()

# `cpack -G RPM`: a package as Fedora and openSUSE install it.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_SUMMARY "Price a purchase of chairs or bookshelves")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP Applications/Productivity)
set(CPACK_PACKAGE_RELOCATABLE OFF) # installed where Fedora's packages are, in /usr
set(CPACK_RPM_PACKAGE_AUTOREQPROV ON)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm/changelog)
set(CPACK_RPM_USER_FILELIST "%license /usr/${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME}/LICENSE")
# Folders every system already owns are not the package's.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/licenses /usr/share/man /usr/share/man/man1)

set(CPACK_STRIP_FILES ON)
include(CPack)
