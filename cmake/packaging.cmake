# Installation and the Debian package.
#   cmake --install <build> --prefix /usr/local
#   tools/package/check-deb.sh <build>     # the Debian package, built as a distribution builds it

# The Windows build is shipped as a zip of its own.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging-windows.cmake)
  return()
endif()

include(GNUInstallDirs)

foreach(program vswsetup wrtset vswctl)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The compiler's notes go as well as the symbols, as Debian's own stripping
# does: they are of no use to anyone running the programs.
if(CMAKE_STRIP)
  install(CODE "foreach(program vswsetup WRTSET.EXE vswctl)
    set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
    if(EXISTS \"\${file}\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note \"\${file}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()")
endif()

# Manual pages and the documents go in compressed, as Debian's policy wants
# them; -n keeps the name and time out of the archive, so the same text gives
# the same bytes. Made by the default target, so that `cmake --install`
# works after any build.
find_program(VSW_GZIP gzip REQUIRED)
set(vsw_docs ${CMAKE_BINARY_DIR}/doc)
# vsw_gzip(SOURCE OUTPUT): OUTPUT is SOURCE compressed.
set(vsw_compressed)
function(vsw_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${VSW_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}")
  set(vsw_compressed ${vsw_compressed} ${output} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man ${vsw_docs})
foreach(page vswsetup.1 WRTSET.EXE.1 vswctl.1)
  vsw_gzip(${CMAKE_SOURCE_DIR}/docs/man/${page} ${CMAKE_BINARY_DIR}/man/${page}.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The copyright file and the Debian changelog are made from LICENSE and CHANGELOG.md.
set(VSW_DEBIAN_REVISION 1)
set(CPACK_PACKAGE_CONTACT "the vswsetup authors <vswsetup@example.org>")
add_custom_command(OUTPUT ${vsw_docs}/copyright ${vsw_docs}/changelog.Debian
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUT_DIR=${vsw_docs} -DVERSION=${PROJECT_VERSION}
          -DREVISION=${VSW_DEBIAN_REVISION} "-DMAINTAINER=${CPACK_PACKAGE_CONTACT}"
          -P ${CMAKE_SOURCE_DIR}/tools/package/debian-files.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md
          ${CMAKE_SOURCE_DIR}/tools/package/debian-files.cmake
  COMMENT "Writing the copyright file and the Debian changelog"
  VERBATIM)
vsw_gzip(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${vsw_docs}/changelog.gz)
vsw_gzip(${vsw_docs}/changelog.Debian ${vsw_docs}/changelog.Debian.gz)
vsw_gzip(${CMAKE_SOURCE_DIR}/README.md ${vsw_docs}/README.md.gz)
add_custom_target(vsw_install_files ALL DEPENDS ${vsw_compressed} ${vsw_docs}/copyright)
install(FILES ${vsw_docs}/copyright ${vsw_docs}/changelog.gz ${vsw_docs}/README.md.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# What only the distribution's package holds. It has never been uploaded
# to Debian's archive, so its first changelog entry closes no request for
# packaging: lintian is told so.
if(VSW_SYSTEM_LIBS)
  install(FILES ${vsw_docs}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/tools/package/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vswsetup)
endif()

# Bash completion, one file per program in tools/completion, where
# bash-completion looks for it.
foreach(program vswsetup WRTSET.EXE vswctl)
  install(FILES ${CMAKE_SOURCE_DIR}/tools/completion/${program}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endforeach()

# The package: built with VSW_SYSTEM_LIBS=ON and the distribution's flags
# (tools/package/check-deb.sh shows how), so that its programs use the
# system's shared libraries.
set(CPACK_PACKAGE_NAME vswsetup)
set(CPACK_PACKAGE_VENDOR "the vswsetup authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set-up utility for the VSW settings of RT42-600/650 dot-matrix printers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_NAME vswsetup)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VSW_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long text; CPack puts the summary above it and indents it for the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "vswsetup edits the 27 VSW settings of the RT42-600/650 printers, held in
32 bytes of a 35-byte record (emulation, fonts, character tables, print
quality and pitch, paper handling, margins, line spacing, form length),
through cascading pop-up menus on an 80x25 colour text screen in the
terminal. SAVE writes the record to TEMP.FIL and hands it to WRTSET.EXE,
which checks it and reports it in words. vswctl sets, reads, exports,
imports and compares the settings by name, without the menus, for scripts.")
# dpkg-shlibdeps (from dpkg-dev) works out the libraries the programs need;
# the terminal database comes from ncurses-base, which every system has.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
