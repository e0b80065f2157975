// Writes the sample fuzzer's seed corpus: one small file for each format and layout the loader
// reads, through JUCE's own writers, plus the few WAV layouts no JUCE writer makes.
// Usage: write_sample_seeds <folder> [<folder for lame's sources>]. scripts/make-sample-seeds.sh
// runs it, then lame on the WAV of a quarter second it leaves in the second folder.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int kFrames = 160;

juce::AudioBuffer<float> tone (int channels, int frames)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (ch, i, 0.5f * std::sin (0.07f * (float) (i + 1) * (float) (ch + 1)));
    return buffer;
}

bool write (const juce::File& file, juce::AudioFormat& format, int channels, int bits, double rate,
            const juce::StringPairArray& metadata = {}, int quality = 0, int frames = kFrames)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, metadata, quality));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (tone (channels, frames), 0, frames);
}

// A canonical WAV header over a payload of kFrames frames, for format tags JUCE never writes.
bool writeRawWav (const juce::File& file, int formatTag, int channels, int bits, int rate, bool extensible)
{
    const int blockAlign = channels * bits / 8;
    const int dataBytes = blockAlign * kFrames;
    const int fmtBytes = extensible ? 40 : 16;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (4 + 8 + fmtBytes + 8 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (fmtBytes);
    out.writeShort ((short) (extensible ? 0xFFFE : formatTag));
    out.writeShort ((short) channels);
    out.writeInt (rate);
    out.writeInt (rate * blockAlign);
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bits);
    if (extensible)
    {
        static const juce::uint8 guidTail[] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
        out.writeShort (22);
        out.writeShort ((short) bits);
        out.writeInt (channels == 3 ? 0x7 : 0x3); // front left, right (and centre)
        out.writeShort ((short) formatTag);
        out.write (guidTail, sizeof (guidTail));
    }
    out.write ("data", 4);
    out.writeInt (dataBytes);
    const auto buffer = tone (channels, kFrames);
    for (int i = 0; i < kFrames; ++i)
        for (int ch = 0; ch < channels; ++ch)
        {
            const double v = buffer.getSample (ch, i);
            if (formatTag == 3)
                out.writeFloat ((float) v);
            else
                out.writeInt ((int) (v * 2147483647.0));
        }
    return file.replaceWithData (out.getData(), out.getDataSize());
}

// A chunked file written by hand: RIFF/WAVE (little-endian lengths) or FORM/AIFF (big-endian),
// each chunk's bytes as given and its length as claimed (its true size when claimed is 0).
struct Chunk
{
    const char* type;
    juce::MemoryBlock bytes;
    juce::uint32 claimed = 0;
};

bool writeChunked (const juce::File& file, bool riff, const std::vector<Chunk>& chunks)
{
    juce::MemoryOutputStream body;
    for (const auto& chunk : chunks)
    {
        const auto length = chunk.claimed != 0 ? chunk.claimed : (juce::uint32) chunk.bytes.getSize();
        body.write (chunk.type, 4);
        riff ? body.writeInt ((int) length) : body.writeIntBigEndian ((int) length);
        body << chunk.bytes;
        if (chunk.bytes.getSize() % 2 != 0)
            body.writeByte (0);
    }
    juce::MemoryOutputStream out;
    out.write (riff ? "RIFF" : "FORM", 4);
    const auto size = (int) body.getDataSize() + 4;
    riff ? out.writeInt (size) : out.writeIntBigEndian (size);
    out.write (riff ? "WAVE" : "AIFF", 4);
    out << body.getMemoryBlock();
    return file.replaceWithData (out.getData(), out.getDataSize());
}

juce::MemoryBlock wavFmt()
{
    juce::MemoryOutputStream out;
    out.writeShort (1);        // PCM
    out.writeShort (1);        // mono
    out.writeInt (44100);
    out.writeInt (88200);
    out.writeShort (2);
    out.writeShort (16);
    return out.getMemoryBlock();
}

