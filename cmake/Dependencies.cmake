# Every third-party library the project uses is found here, once, so that a
# subsystem only links the imported target it needs.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Concurrent Test)
find_package(PkgConfig REQUIRED)

# Optional until the subsystem that needs them lands; the set-up script installs them all.
find_package(QCoro6 QUIET COMPONENTS Core Network)
find_package(Qt6Keychain QUIET)
pkg_check_modules(MPV QUIET IMPORTED_TARGET mpv)
pkg_check_modules(FFMPEG QUIET IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
pkg_check_modules(XCB QUIET IMPORTED_TARGET xcb xcb-ewmh xcb-icccm)
