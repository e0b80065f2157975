/*
 * Renders the instrument on the audio thread. renderBlock clears the buffer, carries out a pending
 * memory clear, takes the block's sample from the source store, refreshes the engine settings from
 * the parameter pointers, then renders in spans split at each MIDI event so every event takes
 * effect at its own sample offset. readSettings converts raw parameter values into engine units,
 * percents to fractions and a default pan to a marker; given a voice's draw, the varied fields
 * come through vary.apply instead. publishViewSnapshot fills a view frame about 30 times a second
 * while an editor is open.
 */
#include "processor/SamplerHalcyraProcessor.h"

#include <cmath>

namespace sampler_halcyra
{
namespace
{
float valueOf (SamplerHalcyraProcessor::ValuePointer pointer, float fallback) noexcept
{
    // Relaxed is enough: only this one value is read, with no ordering needed against other data.
    return pointer != nullptr ? pointer->load (std::memory_order_relaxed) : fallback;
}
} // namespace

float readParameter (const SamplerHalcyraProcessor& processor, SamplerHalcyraProcessor::ValuePointer pointer,
                     const qm::vary::Draw* draw) noexcept
{
    if (pointer == nullptr)
        return 0.0f;

    if (draw != nullptr)
    {
        // effectiveIndex maps a bound pointer to its index in vary; pointers not in it, and any
        // call without a draw, return the plain value.
        const auto found = processor.effectiveIndex.find (pointer);
        if (found != processor.effectiveIndex.end())
        {
            const int index = found->second;
            const auto* raw = processor.rawValues[(size_t) index];
            if (raw != nullptr)
                return processor.vary.apply (index, raw->load (std::memory_order_relaxed), draw->values);
        }
    }
    return pointer->load (std::memory_order_relaxed);
}

void readSettings (const SamplerHalcyraProcessor& p, Settings& s, const qm::vary::Draw* draw) noexcept
{
    // Fields a voice's own draw moves go through readParameter; the rest are read straight.
    auto varied = [&] (SamplerHalcyraProcessor::ValuePointer pointer, float fallback) {
        return pointer != nullptr ? readParameter (p, pointer, draw) : fallback;
    };
    auto straight = [] (SamplerHalcyraProcessor::ValuePointer pointer, float fallback) { return valueOf (pointer, fallback); };

    // Clamped so a stray value still selects one of the three modes.
    s.mode = juce::jlimit (0, 2, (int) straight (p.modeValue, 0.0f));

    int highestOn = 0;
    for (int h = 0; h < kNumHeads; ++h)
    {
        const auto& values = p.headValues[(size_t) h];
        const auto& motion = p.headMotionValues[(size_t) h];
        auto& head = s.heads[(size_t) h];

        const bool on = straight (values.on, 0.0f) > 0.5f;
        // highestOn ends as the highest-numbered head that is on; with heads 1 and 4 on it is 4,
        // even though 2 and 3 are off.
        if (on)
            highestOn = h + 1;

        head.position = varied (values.pos, 0.0f) * 0.01f;
        head.loopSeconds = varied (values.loop, 2.0f);
        head.pitch = varied (values.pitch, 0.0f);
        // Off heads get level 0, which keeps the off heads below highestOn silent.
        head.level = on ? varied (values.level, 80.0f) * 0.01f : 0.0f;
        head.reverse = straight (values.rev, 0.0f) > 0.5f;

        const float speed = varied (motion.speed, 1.0f);
        // Values within 0.0001 of unity become exactly 1, so rounding at 1x does not give a
        // slightly detuned speed.
        head.speed = std::abs (speed - 1.0f) <= 0.0001f ? 1.0f : speed;
        head.travel = varied (motion.travel, 0.0f) * 0.01f;
        head.drift = varied (motion.drift, 100.0f) * 0.01f;

        const float pan = varied (motion.pan, defaultHeadPans[(size_t) h] * 100.0f);
        // A pan within 0.001 % of the head's default is sent as kDefaultPanMarker instead of a
        // fraction: head 2 at 60 % gives the marker, at 50 % gives 0.5.
        head.pan = std::abs (pan - defaultHeadPans[(size_t) h] * 100.0f) <= 0.001f ? kDefaultPanMarker : pan * 0.01f;
        head.blend = varied (motion.blend, 100.0f) * 0.01f;
        head.tone = varied (motion.tone, 20000.0f);
    }
    // With no head on, one head is still counted active.
    s.activeHeads = highestOn > 0 ? highestOn : 1;

    const auto& g = p.globalValues;
    s.drift = varied (g.drift, 30.0f) * 0.01f;
    s.travel = varied (g.travel, 0.0f) * 0.01f;
    s.spread = varied (g.spread, 70.0f) * 0.01f;
    s.wow = varied (g.wow, 20.0f) * 0.01f;
    s.blend = varied (g.blend, 30.0f) * 0.01f;
    // Feedback and erode, like key, scale, seed and root below, are never moved by a voice's draw.
    s.feedback = straight (g.feedback, 30.0f) * 0.01f;
    s.erode = straight (g.erode, 30.0f) * 0.01f;
    s.wander = varied (g.wander, 20.0f) * 0.01f;
    s.key = (int) straight (g.key, 0.0f);
    s.scale = (int) straight (g.scale, 0.0f);
    s.seed = (int) straight (g.seed, 0.0f);
    s.root = (int) straight (g.root, 60.0f);
    // Attack and release stay in seconds; only the percent fields are scaled by 0.01.
    s.attack = varied (g.attack, 1.0f);
    s.release = varied (g.release, 3.0f);
    s.velocitySensitivity = varied (g.velsens, 50.0f) * 0.01f;
    s.tune = varied (g.tune, 0.0f);
}

void SamplerHalcyraProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    buffer.clear();

