# One interface target carries the warning and sanitizer flags so every
# library, test and benchmark is built the same way.
add_library(qiv_compiler_flags INTERFACE)
target_compile_options(qiv_compiler_flags INTERFACE
    -Wall -Wextra -Wnon-virtual-dtor -Wno-missing-field-initializers
    # In a unity batch GCC flags every coroutine frame that holds a helper
    # from a file's anonymous namespace; the helper is still file-local.
    -Wno-subobject-linkage
    -Werror
    # GCC 12's optimiser reports the move of a std::optional<QString> member
    # as maybe-uninitialized when files are compiled one by one (a false
    # report; unity batches happen to hide it). It stays a warning, so an
    # optimised build of a fresh checkout is not refused by it.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-error=maybe-uninitialized>)
target_compile_definitions(qiv_compiler_flags INTERFACE
    QT_NO_CAST_FROM_BYTEARRAY
    QIV_DEFAULT_API_BASE_URL="${QIV_DEFAULT_API_BASE_URL}"
    QIV_APP_VERSION="${PROJECT_VERSION}")
# The build number shown after the version ("0.1.0+1"). Only the one file
# that reads it gets the definition, so a new number recompiles that file
# alone instead of the whole till.
set(QIV_BUILD_NUMBER "1" CACHE STRING "Build number shown after the application version")
set(QIV_BUILD_NUMBER_SOURCE "${CMAKE_SOURCE_DIR}/src/core/config/app_build.cpp")

if(QIV_SANITIZE)
    # -Og with line tables only: sanitizer reports keep file and line, the
    # suite runs at a usable pace, and a batch of the till compiles in a
    # quarter less time than at -O1 (30 s to 22.6 s for one batch with both
    # sanitizers). A target whose code runs little (the test files) sets
    # QIV_UNOPTIMISED for -O0.
    # The till's code gets every check. The test files keep AddressSanitizer,
    # so a test that reads a till object after the till freed it still
    # fails, but not the undefined-behaviour checks nor the scope checks of
    # their own locals: those guard only the tests' own arithmetic and
    # temporaries, and at -O0 they more than doubled the time to compile
    # a batch of screen tests (59 s to 24 s).
    target_compile_options(qiv_compiler_flags INTERFACE
        -fsanitize=address -fno-omit-frame-pointer
        "$<IF:$<BOOL:$<TARGET_PROPERTY:QIV_UNOPTIMISED>>,-O0;-fno-sanitize-address-use-after-scope,-Og;-fsanitize=undefined;-fno-sanitize-recover=undefined>"
        -g1)
    target_link_options(qiv_compiler_flags INTERFACE -fsanitize=address,undefined)
else()
    # In an optimised build the till's code compiles as it ships; the test
    # files themselves still compile at -O0 (given after the build type's -O2,
    # so it wins), for the same reason as above.
    target_compile_options(qiv_compiler_flags INTERFACE $<$<BOOL:$<TARGET_PROPERTY:QIV_UNOPTIMISED>>:-O0>)
endif()

# The test executables carry the whole till and, with the sanitizers, GNU ld
# spends tens of seconds on each of them; lld links the same objects in a
# fraction of that, and linking is what a warm rerun mostly waits for.
find_program(QIV_LLD ld.lld)
if(QIV_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_options(qiv_compiler_flags INTERFACE -fuse-ld=lld)
endif()

# Precompiled headers, unless switched off. Under ccache, GCC must write the
# header's inclusion into the preprocessed text or ccache refuses the PCH.
function(qiv_precompile target header)
    if(NOT QIV_PRECOMPILED_HEADERS)
        return()
    endif()
    target_precompile_headers(${target} PRIVATE ${header})
    if(CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
endfunction()

# Sources are globbed, and a re-glob that finds a new file does not by itself
# make AUTOMOC scan it again (the moc step only depends on files it has seen).
# When a target's source list changes, its moc timestamp is dropped so the
# next build scans every source again.
function(qiv_autogen_tracks_sources target)
    get_target_property(sources ${target} SOURCES)
    string(JOIN "\n" content ${sources})
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(previous "")
    if(EXISTS ${list_file})
        file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL content)
        file(WRITE ${list_file} "${content}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()
