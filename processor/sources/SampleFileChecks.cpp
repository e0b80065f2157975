#include "processor/sources/SampleFileChecks.h"

#include <cstring>

namespace lumora
{

namespace
{
bool isOggVorbisFormatTag (int tag)
{
    // The six Ogg Vorbis modes a WAV format chunk can name.
    return tag == 0x674f || tag == 0x6750 || tag == 0x6751 || tag == 0x676f || tag == 0x6770 || tag == 0x6771;
}

// The channel count in the Vorbis identification header that opens the Ogg page at page, or 0
// when no such page starts there. A page: "OggS", version, flags (2: first page of a stream),
// granule, serial, sequence, checksum, segment count at 26, segment sizes, then the packet.
int vorbisLinkChannels (const juce::uint8* page, size_t available)
{
    if (available < 27 || std::memcmp (page, "OggS", 4) != 0 || (page[5] & 2) == 0)
        return 0;
    const size_t packet = 27 + (size_t) page[26];
    if (available < packet + 12 || std::memcmp (page + packet, "\x01vorbis", 7) != 0)
        return 0;
    return page[packet + 11];
}
} // namespace

bool SampleFileChecks::chunksFitInFile (juce::InputStream& in, bool& holdsVorbis)
{
    holdsVorbis = false;
    const auto total = in.getTotalLength();
    char container[4] = {};
    if (in.read (container, 4) != 4)
        return true;
    const bool riff = std::memcmp (container, "RIFF", 4) == 0 || std::memcmp (container, "RF64", 4) == 0;
    const bool form = std::memcmp (container, "FORM", 4) == 0;
    if (! riff && ! form)
        return true; // not a chunked file: the reader refuses it itself

    for (juce::int64 pos = 12; pos + 8 <= total;)
    {
        char type[4] = {};
        if (! in.setPosition (pos) || in.read (type, 4) != 4)
            return false;
        const auto length = (juce::uint32) (riff ? in.readInt() : in.readIntBigEndian());
        const auto end = pos + 8 + (juce::int64) length;
        if (end > total)
            return std::memcmp (type, riff ? "data" : "SSND", 4) == 0; // only the audio may be cut short
        if (riff && std::memcmp (type, "fmt ", 4) == 0 && length >= 2)
            holdsVorbis = holdsVorbis || isOggVorbisFormatTag ((juce::uint16) in.readShort());
        // The two readers align the next chunk differently; each is followed here.
        pos = riff ? end + (length & 1) : end + (end & 1);
    }
    return true;
}

bool SampleFileChecks::vorbisLinksKeepTheirChannels (juce::InputStream& in)
{
    // Every page start is looked at, not only those the pages' lengths lead to: the decoder
    // searches for the next page when one is damaged. A page's header and the start of its
    // packet fit in kReach bytes, which each block keeps for the next.
    constexpr size_t kBlock = 1 << 16;
    constexpr size_t kReach = 27 + 255 + 12;
    juce::HeapBlock<juce::uint8> buffer (kBlock + kReach);
    size_t held = 0;
    int first = 0;
    for (;;)
    {
        const int got = in.read (buffer + held, (int) (kBlock + kReach - held));
        held += (size_t) juce::jmax (0, got);
        const bool atEnd = got <= 0 || in.isExhausted();
        const size_t scanned = atEnd ? held : (held > kReach ? held - kReach : 0);
        for (size_t p = 0; p < scanned; ++p)
        {
            if (buffer[p] != 'O')
                continue;
            const int channels = vorbisLinkChannels (buffer + p, held - p);
            if (channels <= 0)
                continue;
            if (first == 0)
                first = channels;
            else if (channels < first)
                return false;
        }
        if (atEnd)
            return true;
        std::memmove (buffer, buffer + scanned, held - scanned);
        held -= scanned;
    }
}

} // namespace lumora
