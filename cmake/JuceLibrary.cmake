# JUCE's modules compiled once, into one static library that the plug-in, the host tool,
# the tests and the benchmarks all link.

pkg_check_modules(HALCYRA_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg zlib)

find_package(Threads REQUIRED)

add_library(halcyra_juce STATIC)

target_link_libraries(halcyra_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_gui_extra
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::HALCYRA_CODECS)

# gcc 12 misreads the reference counts JUCE's filter design hands around (juce_dsp) as writes
# past an object; the warning is JUCE's own, so only its modules are spared it.
target_compile_options(halcyra_juce PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-stringop-overflow>)

target_compile_definitions(halcyra_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_MP3AUDIOFORMAT=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=1)

# Everything that links the library sees the module headers and the module definitions,
# without compiling the module sources again. The headers count as system headers there, so the
# project's warning flags (and -Werror) judge only the project's own code, under either compiler.
target_include_directories(halcyra_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:halcyra_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(halcyra_juce INTERFACE
    $<TARGET_PROPERTY:halcyra_juce,COMPILE_DEFINITIONS>)
# The system libraries the modules need, named once here (the module targets themselves would
# bring their sources along).
target_link_libraries(halcyra_juce PUBLIC
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    juce::pkgconfig_juce_graphics_LINUX_DEPS
    juce::pkgconfig_juce_audio_devices_LINUX_DEPS
    Threads::Threads
    ${CMAKE_DL_LIBS}
    rt)
set_target_properties(halcyra_juce PROPERTIES
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
