# The Linux services talk to libmpv, X11 (xcb), D-Bus and the Secret Service;
# the player's dim to the swscale conversion inside libmpv.
target_link_libraries(orvella_platform_linux PUBLIC Qt6::DBus
    PRIVATE PkgConfig::MPV PkgConfig::XCB Qt6Keychain::Qt6Keychain OpenSSL::Crypto PkgConfig::SWSCALE ${CMAKE_DL_LIBS})

# The one desktop entry and the login item's template made from it, embedded so
# that the program can install them for the user with the path of the running
# executable.
qt_add_resources(orvella_platform_linux desktop_entry
    PREFIX /orvella
    BASE ${PROJECT_BINARY_DIR}/data
    FILES ${PROJECT_BINARY_DIR}/data/orvella.desktop ${PROJECT_BINARY_DIR}/data/orvella-autostart.desktop)
