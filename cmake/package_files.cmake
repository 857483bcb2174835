# The packages' copyright and changelogs, made from LICENSE and
# CHANGELOG.md so that each text is kept in one place.

# A release's day (YYYY-MM-DD, from its "## VERSION - YYYY-MM-DD" heading) in
# one of date(1)'s formats.
function(release_date day format output)
  execute_process(COMMAND date -u ${format} -d "${day} 00:00" OUTPUT_VARIABLE date
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${output} ${date} PARENT_SCOPE)
endfunction()

# Debian's copyright file.
#   debian_copyright(OUTPUT_DIRECTORY) writes copyright there.
function(debian_copyright folder)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

  # LICENSE's permission text as the copyright file's MIT licence paragraph.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)\n\n(.*)" _ "${licence}")
  set(holder ${CMAKE_MATCH_1})
  string(REGEX REPLACE "\n$" "" text "${CMAKE_MATCH_2}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  file(WRITE ${folder}/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n\nFiles: *\nCopyright: ${holder}\nLicense: MIT\n${text}\n")
endfunction()

# CHANGELOG.md's "## VERSION - YYYY-MM-DD" sections with their "- " items,
# read once and written in both packages' forms: Debian's changelog, and the
# RPM package's %changelog ("* Day Mon DD YYYY MAINTAINER - VERSION-RELEASE").
#   package_changelogs(DEBIAN_FILE RPM_FILE MAINTAINER RELEASE)
function(package_changelogs debian rpm maintainer release)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md lines)
  set(debian_text "")
  set(rpm_text "")
  set(trailer "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([^ ]+) - ([0-9-]+)$")
      set(version ${CMAKE_MATCH_1})
      set(day ${CMAKE_MATCH_2})
      release_date(${day} -R debian_date)
      release_date(${day} "+%a %b %d %Y" rpm_date)
      if(trailer)
        string(APPEND rpm_text "\n")
      endif()
      string(APPEND debian_text "${trailer}${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n")
      string(APPEND rpm_text "* ${rpm_date} ${maintainer} - ${version}-${release}\n")
      set(trailer "\n -- ${maintainer}  ${debian_date}\n\n")
    elseif(trailer AND line MATCHES "^- (.*)")
      string(APPEND debian_text "  * ${CMAKE_MATCH_1}\n")
      string(APPEND rpm_text "- ${CMAKE_MATCH_1}\n")
    elseif(trailer AND line MATCHES "^  (.*)")
      string(APPEND debian_text "    ${CMAKE_MATCH_1}\n")
      string(APPEND rpm_text "  ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
  file(WRITE ${debian} "${debian_text}${trailer}")
  file(WRITE ${rpm} "${rpm_text}")
endfunction()
