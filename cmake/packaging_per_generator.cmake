# Read by cpack for each package it makes: the program and its manual go into
# every package, with the licence where that kind of package keeps it.
if(CPACK_GENERATOR STREQUAL "RPM")
  set(licence rpm)
else()
  set(licence debian)
endif()
list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build)
set(CPACK_INSTALL_CMAKE_PROJECTS "${build};furniture;Unspecified;/;${build};furniture;${licence};/")
