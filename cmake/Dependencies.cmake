# Every third-party library the project uses is found here, once, so that a
# subsystem only links the imported target it needs. scripts/packages.txt
# installs them all.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Concurrent Test)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
find_package(Qt6Keychain REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
# Ed25519 signatures of downloaded updates (EVP API of OpenSSL 3).
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
# The player's dim reaches into the colour conversion libmpv runs (SwscaleDim).
pkg_check_modules(SWSCALE REQUIRED IMPORTED_TARGET libswscale libavutil)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-ewmh xcb-icccm xcb-shape xcb-randr xcb-dpms x11-xcb)
