# Writes the package's copyright file and Debian changelog from the
# repository's LICENSE and CHANGELOG.md, so that each text has one home.
#   cmake -DSOURCE_DIR=... -DOUT_DIR=... -DVERSION=1.3.0 -DREVISION=1 -DMAINTAINER="..." -P debian-files.cmake
foreach(var SOURCE_DIR OUT_DIR VERSION REVISION MAINTAINER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "debian-files.cmake: ${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY ${OUT_DIR})

# copyright, in Debian's machine-readable format: the licence text indented,
# its blank lines as " .".
file(STRINGS ${SOURCE_DIR}/LICENSE licence_lines)
set(licence "")
set(notice "")
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(notice "${CMAKE_MATCH_1}")
  endif()
  if(line STREQUAL "")
    string(APPEND licence " .\n")
  else()
    string(APPEND licence " ${line}\n")
  endif()
endforeach()
if(notice STREQUAL "")
  message(FATAL_ERROR "debian-files.cmake: LICENSE has no 'Copyright (c)' line")
endif()
file(WRITE ${OUT_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: vswsetup\n"
  "\n"
  "Files: *\n"
  "Copyright: ${notice}\n"
  "License: Expat\n"
  "\n"
  "License: Expat\n"
  "${licence}")

# The day of the week of a date, for the changelog's RFC 5322 dates (Zeller's congruence).
function(week_day year month day out)
  if(month LESS 3)
    math(EXPR month "${month} + 12")
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR k "${year} % 100")
  math(EXPR j "${year} / 100")
  math(EXPR h "(${day} + (13 * (${month} + 1)) / 5 + ${k} + ${k} / 4 + ${j} / 4 + 5 * ${j}) % 7")
  set(names Sat Sun Mon Tue Wed Thu Fri)
  list(GET names ${h} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# changelog.Debian: one entry per version of CHANGELOG.md, its items as the entry's.
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
file(STRINGS ${SOURCE_DIR}/CHANGELOG.md changelog_lines)
set(debian "")
set(entry_open FALSE)
set(first_version "")
macro(close_entry)
  if(entry_open)
    string(APPEND debian "\n -- ${MAINTAINER}  ${entry_date}\n")
    set(entry_open FALSE)
  endif()
endmacro()
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ([0-9][0-9.]*) - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    close_entry()
    set(v ${CMAKE_MATCH_1})
    set(y ${CMAKE_MATCH_2})
    math(EXPR m "${CMAKE_MATCH_3}")
    math(EXPR d "${CMAKE_MATCH_4}")
    week_day(${y} ${m} ${d} wd)
    math(EXPR mi "${m} - 1")
    list(GET months ${mi} mn)
    set(entry_date "${wd}, ${CMAKE_MATCH_4} ${mn} ${y} 00:00:00 +0000")
    if(first_version STREQUAL "")
      set(first_version ${v})
    endif()
    if(NOT debian STREQUAL "")
      string(APPEND debian "\n")
    endif()
    string(APPEND debian "vswsetup (${v}-${REVISION}) unstable; urgency=medium\n\n")
    set(entry_open TRUE)
  elseif(line MATCHES "^## ")
    message(FATAL_ERROR "debian-files.cmake: CHANGELOG.md heading not of the form '## VERSION - YYYY-MM-DD': ${line}")
  elseif(entry_open AND line MATCHES "^- (.*)$")
    string(APPEND debian "  * ${CMAKE_MATCH_1}\n")
  elseif(entry_open AND line MATCHES "^  (.+)$")
    string(APPEND debian "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
close_entry()
if(NOT first_version STREQUAL VERSION)
  message(FATAL_ERROR "debian-files.cmake: CHANGELOG.md's newest version is '${first_version}', the project's ${VERSION}")
endif()
file(WRITE ${OUT_DIR}/changelog.Debian "${debian}")
