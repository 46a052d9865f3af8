# Adds DIR if it has a CMakeLists.txt; otherwise looks through its sub-folders, in name order,
# the same way. Each area of the code owns its own build file.
function(facility_add_subdirectories dir)
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/${dir}"
       "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}")
      facility_add_subdirectories(${dir}/${child})
    endif()
  endforeach()
endfunction()

# From a folder that has a build file of its own: adds each of its sub-folders the same way.
function(facility_add_child_directories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
       "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}")
      facility_add_subdirectories(${child})
    endif()
  endforeach()
endfunction()

# facility_add_test(NAME SOURCES... LIBS ...): a GoogleTest executable registered with ctest.
function(facility_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # The leak suppressions go straight into the program: inside a static library nothing would
  # pull their object in.
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} facility_test_main facility_leak_suppressions
    GTest::gtest GTest::gmock)
  set_property(GLOBAL APPEND PROPERTY FACILITY_PROGRAMS ${name})
  # Parameterised tests are named by their suite's name generator, not by the raw bytes of their
  # parameter.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "FACILITY_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  # Discovery flattens a list of labels into the other properties, so the labels are set on the
  # discovered tests afterwards.
  if(ARG_LABELS)
    set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${labels_file}"
      "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
  endif()
endfunction()

# facility_add_benchmark(NAME SOURCES... LIBS ...)
function(facility_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_property(GLOBAL APPEND PROPERTY FACILITY_PROGRAMS ${name})
endfunction()

# facility_add_fuzzer(NAME SOURCES... LIBS ...): a libFuzzer target (FACILITY_FUZZ builds only).
function(facility_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY FACILITY_PROGRAMS ${name})
endfunction()

# facility_types(LIBRARY HEADER FUNCTION): the library's registration function, declared in
# HEADER, which makes its components and asset loaders known to content. The game's main calls
# them in layer order; test and benchmark programs get theirs from facility_write_program_types.
function(facility_types target header function)
  set_target_properties(${target} PROPERTIES
    FACILITY_TYPES_HEADER ${header} FACILITY_TYPES_FUNCTION ${function})
endfunction()

# Depth first over what TARGET links, dependencies before dependents: the registration
# functions of the libraries met, in layer order.
function(_facility_collect_types target)
  if(NOT TARGET ${target})
    return()
  endif()
  get_property(seen GLOBAL PROPERTY _FACILITY_SEEN)
  if(target IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _FACILITY_SEEN ${target})
  get_target_property(imported ${target} IMPORTED)
  if(imported)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(dependencies ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(dependencies ${target} LINK_LIBRARIES)
  endif()
  foreach(dependency IN LISTS dependencies)
    _facility_collect_types(${dependency})
  endforeach()
  get_target_property(function ${target} FACILITY_TYPES_FUNCTION)
  if(function)
    get_target_property(header ${target} FACILITY_TYPES_HEADER)
    set_property(GLOBAL APPEND PROPERTY _FACILITY_HEADERS ${header})
    set_property(GLOBAL APPEND PROPERTY _FACILITY_FUNCTIONS ${function})
  endif()
endfunction()

# Gives each test and benchmark program that runs a World its RegisterProgramTypes: the
# registration functions of every library it links, in layer order. Called once every target
# is defined.
function(facility_write_program_types)
  get_property(programs GLOBAL PROPERTY FACILITY_PROGRAMS)
  foreach(program IN LISTS programs)
    set_property(GLOBAL PROPERTY _FACILITY_SEEN "")
    set_property(GLOBAL PROPERTY _FACILITY_HEADERS "")
    set_property(GLOBAL PROPERTY _FACILITY_FUNCTIONS "")
    _facility_collect_types(${program})
    get_property(seen GLOBAL PROPERTY _FACILITY_SEEN)
    if(NOT "facility_engine_testing" IN_LIST seen)
      continue()
    endif()
    get_property(headers GLOBAL PROPERTY _FACILITY_HEADERS)
    get_property(functions GLOBAL PROPERTY _FACILITY_FUNCTIONS)
    set(includes "")
    foreach(header IN LISTS headers)
      string(APPEND includes "#include \"${header}\"\n")
    endforeach()
    set(calls "")
    foreach(function IN LISTS functions)
      string(APPEND calls "        ${function}();\n")
    endforeach()
    set(file "${CMAKE_BINARY_DIR}/program_types/${program}.cpp")
    file(CONFIGURE OUTPUT "${file}" CONTENT "// Written by the build: the registration functions of what ${program} links.
${includes}#include \"engine/testing/Testing.h\"

void engine::testing::RegisterProgramTypes() {
    static const bool registered = [] {
${calls}        return true;
    }();
    (void)registered;
}

// Also before main, so a test may look a type up before its first World.
namespace {
[[maybe_unused]] const bool registeredAtStart = (engine::testing::RegisterProgramTypes(), true);
}
" @ONLY)
    target_sources(${program} PRIVATE "${file}")
  endforeach()
endfunction()
