# Include roots: no target compiles against the project root. Each library gets a folder of its
# own in the build tree, holding one link to its source folder, and that folder is its only
# include directory. A library sees another folder's headers only by linking that folder's
# library, so the include arrows are the link arrows: "ui/..." from processor/ fails to compile.
# Includes keep the form they have from the project root: #include "processor/engine/HeadEngine.h".
#
#   halcyra_include_root(<target> <PUBLIC|INTERFACE> <folder relative to the project root>)
function(halcyra_include_root target scope folder)
    string(REGEX REPLACE "^halcyra_" "" name "${target}")
    set(root "${PROJECT_BINARY_DIR}/include-roots/${name}")
    set(link "${root}/${folder}")
    set(source "${PROJECT_SOURCE_DIR}/${folder}")

    set(current "")
    if(IS_SYMLINK "${link}")
        file(READ_SYMLINK "${link}" current)
    endif()
    if(NOT current STREQUAL source)
        get_filename_component(parent "${link}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        file(REMOVE "${link}")
        file(CREATE_LINK "${source}" "${link}" SYMBOLIC)
    endif()

    target_include_directories(${target} ${scope} "${root}")
endfunction()
