# Third-party libraries of the platform-free code: FFmpeg for media/,
# QCoro and QtKeychain for account/.
target_link_libraries(orvella_core PUBLIC
    QCoro6::Core QCoro6::Network Qt6Keychain::Qt6Keychain PkgConfig::FFMPEG)
include(${CMAKE_CURRENT_LIST_DIR}/account/AccountSettings.cmake)
