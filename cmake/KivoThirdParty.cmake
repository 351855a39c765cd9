# Third-party libraries beyond zlib, stb and SDL2 (which platform/ finds):
#   PkgConfig::FFMPEG   libavformat, libavcodec, libavfilter, libswresample,
#                       libswscale, libavutil
#   libzip::zip         zip reading and writing
#   glslang::glslang, glslang::SPIRV, glslang::glslang-default-resource-limits
#   kivo_volk           volk, compiled here, with the Vulkan headers
# Natively these are Debian's packages; in the Windows build they are the
# static libraries of the windeps prefix (see cmake/mingw-w64.cmake).

find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavfilter libswresample libswscale libavutil)

# libzip: Debian's CMake configuration names the command-line tools of
# other packages, so natively pkg-config is asked. The Windows prefix's
# configuration expects ZLIB::ZLIB to exist already, and its header
# declares the functions as DLL imports unless told the library is static.
if(WIN32)
  find_package(libzip REQUIRED)
  set_property(TARGET libzip::zip APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS ZIP_STATIC)
else()
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
  add_library(libzip::zip ALIAS PkgConfig::LIBZIP)
endif()

find_package(glslang REQUIRED)
# glslang is built without RTTI, so UBSan's check of dynamic types in the
# files that use its classes would need type information it lacks.
if(KIVO_SANITIZE OR KIVO_FUZZ)
  set_property(TARGET glslang::glslang APPEND PROPERTY INTERFACE_COMPILE_OPTIONS -fno-sanitize=vptr)
endif()

find_path(KIVO_VOLK_DIR volk.c REQUIRED)
find_path(KIVO_VULKAN_INCLUDE vulkan/vulkan.h REQUIRED)
add_library(kivo_volk STATIC ${KIVO_VOLK_DIR}/volk.c)
target_include_directories(kivo_volk SYSTEM PUBLIC ${KIVO_VOLK_DIR} ${KIVO_VULKAN_INCLUDE})
target_link_libraries(kivo_volk PUBLIC ${CMAKE_DL_LIBS})
if(WIN32)
  # The Win32 surface entry points are loaded too.
  target_compile_definitions(kivo_volk PRIVATE VK_USE_PLATFORM_WIN32_KHR)
endif()
