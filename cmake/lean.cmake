# The lean build of every shipped program. Without sanitizers and outside a
# distribution's package (VSW_LEAN), a program and every library of ours it
# links are made for size, what no one calls is dropped at the link, and the
# program is linked statically where the system allows it: a static binary
# maps and touches a fraction of the shared libraries' pages, which were
# most of its resident memory, and needs no loader. Where a static C
# library cannot be linked, the C++ runtime alone is. Sanitizer builds keep
# the shared runtime their interceptors expect; the Windows build is linked
# statically by its toolchain file.

if(VSW_LEAN AND NOT WIN32)
  option(VSW_STATIC "Link the programs statically where the system allows it" ON)
endif()

# vsw_static_link_works(result [library...]): whether a program linking these
# libraries links statically here; OFF outside the lean build, on Windows and
# with VSW_STATIC off.
function(vsw_static_link_works result)
  set(works OFF)
  if(VSW_LEAN AND VSW_STATIC AND NOT WIN32)
    string(MAKE_C_IDENTIFIER "VSW_STATIC_LINK_WORKS_${ARGN}" checked)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static)
    set(CMAKE_REQUIRED_LIBRARIES ${ARGN})
    check_cxx_source_compiles("int main() { return 0; }" ${checked})
    set(works ${${checked}})
  endif()
  set(${result} ${works} PARENT_SCOPE)
endfunction()

# The static libraries of this project that `target` links, directly or
# through others.
function(vsw_project_libraries result target)
  set(found)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET "${link}" OR link IN_LIST found)
        continue()
      endif()
      get_target_property(imported ${link} IMPORTED)
      if(imported)
        continue()
      endif()
      list(APPEND found ${link})
      list(APPEND pending ${link})
    endforeach()
  endwhile()
  set(libraries)
  foreach(lib IN LISTS found)
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND libraries ${lib})
    endif()
  endforeach()
  set(${result} ${libraries} PARENT_SCOPE)
endfunction()

# vsw_lean_program(target [STATIC_WITH library...]): the lean build of one
# program, called once its libraries are linked; STATIC_WITH names the
# system libraries that must link statically too for a static program.
function(vsw_lean_program target)
  if(NOT VSW_LEAN)
    return()
  endif()
  cmake_parse_arguments(L "" "" "STATIC_WITH" ${ARGN})
  vsw_project_libraries(libraries ${target})
  foreach(part ${target} ${libraries})
    target_compile_options(${part} PRIVATE -Os -ffunction-sections -fdata-sections)
  endforeach()
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
  if(WIN32)
    return()
  endif()
  vsw_static_link_works(static ${L_STATIC_WITH})
  if(static)
    target_link_options(${target} PRIVATE -static)
  else()
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
