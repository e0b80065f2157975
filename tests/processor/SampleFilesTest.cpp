#include "SampleTestHelpers.h"
#include "ParameterTestSupport.h"

#include "processor/engine/HeadEngine.h"
#include "processor/sources/BuiltinSources.h"
#include "processor/sources/SampleLoader.h"
#include "processor/sources/SourcePicker.h"

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using namespace lumora;
using halcyra_test::pumpUntil;

namespace
{
enum class Outcome { plays, missing, either };

struct Fixture
{
    juce::String name;
    Outcome expected;
    int frames = -1; // the decoded length when it plays, -1 to skip the check
};

class SampleFiles : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    halcyra_test::TempHome home;
    juce::File dir = home.folder.getChildFile ("fixtures");
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    std::vector<Fixture> fixtures;

    void add (const juce::String& name, Outcome expected, int frames = -1)
    {
        fixtures.push_back ({ name, expected, frames });
    }

    // A copy of a FLAC fixture whose stream header claims another rate and length (0: unknown).
    juce::File patchFlacStreamInfo (const char* source, const char* name, juce::uint32 rate, juce::uint64 frames)
    {
        juce::MemoryBlock bytes;
        dir.getChildFile (source).loadFileAsData (bytes);
        // Bits 63-44 of these 8 bytes hold the rate, 43-36 the channels and bits, 35-0 the length.
        auto* info = static_cast<juce::uint8*> (bytes.getData()) + 18;
        juce::uint64 packed = 0;
        for (int i = 0; i < 8; ++i)
            packed = (packed << 8) | info[i];
        packed = ((juce::uint64) rate << 44) | (packed & (0xFFull << 36)) | (frames & 0xFFFFFFFFFull);
        for (int i = 0; i < 8; ++i)
            info[i] = (juce::uint8) (packed >> (56 - 8 * i));
        const auto file = dir.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    void writeFixtures()
    {
        struct Format { juce::AudioFormat& format; const char* ext; std::vector<int> bits; };
        Format formats[] = { { wav, "wav", { 8, 16, 24, 32 } },
                             { aiff, "aiff", { 8, 16, 24 } },
                             { flac, "flac", { 16, 24 } },
                             { ogg, "ogg", { 16 } } };
        for (auto& f : formats)
            for (int channels : { 1, 2 })
                for (int bits : f.bits)
                    for (int frames : { 3, 4, 1000 })
                    {
                        const auto name = juce::String (f.ext) + "-" + juce::String (channels) + "ch-"
                                        + juce::String (bits) + "b-" + juce::String (frames) + "."
                                        + f.ext;
                        ASSERT_TRUE (halcyra_test::writeAudioFile (dir.getChildFile (name), f.format,
                                                                   channels, bits, frames))
                            << name;
                        add (name, frames >= 4 ? Outcome::plays : Outcome::missing, frames);
                    }

        // Upper-case extension and the short AIFF one.
        ASSERT_TRUE (halcyra_test::writeAudioFile (dir.getChildFile ("LOUD.WAV"), wav, 2, 16, 500));
        add ("LOUD.WAV", Outcome::plays, 500);
        ASSERT_TRUE (halcyra_test::writeAudioFile (dir.getChildFile ("short.aif"), aiff, 1, 16, 500));
        add ("short.aif", Outcome::plays, 500);

        // 601 seconds at a low rate: cut to 600.
        ASSERT_TRUE (halcyra_test::writeAudioFile (dir.getChildFile ("long.wav"), wav, 1, 8, 601000, 1000.0));
        add ("long.wav", Outcome::plays, 600000);

        // Headers no writer makes: no channels; an absurd rate with a huge data size in 60 bytes;
        // a sane rate with the same size, which must not allocate beyond the file.
        halcyra_test::writeRawWav (dir.getChildFile ("nochannels.wav"), 0, 44100, 16, 16, 16);
        add ("nochannels.wav", Outcome::missing);
        halcyra_test::writeRawWav (dir.getChildFile ("crafted.wav"), 1, 2000000000u, 8, 0xFFFFFFF0u, 16);
        add ("crafted.wav", Outcome::missing);
        halcyra_test::writeRawWav (dir.getChildFile ("hugedata.wav"), 1, 48000, 16, 0xFFFFFFF0u, 16);
        add ("hugedata.wav", Outcome::plays, 30);

        // Not audio, or not where it claims to be.
        dir.getChildFile ("text.wav").replaceWithText ("not a sound at all, just words");
        add ("text.wav", Outcome::missing);
        dir.getChildFile ("text.mp3").replaceWithText ("ID3 but not really an mp3 file at all....");
        add ("text.mp3", Outcome::missing);
        dir.getChildFile ("empty.flac").replaceWithText ("");
        add ("empty.flac", Outcome::missing);
        dir.getChildFile ("wav-2ch-16b-1000.wav").copyFileTo (dir.getChildFile ("sound.txt"));
        add ("sound.txt", Outcome::missing);
        dir.getChildFile ("folder.wav").createDirectory();
        add ("folder.wav", Outcome::missing);
        add ("absent.wav", Outcome::missing);

        // Cut short: the WAV header promises more than the file holds.
        for (const char* source : { "wav-2ch-16b-1000.wav", "flac-2ch-16b-1000.flac", "ogg-2ch-16b-1000.ogg",
                                    "aiff-2ch-24b-1000.aiff" })
        {
            const auto full = dir.getChildFile (source);
            juce::MemoryBlock bytes;
            full.loadFileAsData (bytes);
            const auto cut = dir.getChildFile (juce::String ("cut-") + source);
            cut.replaceWithData (bytes.getData(), bytes.getSize() / 2);
            add (cut.getFileName(), Outcome::either);
        }

        // Hostile headers: an hour at 768 kHz claimed in 1 KB of WAV and in a small FLAC stream (cut
        // to what the bytes can hold), a FLAC stream of unknown length (read to its end to count it),
        // and more channels than the WAV reader's block holds in one frame (it made no progress).
        halcyra_test::writeRawWav (dir.getChildFile ("hour-768k.wav"), 2, 768000, 16, 0xFFFFFFF0u, 980);
        add ("hour-768k.wav", Outcome::plays, 1024 / 4);
        const auto hourFlac = patchFlacStreamInfo ("flac-2ch-16b-1000.flac", "hour-768k.flac", 768000,
                                                   3600ull * 768000);
        add ("hour-768k.flac", Outcome::plays,
             (int) (hourFlac.getSize() * SampleLoader::kMaxFramesPerCompressedByte));
        patchFlacStreamInfo ("flac-2ch-16b-1000.flac", "unknown-length.flac", 44100, 0);
        add ("unknown-length.flac", Outcome::plays, 1000);
        halcyra_test::writeRawWav (dir.getChildFile ("many-channels.wav"), 2000, 44100, 24, 60000, 60000);
        add ("many-channels.wav", Outcome::missing);

        // The sample fuzzer's seeds: its valid files play; the headers JUCE's readers mishandled
        // ("hostile-", made with the seeds) and every input the fuzzer found a fault with ("found-")
        // end missing or playing under each name the loader reads, and never hang or crash.
        const juce::File seeds (HALCYRA_SAMPLE_SEEDS_DIR);
        for (const auto& seed : seeds.findChildFiles (juce::File::findFiles, false, "*"))
        {
            const auto base = seed.getFileNameWithoutExtension();
            if (! base.startsWith ("hostile-") && ! base.startsWith ("found-"))
            {
                ASSERT_TRUE (seed.copyFileTo (dir.getChildFile (seed.getFileName())));
                add (seed.getFileName(), Outcome::plays);
                continue;
            }
            for (const char* ext : { "wav", "aiff", "flac", "ogg", "mp3" })
            {
                const auto name = base + "." + ext;
                ASSERT_TRUE (seed.copyFileTo (dir.getChildFile (name)));
                add (name, base.startsWith ("hostile-") ? Outcome::missing : Outcome::either);
            }
        }

        // MP3 needs an encoder; lame is used when it is installed.
        if (juce::File ("/usr/bin/lame").existsAsFile())
        {
            ASSERT_TRUE (halcyra_test::writeAudioFile (dir.getChildFile ("for-mp3.wav"), wav, 2, 16, 44100));
            juce::ChildProcess lame;
            ASSERT_TRUE (lame.start (juce::StringArray { "/usr/bin/lame", "--quiet",
                                                         dir.getChildFile ("for-mp3.wav").getFullPathName(),
                                                         dir.getChildFile ("tone.mp3").getFullPathName() }));
            lame.waitForProcessToFinish (20000);
            add ("tone.mp3", Outcome::plays);

            // MPEG-2 at 22.05 kHz: its reader claims twice the length it holds.
            ASSERT_TRUE (lame.start (juce::StringArray { "/usr/bin/lame", "--quiet", "-m", "m", "-b", "32",
                                                         "--resample", "22.05",
                                                         dir.getChildFile ("for-mp3.wav").getFullPathName(),
                                                         dir.getChildFile ("tone-mpeg2.mp3").getFullPathName() }));
            lame.waitForProcessToFinish (20000);
            add ("tone-mpeg2.mp3", Outcome::plays);
        }
    }
};
} // namespace

