# Small helpers so that each folder's CMakeLists stays two lines long.

# morsela_library(NAME [DEPS...] [NATIVE_ONLY FILES...] [ONLY FILES...] [EXCEPT FILES...]): every
# .cpp directly in this folder becomes library NAME. Files named *Web.cpp are the browser's side
# of something and are built only there; the NATIVE_ONLY files (SDL, SQLite, processes) are left
# out of the browser build. ONLY and EXCEPT split a folder into two libraries (a part the
# display module alone needs beside one the whole program uses).
function(morsela_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "NATIVE_ONLY;ONLY;EXCEPT")
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(arg_ONLY)
    list(TRANSFORM arg_ONLY PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    set(sources ${arg_ONLY})
  endif()
  foreach(file IN LISTS arg_EXCEPT)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endforeach()
  if(EMSCRIPTEN)
    foreach(file IN LISTS arg_NATIVE_ONLY)
      list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    endforeach()
  else()
    list(FILTER sources EXCLUDE REGEX "Web\\.cpp$")
  endif()
  set(deps ${arg_UNPARSED_ARGUMENTS})
  if(NOT sources)
    add_library(${name} INTERFACE)  # header-only so far
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${deps})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${deps})
  target_compile_definitions(${name} PUBLIC MORSELA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# morsela_tests(NAME [GL] [DEPS...]): every .cpp directly in this folder becomes one GoogleTest
# executable NAME, registered with CTest test by test. GL marks tests that draw with the real
# GL driver: under the sanitizers their leak check is off, because Mesa leaves a few
# allocations behind in driver modules it has unloaded, which no suppression can name.
function(morsela_tests name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()  # a folder whose tests are still to be written
  endif()
  set(deps ${ARGN})
  set(environment "")
  if("GL" IN_LIST deps)
    list(REMOVE_ITEM deps GL)
    if(MORSELA_ASAN)
      set(environment ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
    endif()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${deps} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ${environment})
endfunction()
