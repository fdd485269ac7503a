# The backend and web-site addresses the account code talks to. Settings of the
# build; ORVELLA_BACKEND_URL / ORVELLA_WEBSITE_URL in the environment override
# them at run time (tests, a local backend). Only https, or http to loopback.
set(ORVELLA_BACKEND_BASE_URL "https://api.orvella.app" CACHE STRING "Base URL of the Orvella backend")
set(ORVELLA_WEBSITE_BASE_URL "https://orvella.app" CACHE STRING "Base URL of the Orvella web site (sign-in page)")
foreach(setting ORVELLA_BACKEND_BASE_URL ORVELLA_WEBSITE_BASE_URL)
    if(NOT ${setting} MATCHES "^https://[^/]+" AND NOT ${setting} MATCHES "^http://(127\\.0\\.0\\.1|localhost|\\[::1\\])(:[0-9]+)?(/|$)")
        message(FATAL_ERROR "${setting} must be an https URL (or http to a loopback address): ${${setting}}")
    endif()
endforeach()
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/AccountSettings.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    ORVELLA_BACKEND_BASE_URL="${ORVELLA_BACKEND_BASE_URL}"
    ORVELLA_WEBSITE_BASE_URL="${ORVELLA_WEBSITE_BASE_URL}")
