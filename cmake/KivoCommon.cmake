# Shared build settings: warnings, sanitizers, third-party header-only
# libraries, and the helper that declares one library per folder.

set(KIVO_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(KIVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KIVO_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(KIVO_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz targets add the
  # fuzzer's main at link time.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Libraries whose arithmetic runs under round toward zero (console-matching
# computations) are built with these: the compiler must neither fold nor
# contract floating-point operations as if the rounding mode were fixed.
set(KIVO_ROUNDING_FLAGS -frounding-math -ffp-contract=off)

# kivo_round_toward_zero(TARGET): the one place a target gets the flags.
function(kivo_round_toward_zero target)
  target_compile_options(${target} PRIVATE ${KIVO_ROUNDING_FLAGS})
endfunction()

# Every target of sim/ (and the tests and benchmark that compute reference
# results the same way) takes these once, besides the rounding flags: SSE
# arithmetic, so that a float is never held wider than single precision,
# and implicit widening of a float to double as an error (guest floats
# never pass through double).
set(KIVO_SIM_FLAGS -fno-fast-math -Werror=double-promotion)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
  list(APPEND KIVO_SIM_FLAGS -msse2 -mfpmath=sse)
endif()
# Fuzzing: every float operation of the lifted code is the console float
# unit's arithmetic, inlined, a dozen compares each; traced for the
# fuzzer's comparison hints they cost the sim targets two thirds of their
# time and hint at nothing (exponent and mantissa tests). Edge coverage
# stays.
if(KIVO_FUZZ)
  list(APPEND KIVO_SIM_FLAGS -fno-sanitize-coverage=trace-cmp)
endif()
function(kivo_sim_flags target)
  kivo_round_toward_zero(${target})
  target_compile_options(${target} PRIVATE ${KIVO_SIM_FLAGS})
endfunction()

# kivo_fuzz_plain_compares(FILES...): sources whose compares are a
# container's own (pointer and slot tests, bit-map scans, hash steps)
# and say nothing about any input, on the hot path of every script
# member lookup. Traced for the fuzzer's comparison hints they cost the
# menu targets a third of their time; edge coverage and the hints of
# strcmp (the sanitizer's interceptor) stay.
function(kivo_fuzz_plain_compares)
  if(KIVO_FUZZ)
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES
      COMPILE_OPTIONS -fno-sanitize-coverage=trace-cmp)
  endif()
endfunction()

find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/KivoThirdParty.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/KivoEmbed.cmake)

# stb is header-only and lives in /usr/include/stb. A cross build must not
# put /usr/include on its search path, so it sees the stb folder through a
# link of its own.
find_path(KIVO_STB_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(KIVO_STB_INCLUDE ${CMAKE_BINARY_DIR}/stb_include)
if(NOT EXISTS ${KIVO_STB_INCLUDE}/stb)
  file(MAKE_DIRECTORY ${KIVO_STB_INCLUDE})
  file(CREATE_LINK ${KIVO_STB_DIR} ${KIVO_STB_INCLUDE}/stb SYMBOLIC)
endif()

# kivo_library(NAME [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
# One library per folder, made of the folder's own *.cpp files unless
# SOURCES says otherwise (the host layer picks its back end); its public
# header sits in the folder, included by its path from the source root.
function(kivo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KIVO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  # Benchmarks and fuzz targets link every library the build has.
  set_property(GLOBAL APPEND PROPERTY KIVO_LIBRARIES ${name})
endfunction()

# kivo_test(NAME [DISC] [SOURCES ...] DEPS ...)
# A GoogleTest binary, named after the library it tests (test_<library>),
# made of the folder's test_*.cpp files unless SOURCES says otherwise.
# Every case is its own CTest test and process. The Windows build lists
# its cases when the tests run, under wine, whose running server makes a
# process start cheap. DISC: its cases read the engine's test disc, at
# KIVO_FIXTURE_DISC_IMAGE (see tools/fixture-disc).
function(kivo_test name)
  cmake_parse_arguments(ARG "DISC" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KIVO_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kivo_fixture GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    set(_discovery PRE_TEST)
  else()
    set(_discovery POST_BUILD)
  endif()
  set(_properties ENVIRONMENT "KIVO_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(ARG_DISC)
    get_property(_disc GLOBAL PROPERTY KIVO_FIXTURE_DISC_IMAGE)
    get_property(_disc_properties GLOBAL PROPERTY KIVO_FIXTURE_DISC_TESTS)
    add_dependencies(${name} fixture-disc)
    target_compile_definitions(${name} PRIVATE KIVO_FIXTURE_DISC_IMAGE="${_disc}")
    list(APPEND _properties ${_disc_properties})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${_discovery}
    PROPERTIES ${_properties})
endfunction()

# kivo_gl_driver_env(TARGET): adds the GL driver set-up of the drawing
# tests (tests/platform/gl_driver_env.cpp) with the software driver's file
# as this machine has it, and the connection that keeps Xvfb from
# resetting between their windows (tests/platform/x_display_env.cpp).
# Only the native build runs under the leak checker that the set-up
# serves.
function(kivo_gl_driver_env target)
  if(WIN32)
    return()
  endif()
  find_library(KIVO_GL_DRIVER_FILE NAMES swrast_dri.so PATH_SUFFIXES dri)
  if(NOT KIVO_GL_DRIVER_FILE)
    set(KIVO_GL_DRIVER_FILE "swrast_dri.so")
  endif()
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform/gl_driver_env.cpp
    ${CMAKE_SOURCE_DIR}/tests/platform/x_display_env.cpp)
  target_compile_definitions(${target} PRIVATE KIVO_GL_DRIVER_FILE="${KIVO_GL_DRIVER_FILE}")
endfunction()

# kivo_sim_library(NAME [SOURCES ...] [DEPS ...]): a library of sim/, built
# with the sim flags.
function(kivo_sim_library name)
  kivo_library(${name} ${ARGN})
  kivo_sim_flags(${name})
endfunction()

# kivo_vulkan_driver_env(TARGET): the Vulkan counterpart of
# kivo_gl_driver_env (tests/vulkan/vulkan_driver_env.cpp): the loader and
# lavapipe stay loaded, so that leak reports of their start-up name them,
# and the X connection is held as for the GL tests.
function(kivo_vulkan_driver_env target)
  if(WIN32)
    return()
  endif()
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/vulkan/vulkan_driver_env.cpp
    ${CMAKE_SOURCE_DIR}/tests/platform/x_display_env.cpp)
endfunction()
