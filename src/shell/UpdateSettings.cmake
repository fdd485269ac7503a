# Where software updates come from and the key their packages are signed with.
# Settings of the build: ORVELLA_UPDATE_FEED_URL in the environment overrides
# the feed's address at run time (tests, a local feed); the key never changes
# at run time. The feed is fetched over https only (http to loopback for tests).
# The key is the base64 text of the raw 32-byte Ed25519 public key; a build
# without one offers no updates.
set(ORVELLA_UPDATE_FEED_URL "https://orvella.app/linux/appcast.xml" CACHE STRING "Address of the update feed")
set(ORVELLA_UPDATE_PUBLIC_KEY "" CACHE STRING "Ed25519 public key of the update packages (base64 of the 32 raw bytes)")
if(NOT ORVELLA_UPDATE_FEED_URL MATCHES "^https://[^/]+" AND NOT ORVELLA_UPDATE_FEED_URL MATCHES "^http://(127\\.0\\.0\\.1|localhost|\\[::1\\])(:[0-9]+)?(/|$)")
    message(FATAL_ERROR "ORVELLA_UPDATE_FEED_URL must be an https URL (or http to a loopback address): ${ORVELLA_UPDATE_FEED_URL}")
endif()
if(NOT ORVELLA_UPDATE_PUBLIC_KEY STREQUAL "" AND NOT ORVELLA_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=*$")
    message(FATAL_ERROR "ORVELLA_UPDATE_PUBLIC_KEY must be base64 text: ${ORVELLA_UPDATE_PUBLIC_KEY}")
endif()
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/UpdateSettings.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    ORVELLA_UPDATE_FEED_URL="${ORVELLA_UPDATE_FEED_URL}"
    ORVELLA_UPDATE_PUBLIC_KEY="${ORVELLA_UPDATE_PUBLIC_KEY}")
