// Rendering MIDI through the built VST3: the output must be usable audio whatever the engine does.

#include "HostTestSupport.h"

namespace
{

class RenderHostTest : public halcyra_test::HostedPluginTest {};

TEST_F (RenderHostTest, PhraseRendersFiniteBoundedAudioSilentBeforeTheFirstNote)
{
    const double firstNote = 0.25;
    const auto audio = renderPhrase ("60@0.25:0.5:100, 64@0.5:0.5:90, 67@0.75:0.4", 1.5);

    ASSERT_EQ (audio.getNumChannels(), 2);
    ASSERT_EQ (audio.getNumSamples(), samplesAt (1.5));
    EXPECT_TRUE (halcyra_test::finiteAndBounded (audio));
    EXPECT_TRUE (halcyra_test::silent (audio, 0, samplesAt (firstNote)));
}

TEST_F (RenderHostTest, SettingsAndOddBlockSizesStillRenderCleanly)
{
    struct Case { int block; const char* setting; };
    const Case cases[] = { { 1, "volume=6" }, { 37, "mode=@0.5" }, { 2048, "mode=@1" }, { 512, "h5on=On" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        ASSERT_TRUE (host().prepare (sampleRate, c.block).wasOk());
        ASSERT_TRUE (host().applySetting (c.setting).wasOk());

        const auto audio = renderPhrase ("48@0.1:0.3:127, 72@0.2:0.2:127", 0.6);
        EXPECT_EQ (audio.getNumSamples(), samplesAt (0.6));
        EXPECT_TRUE (halcyra_test::finiteAndBounded (audio));
        EXPECT_TRUE (halcyra_test::silent (audio, 0, samplesAt (0.1)));
    }
}

} // namespace