// The crafted header really claims more than an int can count.
TEST_F (SampleFiles, CraftedHeaderClaimsAnOverlongLength)
{
    const auto file = dir.getChildFile ("crafted.wav");
    halcyra_test::writeRawWav (file, 1, 2000000000u, 8, 0xFFFFFFF0u, 16);
    EXPECT_EQ (file.getSize(), 60);
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 2.0e9);
    EXPECT_GT (reader->lengthInSamples, (juce::int64) INT_MAX);
    EXPECT_EQ (SampleLoader::decode (file), nullptr);
}

// Each fixture, loaded as a source, ends playing or missing, and never stays loading.
TEST_F (SampleFiles, EveryFixtureEndsPlayingOrMissing)
{
    writeFixtures();
    halcyra_test::TestProcessor processor;
    SourcePicker picker (processor);
    const auto fallback = renderBuiltinSource (0);

    for (const auto& f : fixtures)
    {
        SCOPED_TRACE (f.name.toStdString());
        const auto path = dir.getChildFile (f.name).getFullPathName();
        picker.setInternal ("builtin:1");
        picker.setInternal (path);
        ASSERT_TRUE (pumpUntil ([&] { return ! picker.isLoading(); })) << "still loading";
        EXPECT_EQ (picker.getCurrentId(), path);

        const auto current = picker.getStore().getCurrent();
        ASSERT_NE (current, nullptr);
        if (picker.isMissing())
        {
            EXPECT_NE (f.expected, Outcome::plays);
            EXPECT_EQ (current, fallback);
            continue;
        }
        EXPECT_NE (f.expected, Outcome::missing);
        EXPECT_EQ (current->path, path);
        EXPECT_EQ (current->name, juce::File (path).getFileNameWithoutExtension());
        EXPECT_EQ (current->audio.getNumChannels(), 2);
        EXPECT_GE (current->audio.getNumSamples(), 4);
        EXPECT_EQ (current->overview.size(), 2048u);
        if (f.frames >= 0)
        {
            EXPECT_EQ (current->audio.getNumSamples(), f.frames);
        }
    }
}

