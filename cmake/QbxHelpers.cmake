# Helpers shared by every folder of the tree.

# qbx_add_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One shared library per deliverable or stand-in; the folder above the
# library's own is the include root, so headers are included as
# "foundation/QBXException.h" or "platform/wintypes/wintypes.h".
function(qbx_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# qbx_add_test(name SOURCES ... LIBS ... [LABELS ...])
# A GoogleTest binary whose tests CTest discovers one by one. The shared test
# main gives each test process its own settings, data and runtime folders.
function(qbx_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT QBX_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qbx_testmain GTest::gtest GTest::gmock)
  set(labels ${ARG_LABELS})
  if("threads" IN_LIST labels)
    add_dependencies(thread_tests ${name})
  endif()
  set(properties TIMEOUT 300)
  if(labels)
    list(APPEND properties LABELS "${labels}")
  endif()
  # NO_PRETTY_VALUES: parameterised names stay the same from build to build.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# qbx_add_named_test(ctest_name BINARY target FILTER gtest_filter [LABELS ...])
# A CTest case under a fixed name that runs a set of tests of a binary.
function(qbx_add_named_test ctest_name)
  cmake_parse_arguments(ARG "" "BINARY;FILTER" "LABELS" ${ARGN})
  if(NOT QBX_BUILD_TESTS)
    return()
  endif()
  add_test(NAME ${ctest_name} COMMAND ${ARG_BINARY} --gtest_filter=${ARG_FILTER})
  # A filter that matches nothing must not pass: at least one test has to run.
  set_tests_properties(${ctest_name} PROPERTIES TIMEOUT 600
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [1-9]"
    FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
  if(ARG_LABELS)
    set_tests_properties(${ctest_name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# qbx_add_benchmark(name SOURCES ... LIBS ...)
function(qbx_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QBX_BUILD_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# qbx_add_fuzzer(name SOURCES ... LIBS ... [CORPUS dir] [SECONDS n])
# Built only in the fuzz build (clang, -fsanitize=fuzzer,address). CORPUS is
# a folder of the source tree with the starting inputs; scripts/test runs the
# target for SECONDS (default 20).
function(qbx_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS "-")
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  if(NOT QBX_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  add_dependencies(fuzzers ${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # scripts/test runs every fuzzer listed here on its corpus for a while.
  file(APPEND ${PROJECT_BINARY_DIR}/fuzzers.txt "${name} ${ARG_CORPUS} ${ARG_SECONDS}\n")
endfunction()
