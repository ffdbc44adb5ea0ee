# Work in progress can be left out of a developer's build with
# -DVRK_EXCLUDE_REGEX=<regex over file paths>.
set(VRK_EXCLUDE_REGEX "" CACHE STRING "Source files to leave out of this build")

# One static library per subsystem folder: every .cpp of the folder belongs to it.
# With UI_FILES (file name patterns of the folder) a folder gives two: <name>,
# every other file, which links no Qt Widgets, and <name>_ui, the listed files
# that show windows, above it (it links <name>, UI_DEPS and Qt Widgets).
function(vrk_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;UI_FILES;UI_DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_ui "")
  foreach(_pattern ${ARG_UI_FILES})
    file(GLOB _matched CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${_pattern})
    list(APPEND _ui ${_matched})
  endforeach()
  if(_ui)
    list(REMOVE_ITEM _src ${_ui})
  endif()
  if(VRK_EXCLUDE_REGEX)
    list(FILTER _src EXCLUDE REGEX "${VRK_EXCLUDE_REGEX}")
    list(FILTER _ui EXCLUDE REGEX "${VRK_EXCLUDE_REGEX}")
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_UI_FILES)
    add_library(${name}_ui STATIC ${_ui})
    target_include_directories(${name}_ui PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_ui PUBLIC ${name} ${ARG_UI_DEPS} Qt6::Widgets)
  endif()
endfunction()

# One Qt Test executable per test folder; every tst_<name>.cpp in it is one
# test class, registered with CTest as <folder>.<name>. The executable links
# no Qt Widgets unless UI is given. UI_TESTS names the classes that show
# windows: they go into a second executable, tst_<folder>_ui, which links
# UI_DEPS and the windowed test support, so the rest stays widget-free.
function(vrk_test_folder folder)
  cmake_parse_arguments(ARG "UI" "" "DEPS;UI_TESTS;UI_DEPS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB _extra CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(VRK_EXCLUDE_REGEX)
    list(FILTER _tests EXCLUDE REGEX "${VRK_EXCLUDE_REGEX}")
  endif()
  set(_plain_tests "")
  set(_ui_tests "")
  foreach(t ${_tests})
    get_filename_component(base ${t} NAME_WE)
    string(REGEX REPLACE "^tst_" "" tname ${base})
    if(tname IN_LIST ARG_UI_TESTS)
      list(APPEND _ui_tests ${t})
    else()
      list(APPEND _plain_tests ${t})
    endif()
  endforeach()
  set(_support vrk_test_support)
  if(ARG_UI)
    set(_support vrk_test_support_ui)
  endif()
  _vrk_test_executable(tst_${folder} ${folder} "${_plain_tests}" "${_extra}" ${_support} ${ARG_DEPS})
  _vrk_test_executable(tst_${folder}_ui ${folder} "${_ui_tests}" "${_extra}" vrk_test_support_ui
                       ${ARG_DEPS} ${ARG_UI_DEPS})
endfunction()

function(_vrk_test_executable exe folder tests extra)
  if(NOT tests)
    return()
  endif()
  add_executable(${exe} ${tests} ${extra})
  target_link_libraries(${exe} PRIVATE ${ARGN})
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    string(REGEX REPLACE "^tst_" "" tname ${base})
    set_source_files_properties(${t} PROPERTIES COMPILE_DEFINITIONS "VRK_TEST_NAME=\"${tname}\"")
    add_test(NAME ${folder}.${tname} COMMAND ${exe} ${tname})
    set_tests_properties(${folder}.${tname} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VRK_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output"
      TIMEOUT 300)
  endforeach()
endfunction()
