# moc is given every include folder of its target, the C++ standard library's
# and /usr/include among them, and reads through those headers for each class
# it sees: about 1.8 s of processor time per header, which made the moc steps
# most of a rebuild from a warm compiler cache (ccache does not cover moc).
# Without the standard library and plain /usr/include folders a moc run takes
# a fifth of that, and its output was compared byte for byte for every header
# of the till and its tests: the same. The Qt and QCoro folders stay: moc
# must see QObject subclasses such as QWidget to register pointer arguments.
get_target_property(QIV_REAL_MOC Qt6::moc IMPORTED_LOCATION)
set(QIV_MOC_WRAPPER ${CMAKE_BINARY_DIR}/qiv-moc)
file(WRITE ${QIV_MOC_WRAPPER}.in "#!/usr/bin/env bash
args=()
for arg in \"$@\"; do
    case \"$arg\" in
        -I/usr/*qt6*|-I/usr/*qcoro*) args+=(\"$arg\") ;;
        -I/usr/*) ;;
        *) args+=(\"$arg\") ;;
    esac
done
exec \"${QIV_REAL_MOC}\" \"\${args[@]}\"
")
file(COPY_FILE ${QIV_MOC_WRAPPER}.in ${QIV_MOC_WRAPPER} ONLY_IF_DIFFERENT)
file(CHMOD ${QIV_MOC_WRAPPER} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# Every target with AUTOMOC in the tree below `directory` runs moc through the wrapper.
function(qiv_moc_through_wrapper directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE ${QIV_MOC_WRAPPER})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        qiv_moc_through_wrapper(${subdirectory})
    endforeach()
endfunction()
