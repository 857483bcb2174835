# The packages' copyright and changelogs, made from LICENSE and
# CHANGELOG.md so that each text is kept in one place.

# A release's day (YYYY-MM-DD, from its "## VERSION - YYYY-MM-DD" heading) in
# one of date(1)'s formats.
function(release_date day format output)
  execute_process(COMMAND date -u ${format} -d "${day} 00:00" OUTPUT_VARIABLE date
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${output} ${date} PARENT_SCOPE)
endfunction()

# Debian's copyright file and changelog.
#   debian_files(OUTPUT_DIRECTORY MAINTAINER) writes copyright and changelog there.
function(debian_files folder maintainer)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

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

  # Each "## VERSION - YYYY-MM-DD" section with its "- " items, in Debian's form.
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md lines)
  set(changelog "")
  set(trailer "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([^ ]+) - ([0-9-]+)$")
      set(version ${CMAKE_MATCH_1})
      release_date(${CMAKE_MATCH_2} -R date)
      string(APPEND changelog "${trailer}${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${maintainer}  ${date}\n\n")
    elseif(trailer AND line MATCHES "^- (.*)")
      string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
    elseif(trailer AND line MATCHES "^  (.*)")
      string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
  file(WRITE ${folder}/changelog "${changelog}${trailer}")
endfunction()

# The same changelog in the form of an RPM spec file's %changelog: each
# release "* Day Mon DD YYYY MAINTAINER - VERSION-RELEASE", then its items.
#   rpm_changelog(OUTPUT_FILE MAINTAINER RELEASE)
function(rpm_changelog output maintainer release)
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md lines)
  set(changelog "")
  set(separator "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([^ ]+) - ([0-9-]+)$")
      set(version ${CMAKE_MATCH_1})
      release_date(${CMAKE_MATCH_2} "+%a %b %d %Y" date)
      string(APPEND changelog "${separator}* ${date} ${maintainer} - ${version}-${release}\n")
      set(separator "\n")
    elseif(separator AND line MATCHES "^(- |  )(.*)")
      string(APPEND changelog "${CMAKE_MATCH_1}${CMAKE_MATCH_2}\n")
    endif()
  endforeach()
  file(WRITE ${output} "${changelog}")
endfunction()
