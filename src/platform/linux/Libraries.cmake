# The Linux services talk to libmpv, X11 (xcb) and D-Bus.
target_link_libraries(orvella_platform_linux PUBLIC PkgConfig::MPV PkgConfig::XCB Qt6::DBus)
