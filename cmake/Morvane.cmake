# Helpers shared by every folder's CMakeLists.txt.

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
function(morvane_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${child})
    # A build folder inside the checkout is never a source folder.
    if(IS_DIRECTORY ${path} AND EXISTS ${path}/CMakeLists.txt AND NOT EXISTS ${path}/CMakeCache.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# morvane_library(name SOURCES ... [PUBLIC libs...] [PRIVATE libs...] [PCH headers...])
function(morvane_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC;PRIVATE;PCH" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
  if(A_PCH)
    target_precompile_headers(${name} PRIVATE ${A_PCH})
  endif()
endfunction()

# morvane_test(name SOURCES ... LIBS ... [NOQT] [TIMEOUT seconds] [SPLIT tests...] [DESKTOP tests...])
# Qt tests get a main that makes a QApplication on the offscreen platform with its own HOME and XDG folders.
# SPLIT names long-running tests (by their name without the suite) that each run as a ctest test of their own,
# name_test; the program's other tests run under its own name.
# DESKTOP names tests that need what only a desktop has (a real drag): the offscreen run skips them, and each runs
# again as name_test_on_desktop (ctest label "desktop") on the X platform on a private virtual display with a window
# manager (scripts/on-virtual-desktop), where MORVANE_TEST_ON_DESKTOP=1 makes such a skip a failure.
function(morvane_test name)
  cmake_parse_arguments(A "NOQT" "TIMEOUT" "SOURCES;LIBS;SPLIT;DESKTOP" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(A_NOQT)
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest_main)
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} mv_testmain GTest::gmock)
  endif()
  add_dependencies(${name} mv_test_locales)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set(tests ${name})
  set(rest "")
  foreach(part ${A_SPLIT})
    add_test(NAME ${name}_${part} COMMAND ${name} --gtest_filter=*.${part})
    list(APPEND tests ${name}_${part})
    string(APPEND rest ":*.${part}")
  endforeach()
  if(rest)
    string(SUBSTRING "${rest}" 1 -1 rest)
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=-${rest})
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;QTWEBENGINE_DISABLE_SANDBOX=1")
  foreach(part ${A_DESKTOP})
    add_test(NAME ${name}_${part}_on_desktop
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/on-virtual-desktop $<TARGET_FILE:${name}> --gtest_filter=*.${part})
    set_tests_properties(${name}_${part}_on_desktop PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS desktop
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;QT_QUICK_BACKEND=software;QTWEBENGINE_DISABLE_SANDBOX=1;MORVANE_TEST_ON_DESKTOP=1")
  endforeach()
endfunction()

# morvane_benchmark(name SOURCES ... LIBS ...)
function(morvane_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT MORVANE_BENCHMARKS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${A_LIBS} mv_benchsupport benchmark::benchmark)
endfunction()