juce::MemoryBlock aiffComm (int bits)
{
    juce::MemoryOutputStream out;
    out.writeShortBigEndian (1);            // mono
    out.writeIntBigEndian (kFrames);
    out.writeShortBigEndian ((short) bits);
    const juce::uint8 rate[] = { 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 }; // 44100 as 80-bit float
    out.write (rate, sizeof (rate));
    return out.getMemoryBlock();
}

juce::MemoryBlock zeros (size_t size)
{
    juce::MemoryBlock block (size, true);
    return block;
}

// Headers that JUCE's readers mishandled; the loader must refuse every one before they reach it.
bool writeHostileHeaders (const juce::File& folder)
{
    juce::MemoryOutputStream ssnd;
    ssnd.writeIntBigEndian (0);
    ssnd.writeIntBigEndian (0);
    ssnd << zeros (kFrames * 2);
    const auto ssndBytes = ssnd.getMemoryBlock();

    bool ok = true;
    // A "LIST" chunk of sub-chunks that claims 2 GB: the reader walked its end for ever.
    ok &= writeChunked (folder.getChildFile ("hostile-list-past-end.wav"), true,
                        { { "fmt ", wavFmt() }, { "data", zeros (kFrames * 2) }, { "LIST", juce::MemoryBlock ("adtl", 4), 0x7FFFFFF0u } });
    // A "bext" chunk that claims 4 GB in a few bytes: the reader allocated all of it.
    ok &= writeChunked (folder.getChildFile ("hostile-bext-4gb.wav"), true,
                        { { "fmt ", wavFmt() }, { "bext", zeros (64), 0xFFFFFFF0u }, { "data", zeros (kFrames * 2) } });
    // The same for AIFF's "INST" chunk.
    ok &= writeChunked (folder.getChildFile ("hostile-inst-4gb.aiff"), false,
                        { { "COMM", aiffComm (16) }, { "INST", zeros (20), 0xFFFFFFF0u }, { "SSND", ssndBytes } });
    // 4-bit samples, "COMM" after "SSND": the reader divided by zero bytes per frame.
    ok &= writeChunked (folder.getChildFile ("hostile-4bit.aiff"), false,
                        { { "SSND", ssndBytes }, { "COMM", aiffComm (4) } });
    return ok;
}

juce::StringPairArray wavMetadata()
{
    auto metadata = juce::WavAudioFormat::createBWAVMetadata ("seed", "halcyra", "ref", juce::Time (0), 0, "");
    metadata.set ("NumSampleLoops", "1");
    metadata.set ("Loop0Type", "0");
    metadata.set ("Loop0Start", "10");
    metadata.set ("Loop0End", "100");
    metadata.set ("NumCuePoints", "1");
    metadata.set ("Cue0Identifier", "1");
    metadata.set ("Cue0Offset", "20");
    metadata.set ("NumCueLabels", "1");
    metadata.set ("CueLabel0Identifier", "1");
    metadata.set ("CueLabel0Text", "start");
    metadata.set (juce::WavAudioFormat::riffInfoTitle, "seed");
    metadata.set (juce::WavAudioFormat::acidBeats, "4");
    return metadata;
}

