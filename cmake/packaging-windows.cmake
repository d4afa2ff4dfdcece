# The Windows zip: the three programs side by side and the Windows readme, in a
# folder named like the zip.
#   cmake --preset windows && cmake --build --preset windows
#   (cd build-windows && cpack -G ZIP)   # vswsetup-<version>-win64.zip

install(TARGETS vswsetup wrtset vswctl RUNTIME DESTINATION .)
# CR LF line ends, so that every Windows editor shows the lines.
file(READ ${CMAKE_SOURCE_DIR}/docs/windows/README.txt vsw_running)
string(REPLACE "@VERSION@" "${PROJECT_VERSION}" vsw_running "${vsw_running}")
string(REPLACE "\n" "\r\n" vsw_running "${vsw_running}")
file(WRITE ${CMAKE_BINARY_DIR}/README.txt "${vsw_running}")
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_PACKAGE_NAME vswsetup)
set(CPACK_PACKAGE_VENDOR "vswsetup developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME vswsetup-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
