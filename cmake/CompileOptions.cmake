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

# The test command's second build: every error of memory use or undefined
# behaviour stops the test at once. Third-party leaks are suppressed by
# scripts/sanitizers/lsan.supp.
if(ORVELLA_SANITIZE)
    target_compile_options(orvella_compile_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(orvella_compile_options INTERFACE -fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # clang 14's function-type check breaks the assembly of split
        # coroutines ("Cannot represent a difference across sections").
        target_compile_options(orvella_compile_options INTERFACE -fno-sanitize=function)
    endif()
endif()
# Coverage for the fuzzers in all the code they reach, not only in the harness.
if(ORVELLA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ORVELLA_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++-14")
    endif()
    target_compile_options(orvella_compile_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
