# The Debian package, built by CPack (scripts/package):
# orvella_<version>_amd64.deb with everything the install rules name, under /usr.
# Its dependencies come from dpkg-shlibdeps, not from a hand-kept list.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvella)
set(CPACK_PACKAGE_VENDOR "Halvbrook")
set(CPACK_PACKAGE_CONTACT "Halvbrook <support@orvella.app>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "looping videos as the desktop wallpaper")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvella turns looping video files into the desktop wallpaper. It runs from\n"
    "the tray with no main window and plays a muted video behind the desktop\n"
    "icons of every display, rotating the videos of a folder by a playlist\n"
    "order. It pauses while a display cannot be seen, while the screen is\n"
    "locked and while the displays sleep, keeps the still desktop picture in\n"
    "step, reminds you to take breaks, starts at login on request and keeps\n"
    "itself up to date from a signed feed.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 1)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvella.app")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Tools the program starts itself, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, packagekit")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
