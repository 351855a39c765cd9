# Cross build for 64-bit Windows with mingw-w64 (posix threads flavour).
# Test binaries run through wine.
#
# Third-party libraries come from the prefix that tools/windeps/windeps.sh
# builds (KIVO_WINDEPS_PREFIX, from the environment on the first configure
# and kept in the cache); nothing is searched outside the mingw-w64 sysroot
# and that prefix, so the build never sees the host's /usr/include.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# glibc declares M_PI and the other POSIX maths constants in every C++
# build; mingw-w64 only on request.
set(CMAKE_C_FLAGS_INIT "-D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "-D_USE_MATH_DEFINES")

if(NOT KIVO_WINDEPS_PREFIX AND DEFINED ENV{KIVO_WINDEPS_PREFIX})
  set(KIVO_WINDEPS_PREFIX "$ENV{KIVO_WINDEPS_PREFIX}" CACHE PATH "Windows builds of the third-party libraries")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KIVO_WINDEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${KIVO_WINDEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib is linked statically like everything else.
set(ZLIB_USE_STATIC_LIBS ON)

# pkg-config (FFmpeg) reads only the prefix's .pc files.
if(KIVO_WINDEPS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${KIVO_WINDEPS_PREFIX}/lib/pkgconfig")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/x86_64-w64-mingw32/lib/pkgconfig")
endif()
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

find_program(KIVO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KIVO_WINE})
# Static runtime so that the test binaries need no DLLs next to them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
