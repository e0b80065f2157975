// Rendering MIDI through the built VST3: the output must be usable audio whatever the engine does.

#include "HostTestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace
{

// Uses the base fixture's hosted instance with no added members.
class RenderHostTest : public halcyra_test::HostedPluginTest {};

TEST_F (RenderHostTest, PhraseRendersFiniteBoundedAudioSilentBeforeTheFirstNote)
{
    const double firstNote = 0.25;
    // The first note starts at 0.25 s, matching firstNote.
    const auto audio = renderPhrase ("60@0.25:0.5:100, 64@0.5:0.5:90, 67@0.75:0.4", 1.5);

    ASSERT_EQ (audio.getNumChannels(), 2);
    // The render length is exactly the requested 1.5 s in samples.
    ASSERT_EQ (audio.getNumSamples(), samplesAt (1.5));
    EXPECT_TRUE (halcyra_test::finiteAndBounded (audio));
    // Nothing may sound before the first note, whatever the engine holds from loading.
    EXPECT_TRUE (halcyra_test::silent (audio, 0, samplesAt (firstNote)));
}

TEST_F (RenderHostTest, SettingsAndOddBlockSizesStillRenderCleanly)
{
    struct Case { int block; const char* setting; };
    // Block sizes from a single sample through the odd size 37 up to 2048, each paired with a
    // different setting.
    const Case cases[] = { { 1, "volume=6" }, { 37, "mode=@0.5" }, { 2048, "mode=@1" }, { 512, "h5on=On" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        // The host is prepared again for each case with that case's block size.
        ASSERT_TRUE (host().prepare (sampleRate, c.block).wasOk());
        ASSERT_TRUE (host().applySetting (c.setting).wasOk());

        const auto audio = renderPhrase ("48@0.1:0.3:127, 72@0.2:0.2:127", 0.6);
        EXPECT_EQ (audio.getNumSamples(), samplesAt (0.6));
        EXPECT_TRUE (halcyra_test::finiteAndBounded (audio));
        // The first note starts at 0.1 s, so everything before it must be silent.
        EXPECT_TRUE (halcyra_test::silent (audio, 0, samplesAt (0.1)));
    }
}

} // namespace

namespace
{

// Energy per third-octave band from 62.5 Hz to 16 kHz of the mid signal, in dB relative to the
// whole, over Hann-windowed frames of 2048 samples.
std::vector<double> longTermSpectrum (const juce::AudioBuffer<float>& audio, double rate)
{
    // Frames of 2^11 = 2048 samples.
    constexpr int order = 11, size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<double> bands (24, 0.0);
    // The frequency-only transform works in place and needs a buffer twice the FFT size.
    std::vector<float> frame (2 * size);

    // Only whole frames are analysed; any remainder at the end is dropped.
    for (int start = 0; start + size <= audio.getNumSamples(); start += size)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = 0.5f * (audio.getSample (0, start + i) + audio.getSample (1, start + i));
        window.multiplyWithWindowingTable (frame.data(), size);
        fft.performFrequencyOnlyForwardTransform (frame.data());
        // Bin 0 (DC) is skipped, and only bins below Nyquist are used.
        for (int k = 1; k < size / 2; ++k)
        {
            // Three bands per octave above 62.5 Hz: 125 Hz gives 3 × log2 2 = 3, band 3; 16 kHz
            // gives 24, which falls outside the 24 bands, and the cast to size_t truncates
            // fractional indexes.
            const double band = 3.0 * std::log2 (k * rate / size / 62.5);
            if (band >= 0.0 && band < (double) bands.size())
                bands[(size_t) band] += (double) frame[(size_t) k] * frame[(size_t) k];
        }
    }

    // A tiny starting total keeps a silent render from dividing by zero, and the 1e-20 floor keeps
    // an empty band at about -200 dB instead of minus infinity.
    double total = 1.0e-30;
    for (auto b : bands)
        total += b;
    for (auto& b : bands)
        b = 10.0 * std::log10 (b / total + 1.0e-20);
    return bands;
}

// The run command plays one phrase from one factory program per mode; each must sound like its
// own mode, not like the default sound with the mode switched.
TEST_F (RenderHostTest, RunCommandProgramsSoundTheirModesApart)
{
    struct Case { int program; const char* mode; };
    // One factory program for each of the three modes.
    const Case cases[] = { { 1, "Tape" }, { 4, "Constellation" }, { 7, "Memory" } };
    const char* const runPhrase = "48@0:2.5:100,55@0.5:2:90,60@1:2:96,64@1.5:1.5:84,67@2:1.5:110";

    std::vector<std::vector<double>> spectra;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        halcyra_host::Preparation p;
        p.program = c.program;
        ASSERT_TRUE (host().prepareWith (p).wasOk());
        // The program must actually switch the mode before its sound is compared.
        EXPECT_EQ (host().textAt ("mode", param ("mode").getValue()), c.mode);
        spectra.push_back (longTermSpectrum (renderPhrase (runPhrase, 5.0), sampleRate));
    }

    for (size_t a = 0; a < spectra.size(); ++a)
        for (size_t b = a + 1; b < spectra.size(); ++b)
        {
            double meanDifference = 0.0;
            for (size_t band = 0; band < spectra[a].size(); ++band)
                meanDifference += std::abs (spectra[a][band] - spectra[b][band]) / (double) spectra[a].size();
            EXPECT_GT (meanDifference, 2.0) << cases[a].mode << " and " << cases[b].mode;
        }
}

} // namespace