TEST_F (SampleFiles, DecodeKeepsRateAndChannels)
{
    const auto mono = dir.getChildFile ("mono.flac");
    const auto stereo = dir.getChildFile ("stereo.wav");
    ASSERT_TRUE (halcyra_test::writeAudioFile (mono, flac, 1, 24, 2000, 96000.0));
    ASSERT_TRUE (halcyra_test::writeAudioFile (stereo, wav, 2, 32, 2000, 22050.0));

    const auto m = SampleLoader::decode (mono);
    ASSERT_NE (m, nullptr);
    EXPECT_EQ (m->sampleRate, 96000.0);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (m->audio.getSample (0, i), m->audio.getSample (1, i));
    EXPECT_NEAR (m->audio.getSample (0, 100), 0.4f * std::sin (5.0f), 1e-5f);

    const auto s = SampleLoader::decode (stereo);
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->sampleRate, 22050.0);
    EXPECT_FLOAT_EQ (s->audio.getSample (0, 100), 0.4f * std::sin (5.0f));
    EXPECT_FLOAT_EQ (s->audio.getSample (1, 100), -0.2f * std::sin (5.0f));
}

// A float file may hold NaN and infinities: they decode as silence and the rest as written,
// so the source plays without poisoning the engine.
TEST_F (SampleFiles, NonFiniteFloatSamplesDecodeAsSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    juce::AudioBuffer<float> written (2, 48000);
    for (int i = 0; i < written.getNumSamples(); ++i)
    {
        written.setSample (0, i, 0.3f * std::sin (0.01f * (float) i));
        written.setSample (1, i, -0.2f * std::sin (0.013f * (float) i));
    }
    const struct { int channel, frame; float value; } poison[] { { 0, 100, nan }, { 1, 200, inf }, { 0, 300, -inf }, { 1, 47999, nan } };
    for (const auto& p : poison)
        written.setSample (p.channel, p.frame, p.value);

    const auto file = dir.getChildFile ("poisoned.wav");
    {
        dir.createDirectory();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        ASSERT_TRUE (stream->openedOk());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (written, 0, written.getNumSamples()));
    }

    const auto decoded = SampleLoader::decode (file);
    ASSERT_NE (decoded, nullptr);
    for (const auto& p : poison)
        EXPECT_EQ (decoded->audio.getSample (p.channel, p.frame), 0.0f) << "frame " << p.frame;
    EXPECT_EQ (decoded->audio.getSample (0, 101), written.getSample (0, 101));
    EXPECT_EQ (decoded->audio.getSample (1, 201), written.getSample (1, 201));

    sampler_halcyra::HeadEngine engine;
    engine.prepare (48000.0, 512);
    engine.sample = decoded.get();
    engine.settings.mode = sampler_halcyra::kModeMemory;
    engine.settings.activeHeads = 3;
    engine.noteOn (60, 100);
    std::vector<float> left (512), right (512);
    int nonFinite = 0;
    for (int block = 0; block < 200; ++block)
    {
        engine.render (left.data(), right.data(), 512);
        for (int i = 0; i < 512; ++i)
            nonFinite += std::isfinite (left[(size_t) i]) && std::isfinite (right[(size_t) i]) ? 0 : 1;
    }
    EXPECT_EQ (nonFinite, 0);
}

TEST (SampleLoader, JobsRunInOrderOnTheNamedLoaderThread)
{
    juce::String name;
    std::vector<int> order;
    juce::WaitableEvent done;
    for (int i = 0; i < 5; ++i)
        SampleLoader::addJob ([&, i]
                              {
                                  if (i == 0)
                                      name = juce::Thread::getCurrentThread()->getThreadName();
                                  order.push_back (i);
                                  if (i == 4)
                                      done.signal();
                              });
    ASSERT_TRUE (done.wait (5000));
    EXPECT_EQ (name, "Quillmere sample loader");
    EXPECT_EQ (order, (std::vector<int> { 0, 1, 2, 3, 4 }));
}
