# Unity batches with relocatable includes.
#
# CMake's own unity sources (before 3.27) include every file by its absolute
# path. That path lands in the preprocessed text, so a second checkout of the
# same commit in another folder (CI after a developer's build, a worktree)
# misses ccache for every batch. These batches include each file by its path
# relative to the batch file, which ccache's base_dir keeps the same in every
# checkout whose build folder sits at the same place inside or beside it (the
# base folder holds both, see CMakeLists.txt).
#
# Files are batched in the order the target lists them, sixteen to a batch,
# and a file marked SKIP_UNITY_BUILD_INCLUSION compiles on its own as before.
# The batched files stay in the target as header-only sources, so AUTOMOC
# still scans them for the moc files they include.
#
# Sixteen rather than eight: a batch parses the Qt, coroutine and JSON
# headers once for all its files, and halving the batches took a fifth off
# the till's optimised compile (qiv_core on two cores, 253 s to 199 s) and a
# sixth off the release stage of the test script. Thirty-two files a batch
# meet helpers of the same name in two files' anonymous namespaces.

set(QIV_UNITY_BATCH_SIZE 16)

# Called once per target; the batches are written when the directory that
# made the target is done, after every source property has been set.
function(qiv_unity_batches target)
    if(NOT QIV_UNITY_BUILD)
        return()
    endif()
    # A deferred call reads its arguments when it runs, so the name is
    # written into it now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL qiv_write_unity_batches [[${target}]])")
endfunction()

function(qiv_write_unity_batches target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(unity_dir ${binary_dir}/${target}_unity)
    file(MAKE_DIRECTORY ${unity_dir})

    set(batch_files)
    set(batch "")
    set(batch_count 0)
    set(index 0)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_source_file_property(alone ${source} SKIP_UNITY_BUILD_INCLUSION)
        if(alone)
            continue()
        endif()
        file(RELATIVE_PATH relative ${unity_dir} ${source})
        string(APPEND batch "#include \"${relative}\"\n")
        set_source_files_properties(${source} PROPERTIES HEADER_FILE_ONLY ON)
        math(EXPR batch_count "${batch_count} + 1")
        if(batch_count EQUAL QIV_UNITY_BATCH_SIZE)
            qiv_write_if_changed(${unity_dir}/unity_${index}.cpp "${batch}")
            list(APPEND batch_files ${unity_dir}/unity_${index}.cpp)
            math(EXPR index "${index} + 1")
            set(batch "")
            set(batch_count 0)
        endif()
    endforeach()
    if(batch_count GREATER 0)
        qiv_write_if_changed(${unity_dir}/unity_${index}.cpp "${batch}")
        list(APPEND batch_files ${unity_dir}/unity_${index}.cpp)
    endif()
    if(batch_files)
        set_source_files_properties(${batch_files} PROPERTIES SKIP_AUTOGEN ON)
        target_sources(${target} PRIVATE ${batch_files})
    endif()
endfunction()

# An unchanged batch keeps its timestamp, so a re-glob rebuilds only the
# batches whose file list moved.
function(qiv_write_if_changed path content)
    set(previous "")
    if(EXISTS ${path})
        file(READ ${path} previous)
    endif()
    if(NOT previous STREQUAL content)
        file(WRITE ${path} "${content}")
    endif()
endfunction()
