# Shared helpers for the project's targets.

# Warnings are errors for the project's own code only; third-party headers come in as system headers.
# The fuzz build uses clang, whose warnings differ; there they are reported, not fatal.
function(larchwise_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(NOT LARCHWISE_FUZZ)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Test code runs once per test: it compiles without optimisation, which halves its build, while the
# code under test keeps the build's. Targets sharing a precompiled header must agree on this.
function(larchwise_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# Collects the sources of the given folders (relative to src/) into a target.
# Globbing keeps new files from touching shared build files; CONFIGURE_DEPENDS re-globs on build.
# EXCLUDE takes a regular expression of paths to leave out.
function(larchwise_collect_sources target)
  cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
  foreach(folder IN LISTS ARG_UNPARSED_ARGUMENTS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
    if(ARG_EXCLUDE)
      list(FILTER found EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    target_sources(${target} PRIVATE ${found})
  endforeach()
endfunction()

# Adds one GoogleTest executable per test folder and label.
#   files named *_x11_test.cpp run under the private X display (label x11),
#   *_gui_test.cpp with Qt offscreen (label gui), *_pg_test.cpp against the private PostgreSQL
#   cluster (label pg), *_firefox_test.cpp against a real headless Firefox (label firefox),
#   *_chromium_test.cpp against a real headless Chromium (label chromium), every other *_test.cpp is
#   a plain unit test (label unit).
# Every test has a time limit, so a hang is a failure with a message, never a stuck run: the limit
# of its label, generous enough for a machine loaded by other work.
set(LARCHWISE_TEST_TIMEOUT_unit 120)
set(LARCHWISE_TEST_TIMEOUT_gui 120)
set(LARCHWISE_TEST_TIMEOUT_x11 120)
set(LARCHWISE_TEST_TIMEOUT_pg 120)
set(LARCHWISE_TEST_TIMEOUT_firefox 180)
set(LARCHWISE_TEST_TIMEOUT_chromium 180)
function(larchwise_add_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  set(x11)
  set(gui)
  set(pg)
  set(firefox)
  set(chromium)
  set(unit)
  foreach(f IN LISTS all)
    if(f MATCHES "_x11_test\\.cpp$")
      list(APPEND x11 ${f})
    elseif(f MATCHES "_gui_test\\.cpp$")
      list(APPEND gui ${f})
    elseif(f MATCHES "_pg_test\\.cpp$")
      list(APPEND pg ${f})
    elseif(f MATCHES "_firefox_test\\.cpp$")
      list(APPEND firefox ${f})
    elseif(f MATCHES "_chromium_test\\.cpp$")
      list(APPEND chromium ${f})
    else()
      list(APPEND unit ${f})
    endif()
  endforeach()
  string(REPLACE "/" "_" name ${folder})
  foreach(label unit x11 gui pg firefox chromium)
    if(${label} AND label IN_LIST LARCHWISE_TEST_LABELS)
      set(exe test_${name}_${label})
      add_executable(${exe} ${${label}})
      larchwise_warnings(${exe})
      larchwise_test_code(${exe})
      target_link_libraries(${exe} PRIVATE ${ARG_LIBS} larchwise_test_support larchwise_test_main GTest::gmock)
      target_compile_definitions(${exe} PRIVATE "LARCHWISE_TEST_FIXTURES=\"${CMAKE_CURRENT_SOURCE_DIR}/fixtures\"")
      # Binaries linking Qt (directly or through the views' library) compile position-independent
      # and cannot reuse the shared header.
      if(label STREQUAL "gui" OR ARG_LIBS MATCHES "Qt6::|larchwise_ui")
        target_precompile_headers(${exe} PRIVATE ${LARCHWISE_TEST_PCH})
      else()
        target_precompile_headers(${exe} REUSE_FROM larchwise_test_support)
      endif()
      set(env "")
      if(label STREQUAL "gui")
        set(env "QT_QPA_PLATFORM=offscreen")
      elseif(label STREQUAL "x11")
        set(env "LARCHWISE_TEST_GUARD_DESKTOPS=1")
      endif()
      gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        # Listing the tests of a sanitizer build on a loaded machine can take longer than the default 5 s.
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${label} ENVIRONMENT "${env}" TIMEOUT ${LARCHWISE_TEST_TIMEOUT_${label}}
        TEST_PREFIX "${name}.")
    endif()
  endforeach()
endfunction()
