// libFuzzer target: preset files into loadUserPreset; whatever loads must save as a preset and
// load back to the same sound.
#include "FuzzEntry.h"
#include "FuzzProcessor.h"
#include "processor/state/UserPresets.h"

#include <cstdlib>

namespace
{
juce::File& scratch()
{
    static juce::File folder = []
    {
        auto f = juce::File::createTempFile ("preset-fuzz");
        f.createDirectory();
        setenv ("HOME", f.getFullPathName().toRawUTF8(), 1); // presets save under this home
        unsetenv ("XDG_DOCUMENTS_DIR");
        return f;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto input = scratch().getChildFile ("input.qmpreset");
    auto& p = halcyra_fuzz::processor();

    if (! input.replaceWithData (data, size))
        return 0;

    if (p.loadUserPreset (input))
    {
        const auto loaded = p.makeStateSnapshot();
        if (p.saveUserPreset ("fuzz", "User"))
        {
            if (! p.loadUserPreset (lumora::getUserPresetFolder().getChildFile ("fuzz.qmpreset"))
                || ! lumora::statesEquivalent (loaded, p.makeStateSnapshot()))
                __builtin_trap();
        }
    }

    halcyra_fuzz::drainMessages();
    return 0;
}
