# Outside libraries, collected in one interface target the engine links.
# Subsystems include third-party headers only from src/platform/.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)

add_library(corvane_deps INTERFACE)
target_link_libraries(corvane_deps INTERFACE Threads::Threads ZLIB::ZLIB)

# One line per dependency: name, pkg-config module.
foreach(dep IN ITEMS
    "MAGICKWAND;MagickWand"
    "PNG;libpng"
    "JPEG;libjpeg"
    "TIFF;libtiff-4"
    "RAW;libraw"
    "DEFLATE;libdeflate"
    "X11;x11"
    "XRANDR;xrandr"
    "XCB;xcb"
    "XCB_RANDR;xcb-randr"
    "XCB_XINPUT;xcb-xinput"
    # Text: font matching, glyph coverage, shaping.
    "FREETYPE;freetype2"
    "HARFBUZZ;harfbuzz"
    "FONTCONFIG;fontconfig"
    "LUA;lua5.1-c++"
    # Clipboard and screen capture.
    "XCB_IMAGE;xcb-image")
# The scanner library is loaded with dlopen at first use: only its header is needed.
  list(GET dep 0 var)
  list(GET dep 1 module)
  pkg_check_modules(${var} REQUIRED IMPORTED_TARGET ${module})
  target_link_libraries(corvane_deps INTERFACE PkgConfig::${var})
endforeach()

find_library(GIF_LIBRARY gif REQUIRED)
target_link_libraries(corvane_deps INTERFACE ${GIF_LIBRARY})

# libharu writes the PDF documents; it ships no pkg-config file.
find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
find_library(HPDF_LIBRARY hpdf REQUIRED)
target_include_directories(corvane_deps SYSTEM INTERFACE ${HPDF_INCLUDE_DIR})
target_link_libraries(corvane_deps INTERFACE ${HPDF_LIBRARY})

# OpenCV imgproc and photo (neighbourhood filters, remap) behind src/platform/
# only. Debian ships no pkg-config module for the split packages, so the
# libraries are found by name.
find_path(CORVANE_OPENCV_INCLUDE_DIR opencv2/imgproc.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(module IN ITEMS photo imgproc core)
  find_library(CORVANE_OPENCV_${module} opencv_${module} REQUIRED)
  target_link_libraries(corvane_deps INTERFACE ${CORVANE_OPENCV_${module}})
endforeach()
target_include_directories(corvane_deps SYSTEM INTERFACE ${CORVANE_OPENCV_INCLUDE_DIR})

# The command-line program's studio serves HTTP with cpp-httplib (Debian
# ships it as a shared library); the engine itself does not link it.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
