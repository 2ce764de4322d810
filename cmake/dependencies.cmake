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
    # Clipboard and screen capture.
    "XCB_IMAGE;xcb-image")
  list(GET dep 0 var)
  list(GET dep 1 module)
  pkg_check_modules(${var} REQUIRED IMPORTED_TARGET ${module})
  target_link_libraries(corvane_deps INTERFACE PkgConfig::${var})
endforeach()

find_library(GIF_LIBRARY gif REQUIRED)
target_link_libraries(corvane_deps INTERFACE ${GIF_LIBRARY})
