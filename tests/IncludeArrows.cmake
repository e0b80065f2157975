# The include arrows, checked by compiling. Each probe is a one-line file that includes one
# header, compiled as an object of its own with exactly the include directories and definitions
# a library hands to its users. A probe across an arrow passes only if the compiler reports the
# header not found; a probe along an arrow must compile. The probes are not part of the normal
# build: ctest builds each one.

# A header of <folder> to probe with; a folder that has no headers yet is probed with its
# CMakeLists.txt, since only finding the file is in question.
function(halcyra_probe_header folder out_var)
    file(GLOB_RECURSE headers RELATIVE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/${folder}/*.h")
    list(SORT headers)
    if(headers)
        list(GET headers 0 header)
    else()
        set(header "${folder}/CMakeLists.txt")
    endif()
    set(${out_var} "${header}" PARENT_SCOPE)
endfunction()

#   halcyra_include_probe(<test name> <library> <header> <HIDDEN|VISIBLE>)
function(halcyra_include_probe test_name library header expect)
    string(MAKE_C_IDENTIFIER "include_probe_${test_name}" target)
    set(source "${CMAKE_CURRENT_BINARY_DIR}/include-probes/${target}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "#include \"${header}\"\n")
    add_library(${target} OBJECT EXCLUDE_FROM_ALL "${source}")
    target_link_libraries(${target} PRIVATE ${library})

    add_test(NAME ${test_name} COMMAND ${CMAKE_COMMAND} --build "${PROJECT_BINARY_DIR}" --target ${target})
    # One build tool at a time in the build tree.
    set_tests_properties(${test_name} PROPERTIES LABELS unit RESOURCE_LOCK halcyra_build_tree)
    if(expect STREQUAL "HIDDEN")
        string(REPLACE "." "\\." pattern "${header}")
        # gcc: "ui/X.h: No such file or directory"; clang: "'ui/X.h' file not found".
        set_tests_properties(${test_name} PROPERTIES
            PASS_REGULAR_EXPRESSION "${pattern}'?:? (No such file or directory|file not found)")
    endif()
endfunction()

halcyra_probe_header(processor processor_header)
halcyra_probe_header(ui ui_header)
halcyra_probe_header(editor editor_header)

halcyra_include_probe(IncludeArrows.ProcessorSeesProcessor halcyra_processor ${processor_header} VISIBLE)
halcyra_include_probe(IncludeArrows.ProcessorSeesNoUi halcyra_processor ${ui_header} HIDDEN)
halcyra_include_probe(IncludeArrows.ProcessorSeesNoEditor halcyra_processor ${editor_header} HIDDEN)
halcyra_include_probe(IncludeArrows.UiSeesNoProcessor halcyra_ui ${processor_header} HIDDEN)
halcyra_include_probe(IncludeArrows.UiSeesNoEditor halcyra_ui ${editor_header} HIDDEN)
halcyra_include_probe(IncludeArrows.EditorSeesProcessor halcyra_editor ${processor_header} VISIBLE)
