# Helpers shared by every folder of the tree.
include_guard(GLOBAL)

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

# qbx_add_test(name SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT VAR=value ...])
# A GoogleTest binary whose tests CTest discovers one by one. The shared test
# main gives each test process its own settings, data and runtime folders;
# Qt runs on its offscreen platform.
function(qbx_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT QBX_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qbx_testmain GTest::gtest GTest::gmock)
  set(labels ${ARG_LABELS})
  if("threads" IN_LIST labels)
    add_dependencies(thread_tests ${name})
  endif()
  # Qt draws offscreen in every test (real fonts, no display needed); a test
  # that wants a real X server sets QT_QPA_PLATFORM itself.
  set(properties TIMEOUT 300 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  if(labels)
    list(APPEND properties LABELS "${labels}")
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  # NO_PRETTY_VALUES: parameterised names stay the same from build to build.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# qbx_expected_assertions(program expression...)
# The stopgap list of cmake/ExpectedAssertions.cmake: assertions (matched
# whole) that do not fail that test program's tests.
function(qbx_expected_assertions program)
  set_property(GLOBAL APPEND PROPERTY QBX_EXPECTED_PROGRAMS ${program})
  set_property(GLOBAL PROPERTY QBX_EXPECTED_ASSERTIONS_${program} "${ARGN}")
endfunction()

# Each listed program gets a source that holds its list while it runs.
function(_qbx_expected_assertion_sources)
  get_property(programs GLOBAL PROPERTY QBX_EXPECTED_PROGRAMS)
  foreach(program IN LISTS programs)
    if(NOT TARGET ${program})
      continue()
    endif()
    get_property(expressions GLOBAL PROPERTY QBX_EXPECTED_ASSERTIONS_${program})
    set(texts "")
    foreach(expression IN LISTS expressions)
      string(REPLACE "\\" "\\\\" expression "${expression}")
      string(REPLACE "\"" "\\\"" expression "${expression}")
      string(APPEND texts "     \"${expression}\",\n")
    endforeach()
    get_target_property(folder ${program} BINARY_DIR)
    set(source "${folder}/${program}_expected_assertions.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT
"// Made from cmake/ExpectedAssertions.cmake: the stopgap list of ${program}.
#include \"tests/support/assertions.h\"

namespace {
const testsupport::CExpectedAssertions g_stopgap({
${texts}    },
    testsupport::CExpectedAssertions::Match::Whole);
}  // namespace
" @ONLY)
    target_sources(${program} PRIVATE "${source}")
  endforeach()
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
  set_tests_properties(${ctest_name} PROPERTIES TIMEOUT 600 ENVIRONMENT QT_QPA_PLATFORM=offscreen
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [1-9]"
    FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
  if(ARG_LABELS)
    set_tests_properties(${ctest_name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# qbx_install_program(target)
# Installs a program into bin/ (a library that a program opens into the
# project's own library folder) and every shared library of the project
# that it needs, through all their links, into that folder.
function(qbx_install_program target)
  set(libraries)
  # Static and object libraries are walked through: the shared ones they
  # link come into the program too.
  set(seen ${target})
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(links ${current} LINK_LIBRARIES)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET "${link}" OR link IN_LIST seen)
        continue()
      endif()
      get_target_property(type ${link} TYPE)
      get_target_property(imported ${link} IMPORTED)
      if(imported)
        continue()
      endif()
      if(type STREQUAL "SHARED_LIBRARY")
        list(APPEND libraries ${link})
      endif()
      if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
        list(APPEND seen ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  # platform/gdi loads its drawing engine from its own folder.
  if(platform_gdi IN_LIST libraries AND NOT platform_gdiqt IN_LIST libraries)
    list(APPEND libraries platform_gdiqt)
  endif()
  # And the engine its printing module.
  if(platform_gdiqt IN_LIST libraries AND NOT platform_gdiprint IN_LIST libraries)
    list(APPEND libraries platform_gdiprint)
  endif()
  # platform/browser opens its web engine module from its own folder.
  if(platform_browser IN_LIST libraries AND NOT platform_browserweb IN_LIST libraries)
    list(APPEND libraries platform_browserweb)
  endif()
  # A program goes into bin/; a library a program opens itself, with the
  # others.
  get_target_property(own ${target} TYPE)
  if(own STREQUAL "SHARED_LIBRARY" OR own STREQUAL "MODULE_LIBRARY")
    list(APPEND libraries ${target})
  else()
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  install(TARGETS ${libraries} LIBRARY DESTINATION ${QBX_INSTALL_LIBDIR})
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
    # Not built here, but its sources still answer to the layer check.
    set(record "target\t${name}\tEXECUTABLE\n")
    foreach(source IN LISTS ARG_SOURCES)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
      string(APPEND record "source\t${name}\t${source}\n")
    endforeach()
    foreach(lib IN LISTS ARG_LIBS)
      string(APPEND record "link\t${name}\t${lib}\n")
    endforeach()
    set_property(GLOBAL APPEND_STRING PROPERTY QBX_LAYER_RECORDS "${record}")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  add_dependencies(fuzzers ${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # LeakSanitizer cannot walk the thread-local storage of a library opened
  # while the program runs (its tracer crashes on Qt's): the drawing engine,
  # which platform/gdi opens with the first call that draws, comes in at
  # the start instead.
  target_link_libraries(${name} PRIVATE platform_gdiqt)
  # scripts/test runs every fuzzer listed here on its corpus for a while.
  file(APPEND ${PROJECT_BINARY_DIR}/fuzzers.txt "${name} ${ARG_CORPUS} ${ARG_SECONDS}\n")
endfunction()

# The layer check (scripts/check-layers) reads layers.tsv in the build folder:
# for each target its type, sources, links and include folders, one
# tab-separated fact a line, written when the configuration is done.
function(_qbx_layer_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _qbx_layer_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_qbx_write_layers)
  _qbx_layer_targets("${CMAKE_SOURCE_DIR}" targets)
  set(properties SOURCES LINK_LIBRARIES INTERFACE_LINK_LIBRARIES INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
  set(kinds source link interface include interface_include)
  set(text "root\tsource\t${CMAKE_SOURCE_DIR}\nroot\tbinary\t${CMAKE_BINARY_DIR}\n")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    string(APPEND text "target\t${target}\t${type}\n")
    foreach(property kind IN ZIP_LISTS properties kinds)
      get_target_property(values ${target} ${property})
      if(NOT values)
        continue()
      endif()
      foreach(value IN LISTS values)
        if(kind STREQUAL "source")
          cmake_path(ABSOLUTE_PATH value BASE_DIRECTORY "${dir}")
        endif()
        string(APPEND text "${kind}\t${target}\t${value}\n")
      endforeach()
    endforeach()
  endforeach()
  get_property(records GLOBAL PROPERTY QBX_LAYER_RECORDS)
  string(APPEND text "${records}")
  file(WRITE "${CMAKE_BINARY_DIR}/layers.tsv" "${text}")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _qbx_write_layers)

# A program that links platform/gdi may draw (and print), and the drawing
# engine that the library then loads, with its printing module, is no link
# of its: every program is built after them.
function(_qbx_engine_dependencies)
  if(NOT TARGET platform_gdiqt)
    return()
  endif()
  _qbx_layer_targets("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      add_dependencies(${target} platform_gdiqt)
      if(TARGET platform_gdiprint)
        add_dependencies(${target} platform_gdiprint)
      endif()
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _qbx_engine_dependencies)

# After the layer records: the stopgap sources, made in the build folder,
# are no part of the layer check.
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _qbx_expected_assertion_sources)
