# Helpers that keep each folder its own target, so a layer can only use what
# it links: `engine` targets never link `game` ones.

set(INKWAY_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# inkway_module(<target> DIR <folder> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# A static library from every .cpp in <folder>; headers are included as
# "engine/core/scene.h" from the repository root. DEPS are what its public
# headers need; PRIVATE_DEPS (third-party libraries the module wraps) reach
# only its own sources, so code above it cannot include them by accident.
function(inkway_module target)
  cmake_parse_arguments(M "" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${M_DIR}/*.cpp")
  if(NOT sources)
    # Header-only (or not yet written) module.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${M_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_compile_options(${target} PRIVATE ${INKWAY_WARNINGS})
  target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
endfunction()

# inkway_test(<target> DIR <tests folder> [DEPS <targets...>])
# One GoogleTest executable from every .cpp in the folder. A test that looks
# below the engine (the database file, the SDL surface) names that library
# in DEPS itself.
function(inkway_test target)
  cmake_parse_arguments(T "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${T_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${INKWAY_WARNINGS})
  target_link_libraries(${target} PRIVATE ${T_DEPS} inkway_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "INKWAY_RESOURCES=${CMAKE_SOURCE_DIR}/resources")
endfunction()