    // exchange (false) both reads and clears the request, so each request clears the memory once.
    if (clearMemoryRequest.exchange (false))
        engine->clearMemory();

    // Offline there is time to wait: a render must not begin on the source a state load or a
    // program change has just replaced.
    if (isNonRealtime())
        sourcePicker.awaitRequestedSource (lumora::SourcePicker::kOfflineWaitMs);
    engine->sample = sourcePicker.getStore().beginBlock();
    // No draw here: the block's settings are the plain parameter values.
    readSettings (*this, engine->settings, nullptr);

    const auto& g = globalValues;
    // The output stage takes tone, space and size as raw percents and volume in dB, unlike the
    // fractions in readSettings.
    engine->setOutputStage (valueOf (g.tone, 80.0f), valueOf (g.space, 30.0f), valueOf (g.size, 60.0f),
                            valueOf (g.volume, 0.0f));

    int rendered = 0;
    for (const auto event : midi)
    {
        // Offsets are clamped into the block; events at one position render nothing between them.
        const int position = juce::jlimit (0, n, event.samplePosition);
        if (position > rendered)
        {
            renderSpan (buffer, rendered, position - rendered);
            rendered = position;
        }
        // Handled only after rendering up to its position, so the event acts from that sample on.
        handleMidiEvent (event);
    }
    if (rendered < n)
        renderSpan (buffer, rendered, n - rendered);

    publishViewSnapshot (n);
}

void SamplerHalcyraProcessor::renderSpan (juce::AudioBuffer<float>& buffer, int start, int count) noexcept
{
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    // At least 1, so the loop always makes progress; count 300 with chunk 128 renders 128, 128 and
    // 44.
    const int chunk = juce::jmax (1, engine->chunkSize);

    while (count > 0)
    {
        const int piece = juce::jmin (count, chunk);
        engine->render (left + start, right + start, piece);
        start += piece;
        count -= piece;
    }
}

void SamplerHalcyraProcessor::handleMidiEvent (const juce::MidiMessageMetadata& event) noexcept
{
    // Raw bytes: no message object, no allocation (SysEx included), no read past a short event.
    if (event.numBytes < 1)
        return;

    // Only the upper nibble is tested, so messages on every channel are handled alike.
    const int status = event.data[0] & 0xF0;
    const int data1 = event.numBytes > 1 ? event.data[1] : 0;
    const int data2 = event.numBytes > 2 ? event.data[2] : 0;
    const bool complete = event.numBytes >= 3;

    // A note-on with velocity 0 falls to the next branch and acts as a note-off.
    if (status == 0x90 && complete && data2 > 0)
        engine->noteOn (data1, data2);
    else if ((status == 0x80 || status == 0x90) && complete)
        engine->noteOff (data1);
    else if (status == 0xB0 && complete)
    {
        // Controller 64 is sustain, down at 64 or more; 120 is all sound off, 123 all notes off.
        if (data1 == 64)
            engine->setSustain (data2 >= 64);
        else if (data1 == 120)
            engine->allSoundOff();
        else if (data1 == 123)
            engine->allNotesOff();
    }
}

