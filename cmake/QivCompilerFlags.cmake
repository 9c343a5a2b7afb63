# One interface target carries the warning and sanitizer flags so every
# library, test and benchmark is built the same way.
add_library(qiv_compiler_flags INTERFACE)
target_compile_options(qiv_compiler_flags INTERFACE
    -Wall -Wextra -Wnon-virtual-dtor -Wno-missing-field-initializers)
target_compile_definitions(qiv_compiler_flags INTERFACE
    QT_NO_CAST_FROM_BYTEARRAY
    QIV_DEFAULT_API_BASE_URL="${QIV_DEFAULT_API_BASE_URL}"
    QIV_APP_VERSION="${PROJECT_VERSION}")

if(QIV_SANITIZE)
    target_compile_options(qiv_compiler_flags INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(qiv_compiler_flags INTERFACE -fsanitize=address,undefined)
endif()
