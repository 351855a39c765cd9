# Shared build settings: warnings, sanitizers, third-party header-only
# libraries, and the helper that declares one library per folder.

set(KIVO_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(KIVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KIVO_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz targets add the
  # fuzzer's main at link time.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Files whose arithmetic runs under round toward zero (console-matching
# computations) get these: the compiler must neither fold nor contract
# floating-point operations as if the rounding mode were fixed.
set(KIVO_ROUNDING_FLAGS -frounding-math -ffp-contract=off)

find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/KivoThirdParty.cmake)

# stb is header-only and lives in /usr/include/stb. A cross build must not
# put /usr/include on its search path, so it sees the stb folder through a
# link of its own.
find_path(KIVO_STB_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(KIVO_STB_INCLUDE ${CMAKE_BINARY_DIR}/stb_include)
if(NOT EXISTS ${KIVO_STB_INCLUDE}/stb)
  file(MAKE_DIRECTORY ${KIVO_STB_INCLUDE})
  file(CREATE_LINK ${KIVO_STB_DIR} ${KIVO_STB_INCLUDE}/stb SYMBOLIC)
endif()

# kivo_library(NAME folder SOURCES ... [DEPS ...])
# One library per folder; its public header is <folder>/<folder>.h, found
# from the source root.
function(kivo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KIVO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# kivo_test(NAME SOURCES ... DEPS ...)
# A GoogleTest binary; every case is its own CTest test and process. The
# Windows build lists its cases when the tests run, under wine, whose
# running server makes a process start cheap.
function(kivo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KIVO_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kivo_fixture GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    set(_discovery PRE_TEST)
  else()
    set(_discovery POST_BUILD)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${_discovery}
    PROPERTIES ENVIRONMENT "KIVO_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
