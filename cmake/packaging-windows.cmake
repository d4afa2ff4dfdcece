# The Windows zip: the programs side by side, the README and a short text on
# running them, in a folder named like the zip.
#   cmake --preset windows && cmake --build --preset windows
#   (cd build-windows && cpack -G ZIP)   # vswsetup-<version>-win64.zip

install(TARGETS vswsetup wrtset vswctl RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
# CR LF line ends, so that every Windows editor shows the lines.
file(READ ${CMAKE_CURRENT_LIST_DIR}/windows/RUNNING.txt vsw_running)
string(REPLACE "@VERSION@" "${PROJECT_VERSION}" vsw_running "${vsw_running}")
string(REPLACE "\n" "\r\n" vsw_running "${vsw_running}")
file(WRITE ${CMAKE_BINARY_DIR}/RUNNING.txt "${vsw_running}")
install(FILES ${CMAKE_BINARY_DIR}/RUNNING.txt DESTINATION .)

set(CPACK_PACKAGE_NAME vswsetup)
set(CPACK_PACKAGE_VENDOR "vswsetup developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME vswsetup-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
