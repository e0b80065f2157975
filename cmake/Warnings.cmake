# JUCE's recommended warning flags, for the project's own code only (JUCE's library is compiled
# without them). With HALCYRA_WERROR a warning fails the build; the test command turns it on.
#
#   halcyra_warnings(<target>...)           every source of each target
#   halcyra_source_warnings(<source>...)    single sources of a target that also compiles JUCE's
add_library(halcyra_warning_flags INTERFACE)
target_link_libraries(halcyra_warning_flags INTERFACE juce::juce_recommended_warning_flags)
# The layout tables leave trailing members of their aggregates out on purpose (a band item
# without a caption); the omitted members are value-initialised.
target_compile_options(halcyra_warning_flags INTERFACE -Wno-missing-field-initializers)
# The engine's eight-lane values pass only between inline functions of its wide copy
# (processor/engine/FloatLanes.h), so GCC's note on how such values pass between functions
# compiled for different instruction sets does not apply.
target_compile_options(halcyra_warning_flags INTERFACE -Wno-psabi)
if(HALCYRA_WERROR)
    target_compile_options(halcyra_warning_flags INTERFACE -Werror)
endif()

function(halcyra_warnings)
    foreach(target IN LISTS ARGN)
        target_link_libraries(${target} PRIVATE halcyra_warning_flags)
    endforeach()
endfunction()

function(halcyra_source_warnings)
    get_target_property(flags juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
    list(APPEND flags -Wno-missing-field-initializers)
    if(HALCYRA_WERROR)
        list(APPEND flags -Werror)
    endif()
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${flags})
endfunction()
