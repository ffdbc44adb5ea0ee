# Work in progress can be left out of a developer's build with
# -DVRK_EXCLUDE_REGEX=<regex over file paths>.
set(VRK_EXCLUDE_REGEX "" CACHE STRING "Source files to leave out of this build")

# One static library per subsystem folder: every .cpp of the folder belongs to it.
function(vrk_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(VRK_EXCLUDE_REGEX)
    list(FILTER _src EXCLUDE REGEX "${VRK_EXCLUDE_REGEX}")
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One Qt Test executable per test folder; every tst_<name>.cpp in it is one
# test class, registered with CTest as <folder>.<name>.
function(vrk_test_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB _extra CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(VRK_EXCLUDE_REGEX)
    list(FILTER _tests EXCLUDE REGEX "${VRK_EXCLUDE_REGEX}")
  endif()
  if(NOT _tests)
    return()
  endif()
  set(exe tst_${folder})
  add_executable(${exe} ${_tests} ${_extra})
  target_link_libraries(${exe} PRIVATE vrk_test_support ${ARG_DEPS})
  foreach(t ${_tests})
    get_filename_component(base ${t} NAME_WE)
    string(REGEX REPLACE "^tst_" "" tname ${base})
    set_source_files_properties(${t} PROPERTIES COMPILE_DEFINITIONS "VRK_TEST_NAME=\"${tname}\"")
    add_test(NAME ${folder}.${tname} COMMAND ${exe} ${tname})
    set_tests_properties(${folder}.${tname} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VRK_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output"
      TIMEOUT 300)
  endforeach()
endfunction()
