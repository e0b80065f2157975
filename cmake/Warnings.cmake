# JUCE's recommended warning flags, for the project's own code only (JUCE's library is compiled
# without them). With HALCYRA_WERROR a warning fails the build; the test command turns it on for
# its gcc and clang trees alike.
#
#   halcyra_warnings(<target>...)           every source of each target
#   halcyra_source_warnings(<source>...)    single sources of a target that also compiles JUCE's
#
# The project's exceptions follow JUCE's flags on the command line, where a later -W option
# cannot switch them back on.
get_target_property(halcyra_warning_options juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
# The layout tables leave trailing members of their aggregates out on purpose (a band item
# without a caption); the omitted members are value-initialised.
list(APPEND halcyra_warning_options -Wno-missing-field-initializers)
# The editors hold their processor as its own class under the name JUCE's editor base gives the
# plain reference, and the editor's look-and-feel keeps the accent its base keeps: the same
# objects by design. Clang warns on a member that hides a base's member; gcc has no such warning.
list(APPEND halcyra_warning_options $<$<CXX_COMPILER_ID:Clang>:-Wno-shadow-field>)
if(HALCYRA_WERROR)
    list(APPEND halcyra_warning_options -Werror)
endif()

add_library(halcyra_warning_flags INTERFACE)
target_compile_options(halcyra_warning_flags INTERFACE ${halcyra_warning_options})
# The engine's eight-lane values pass only between inline functions of its wide copy
# (processor/engine/FloatLanes.h), so GCC's note on how such values pass between functions
# compiled for different instruction sets does not apply.
target_compile_options(halcyra_warning_flags INTERFACE -Wno-psabi)

function(halcyra_warnings)
    foreach(target IN LISTS ARGN)
        target_link_libraries(${target} PRIVATE halcyra_warning_flags)
    endforeach()
endfunction()

function(halcyra_source_warnings)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${halcyra_warning_options})
endfunction()
