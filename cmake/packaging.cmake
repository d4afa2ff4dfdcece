# Installation and the Debian package.
#   cmake --install <build> --prefix /usr/local
#   (cd <build> && cpack -G DEB)      # in a Release build without sanitizers
#   (cd <build> && cpack -G TGZ)      # the same files as vswsetup-<version>-Linux.tar.gz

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

# Manual pages go in compressed, as Debian's policy wants them; -n keeps the
# name and time out of the archive, so the same page gives the same bytes.
find_program(VSW_GZIP gzip)
set(vsw_man_pages vswsetup.1 WRTSET.EXE.1 vswctl.1)
if(VSW_GZIP)
  set(vsw_man_gz)
  foreach(page ${vsw_man_pages})
    set(gz ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${gz}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${VSW_GZIP} -9nc ${CMAKE_SOURCE_DIR}/docs/man/${page} > ${gz}
      DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}
      COMMENT "Compressing the manual page ${page}")
    list(APPEND vsw_man_gz ${gz})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${vsw_man_gz})
  install(FILES ${vsw_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  list(TRANSFORM vsw_man_pages PREPEND ${CMAKE_SOURCE_DIR}/docs/man/)
  install(FILES ${vsw_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Tab completion for vswctl: its commands, setting names and values.
install(FILES ${CMAKE_SOURCE_DIR}/tools/completion/vswctl
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(CPACK_PACKAGE_NAME vswsetup)
set(CPACK_PACKAGE_VENDOR "vswsetup developers")
set(CPACK_PACKAGE_CONTACT "vswsetup developers <vswsetup@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set-up utility for the VSW settings of RT42-600/650 dot-matrix printers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The package, and the same files as a tar.gz for other systems.
set(CPACK_GENERATOR DEB TGZ)

set(CPACK_DEBIAN_PACKAGE_NAME vswsetup)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long text; CPack puts the summary above it and indents it for the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "vswsetup edits the 27 VSW settings, held in 32 bytes, of the RT42-600/650 printers (emulation,
fonts, character tables, print quality and pitch, paper handling, margins,
line spacing, form length) through cascading pop-up menus on an 80x25 colour
text screen in the terminal. SAVE writes the 35-byte settings record to
TEMP.FIL and runs WRTSET.EXE, which checks it and reports it in words.
vswctl sets, reads, exports, imports and compares the settings by name,
without the menus, for scripts.")
# dpkg-shlibdeps (from dpkg-dev) works out the libraries the programs need;
# a statically linked vswsetup needs none, only the terminal database.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ncurses-base")

include(CPack)