void SamplerHalcyraProcessor::publishViewSnapshot (int numSamples) noexcept
{
    // With no editor open nothing is built and the countdown stays as it is.
    if (openEditorCount.load() <= 0)
        return;

    snapshotCountdown -= numSamples;
    if (snapshotCountdown > 0)
        return;
    // At 48000 Hz this is 1600 samples; with 512-sample blocks a frame is built every fourth
    // block.
    snapshotCountdown = (int) (currentSampleRate / 30.0);

    const HeadEngine& e = *engine;
    ViewSnapshot& frame = viewExchange.writeFrame();
    frame.mode = e.settings.mode;
    frame.activeHeads = e.settings.activeHeads;
    frame.soundingVoices = 0;
    frame.markerCount = 0;

    frame.newestVoice = -1;
    int64_t newestStart = 0;
    // The newest voice is the sounding one with the highest start counter; on ties the later index
    // wins.
    for (int v = 0; v < HeadEngine::kVoices; ++v)
        if (e.voices[(size_t) v].note >= 0 && (frame.newestVoice < 0 || e.startCounters[(size_t) v] >= newestStart))
        {
            frame.newestVoice = v;
            newestStart = e.startCounters[(size_t) v];
        }

    // At least 1, so the divisions below never divide by zero.
    const double tapeLength = (double) juce::jmax (1, e.tapeLength);
    const double sampleLength = e.sample != nullptr ? (double) juce::jmax (1, e.sample->audio.getNumSamples()) : 1.0;
    // Maps any tape position, negative included, into 0..1: with length 1000, -250 becomes 750,
    // giving 0.75.
    auto wrapped = [tapeLength] (double x) {
        double r = std::fmod (x, tapeLength);
        if (r < 0.0)
            r += tapeLength;
        return (float) (r / tapeLength);
    };

    for (int v = 0; v < HeadEngine::kVoices; ++v)
    {
        const EngineVoice& voice = e.voices[(size_t) v];
        if (voice.note < 0)
            continue;
        ++frame.soundingVoices;

        for (int h = 0; h < kNumHeads; ++h)
        {
            const EngineHead& head = voice.heads[(size_t) h];
            const GrainSlot* loudest = nullptr;
            float loudestGain = 0.0f;
            for (const auto& slot : head.slots)
            {
                if (! slot.active)
                    continue;
                const float gain = slot.currentGain();
                // >= lets a later slot win a tie, and an active slot at gain 0 still counts.
                if (loudest == nullptr || gain >= loudestGain)
                {
                    loudest = &slot;
                    loudestGain = gain;
                }
            }

            // Once kMaxMarkers markers are filled, the remaining heads get no marker.
            if (loudest == nullptr || frame.markerCount >= ViewSnapshot::kMaxMarkers)
                continue;

            HeadMarker& marker = frame.markers[(size_t) frame.markerCount++];
            if (loudest->fromTape)
            {
                marker.readPosition = wrapped (loudest->readPosition);
                marker.loopStart = wrapped (loudest->loopStart);
                marker.loopEnd = wrapped (loudest->loopStart + loudest->loopLength);
            }
            else
            {
                // Sample positions become fractions of the sample, clamped to 0..1 except the loop
                // start.
                marker.readPosition = (float) juce::jlimit (0.0, 1.0, loudest->readPosition / sampleLength);
                marker.loopStart = (float) (loudest->loopStart / sampleLength);
                marker.loopEnd = (float) juce::jmin (1.0, (loudest->loopStart + loudest->loopLength) / sampleLength);
            }
            // The marker's amplitude combines the grain's fade, the head's smoothed level and the
            // voice envelope.
            marker.amplitude = loudestGain * head.smoothedLevel * voice.envelope;
            marker.pitchOffset = loudest->pitchOffset;
            marker.head = (uint8_t) h;
            marker.voice = (uint8_t) v;
            marker.fromTape = loudest->fromTape ? 1 : 0;
            marker.reverse = loudest->reverse ? 1 : 0;
        }
    }

    // The write position is shown as a fraction of the tape length.
    frame.memoryWritePosition = (float) ((double) e.writePosition / tapeLength);
    std::copy (e.memoryPicture.begin(), e.memoryPicture.end(), frame.memoryPicture.begin());
    frame.outputPeak = e.outputPeak;
    // The sequence rises by one per published frame.
    frame.sequence = ++snapshotSequence;
    viewExchange.publish();
}

} // namespace sampler_halcyra
