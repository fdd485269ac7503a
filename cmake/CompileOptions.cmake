# One strict configuration shared by every target of the project.
add_library(orvella_compile_options INTERFACE)
target_compile_options(orvella_compile_options INTERFACE
    -Wall -Wextra -Wpedantic
    -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor -Wcast-qual)
if(ORVELLA_WERROR)
    target_compile_options(orvella_compile_options INTERFACE -Werror)
endif()
target_compile_definitions(orvella_compile_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_KEYWORDS
    QT_STRICT_ITERATORS
    ORVELLA_VERSION="${PROJECT_VERSION}"
    ORVELLA_BUILD="${ORVELLA_BUILD_NUMBER}")
