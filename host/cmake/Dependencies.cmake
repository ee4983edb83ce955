# Every system library the host uses, found once here as imported targets. A missing
# development package stops the configure step with the package's name.
find_package(PkgConfig REQUIRED)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus WebEngineCore WebEngineWidgets WebChannel)
find_package(Qt6Keychain REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(Threads REQUIRED)

pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
pkg_check_modules(OPENH264 REQUIRED IMPORTED_TARGET openh264)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(LIBVA REQUIRED IMPORTED_TARGET libva libva-drm)
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavcodec libavutil)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xext xrandr xfixes xcomposite)
# sd-bus: the screen-cast portal's session bus connection (Debian libsystemd-dev).
pkg_check_modules(LIBSYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
# Screen casts of Wayland desktops arrive as PipeWire streams.
pkg_check_modules(PIPEWIRE REQUIRED IMPORTED_TARGET libpipewire-0.3)

if(NUVIK_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # Local fixture HTTP(S) servers of the network tests.
  pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(NUVIK_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
  # libyuv ships no CMake or pkg-config file; it is only the benchmarks' reference.
  find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
  find_library(LIBYUV_LIBRARY yuv REQUIRED)
  add_library(nuvik_libyuv INTERFACE)
  target_include_directories(nuvik_libyuv INTERFACE ${LIBYUV_INCLUDE_DIR})
  target_link_libraries(nuvik_libyuv INTERFACE ${LIBYUV_LIBRARY})
endif()