juce::StringPairArray aiffMetadata()
{
    juce::StringPairArray metadata;
    metadata.set ("NumCueLabels", "1");
    metadata.set ("CueLabel0Identifier", "1");
    metadata.set ("CueLabel0Text", "start");
    metadata.set ("NumCuePoints", "1");
    metadata.set ("Cue0Identifier", "1");
    metadata.set ("Cue0Offset", "20");
    metadata.set ("NumSampleLoops", "1");
    metadata.set ("Loop0Type", "1");
    metadata.set ("Loop0StartIdentifier", "1");
    metadata.set ("Loop0EndIdentifier", "1");
    return metadata;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf (stderr, "usage: write_sample_seeds <folder> [<folder for lame's sources>]\n");
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    bool ok = true;
    const auto name = [&] (const char* format, int channels, int bits, double rate, const char* extra = "")
    {
        return folder.getChildFile (juce::String (format) + "-" + juce::String (channels) + "ch-"
                                    + juce::String (bits) + "b-" + juce::String ((int) rate) + extra + "."
                                    + juce::String (format));
    };

    for (int channels : { 1, 2 })
    {
        const double rate = channels == 1 ? 8000.0 : 96000.0;
        for (int bits : { 8, 16, 24, 32 }) // 32-bit WAV from JUCE is float
            ok &= write (name ("wav", channels, bits, rate), wav, channels, bits, rate);
        for (int bits : { 8, 16, 24 })
            ok &= write (name ("aiff", channels, bits, channels == 1 ? 11025.0 : 22050.0), aiff, channels, bits,
                         channels == 1 ? 11025.0 : 22050.0);
        for (int bits : { 16, 24 })
            ok &= write (name ("flac", channels, bits, channels == 1 ? 32000.0 : 44100.0), flac, channels, bits,
                         channels == 1 ? 32000.0 : 44100.0);
        ok &= write (name ("ogg", channels, 16, channels == 1 ? 22050.0 : 48000.0), ogg, channels, 16,
                     channels == 1 ? 22050.0 : 48000.0);
    }

    // Odd rates, more channels, and the chunks a sampler's files carry.
    ok &= write (name ("wav", 1, 16, 12345.0), wav, 1, 16, 12345.0);
    ok &= write (name ("wav", 2, 24, 44100.0, "-metadata"), wav, 2, 24, 44100.0, wavMetadata());
    ok &= write (name ("aiff", 2, 16, 44100.0, "-markers"), aiff, 2, 16, 44100.0, aiffMetadata());
    ok &= write (name ("flac", 3, 16, 7350.0), flac, 3, 16, 7350.0);
    ok &= write (name ("wav", 3, 16, 48000.0), wav, 3, 16, 48000.0);

    ok &= writeRawWav (name ("wav", 2, 32, 44100.0, "-int"), 1, 2, 32, 44100, false);
    ok &= writeRawWav (name ("wav", 3, 32, 88200.0, "-extensible-float"), 3, 3, 32, 88200, true);

    ok &= writeHostileHeaders (folder);

    // A chained Ogg Vorbis stream whose second link has fewer channels than its first: the reader
    // read past the decoder's channel array. Bare, and inside a WAV whose format tag says Ogg.
    juce::MemoryBlock chained;
    ok &= folder.getChildFile ("ogg-2ch-16b-48000.ogg").loadFileAsData (chained);
    juce::MemoryBlock second;
    ok &= folder.getChildFile ("ogg-1ch-16b-22050.ogg").loadFileAsData (second);
    chained.append (second.getData(), second.getSize());
    ok &= folder.getChildFile ("hostile-chained-fewer-channels.ogg").replaceWithData (chained.getData(), chained.getSize());
    juce::MemoryOutputStream oggFmt;
    oggFmt.writeShort (0x674f);
    oggFmt.writeShort (2);
    oggFmt.writeInt (48000);
    oggFmt.writeInt (16000);
    oggFmt.writeShort (1);
    oggFmt.writeShort (16);
    ok &= writeChunked (folder.getChildFile ("hostile-chained-fewer-channels-in.wav"), true,
                        { { "fmt ", oggFmt.getMemoryBlock() }, { "data", chained } });

    // JUCE's MP3 reader wants a few frames of stream: lame gets a quarter second to encode.
    if (argc == 3)
    {
        const juce::File sources (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        sources.createDirectory();
        ok &= write (sources.getChildFile ("stereo.wav"), wav, 2, 16, 44100.0, {}, 0, 11025);
    }

    if (! ok)
        std::fprintf (stderr, "write_sample_seeds: a writer failed\n");
    return ok ? 0 : 1;
}
