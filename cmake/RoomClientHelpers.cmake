include(GoogleTest)

# Sets <out> to TRUE when any of the libraries, or what they link, is Qt: such a program is
# built as position-independent code (Qt asks for -fPIC), and so must its precompiled header.
function(rc_links_qt out)
  set(found FALSE)
  set(queue ${ARGN})
  set(seen "")
  while(queue AND NOT found)
    list(POP_FRONT queue lib)
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib MATCHES "^Qt6::|^rc_gui$|^rc_app$")
      set(found TRUE)
    elseif(TARGET ${lib})
      get_target_property(aliased ${lib} ALIASED_TARGET)
      if(aliased)
        list(APPEND queue ${aliased})
      endif()
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(linked ${lib} ${property})
        if(linked)
          foreach(l ${linked})
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
            list(APPEND queue ${l})
          endforeach()
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# rc_add_test(NAME <target> LABEL <unit|e2e|gui> SOURCES ... LIBS ... [PROPERTIES ...])
# Builds one GoogleTest program and registers each of its cases with CTest under the label.
function(rc_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE
    RC_SOURCE_DIR="${PROJECT_SOURCE_DIR}" RC_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Helpers every test may share ("fixtures/...").
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Every test compiles with -pthread, so that one precompiled header serves them all.
  target_compile_options(${T_NAME} PRIVATE -pthread)
  if(TARGET rc_test_pch)
    rc_links_qt(with_qt ${T_LIBS})
    if(with_qt)
      target_precompile_headers(${T_NAME} REUSE_FROM rc_test_pch_pic)
    else()
      target_precompile_headers(${T_NAME} REUSE_FROM rc_test_pch)
    endif()
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ${T_PROPERTIES})
endfunction()

# rc_add_fuzzer(NAME <target> SOURCES ... LIBS ...): only in a ROOMCLIENT_FUZZ build.
function(rc_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ROOMCLIENT_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer-no-link)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY RC_FUZZERS ${F_NAME})
endfunction()

# In the sanitizer build, code that runs once per test (the tests themselves, windows, tools,
# benchmarks) compiles at -O0: optimising it costs about twice the compile time and saves
# nothing a test run notices. The libraries the tests drive hard stay at the build type's -O1.
macro(rc_unoptimised_in_sanitizer_build)
  if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
    add_compile_options(-O0)
  endif()
endmacro()

# The test framework and every record, precompiled once for all test programs instead of
# parsed again in each test file (about a quarter of a test file's compile time). A header
# precompiled for position-independent code serves only such code, so the programs with
# windows (Qt asks for -fPIC) have a host of their own. Clang only: it takes a header
# precompiled with fewer definitions than the file that uses it has.
function(rc_test_pch_hosts)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  foreach(host rc_test_pch rc_test_pch_pic)
    add_library(${host} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_host.cpp)
    target_link_libraries(${host} PRIVATE rc_proto GTest::gtest GTest::gmock)
    target_compile_definitions(${host} PRIVATE
      RC_SOURCE_DIR="${PROJECT_SOURCE_DIR}" RC_BINARY_DIR="${PROJECT_BINARY_DIR}")
    target_compile_options(${host} PRIVATE -pthread)
    target_precompile_headers(${host} PRIVATE
      <gtest/gtest.h> <gmock/gmock.h>
      <algorithm> <chrono> <cstdint> <functional> <map> <memory> <optional> <set> <string>
      <thread> <vector>
      "${PROJECT_SOURCE_DIR}/src/proto/records.h")
  endforeach()
  target_compile_options(rc_test_pch_pic PRIVATE -fPIC)
endfunction()
