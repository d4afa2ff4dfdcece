# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread
# model, which std::thread and std::mutex need). The programs are linked
# statically: they need no DLL beyond the ones Windows ships.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VSW_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VSW_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VSW_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VSW_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VSW_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run on this machine through wine, unless the caller names another runner.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VSW_WINE NAMES wine wine64)
  if(VSW_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VSW_WINE})
  endif()
endif()
