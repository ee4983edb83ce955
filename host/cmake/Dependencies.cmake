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
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

# A static library of the client code wayland-scanner makes from a Wayland protocol definition.
# The code is C and generated: it gets none of the project's warnings, and its header is a
# system header to the code that includes it.
function(nuvik_wayland_protocol target xml)
  get_filename_component(name ${xml} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target})
  add_custom_command(
    OUTPUT ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${out}/${name}-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${out}/${name}-protocol.c
    DEPENDS ${xml}
    VERBATIM)
  add_library(${target} STATIC ${out}/${name}-protocol.c ${out}/${name}-client-protocol.h)
  target_include_directories(${target} SYSTEM PUBLIC ${out})
  target_link_libraries(${target} PUBLIC PkgConfig::WAYLAND_CLIENT)
endfunction()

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
