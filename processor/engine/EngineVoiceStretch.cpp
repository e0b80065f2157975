// The voice's render over stretches of samples in which no head draws from the generator.

#include "processor/engine/EngineVoice.h"

#include "processor/engine/VoiceBlock.h"

#include <algorithm>

namespace sampler_halcyra
{

namespace
{
/*  The voice's six heads in three float lanes, the way the stretch's levels and output work on
    them: heads 0 to 3 of the left channel, heads 0 to 3 of the right, and heads 4 and 5 of the
    left then of the right. Levels use the first and the third (heads 0 to 3, then 4, 5, 4, 5).
*/
constexpr int kHeadLaneLeft[kNumHeads] { 0, 1, 2, 3, 8, 9 };
constexpr int kHeadLaneRight[kNumHeads] { 4, 5, 6, 7, 10, 11 };

// One value per head in the level lanes: heads 0 to 3, then 4, 5, 4, 5.
inline void headLevelLanes (const float (&value)[kNumHeads], FloatLanes& low, FloatLanes& high) noexcept
{
    low = FloatLanes (value[0], value[1], value[2], value[3]);
    high = FloatLanes (value[4], value[5], value[4], value[5]);
}

// Channels' tone filters side by side, four (FloatLanes) or eight (FloatLanes8):
// StateVariableFilter's low-pass step in each lane.
template <typename Lanes>
struct FilterLanesOf
{
    Lanes ic1, ic2, a1, a2, a3;

    // The filtered sample of every lane, and the states it leaves in nextIc1 and nextIc2.
    HALCYRA_LANES_INLINE Lanes step (Lanes x, Lanes& nextIc1, Lanes& nextIc2) const noexcept
    {
        const Lanes t = x - ic2;
        const Lanes band = a1 * ic1 + a2 * t;
        const Lanes low = ic2 + a2 * ic1 + a3 * t;
        nextIc1 = 2.0f * band - ic1;
        nextIc2 = 2.0f * low - ic2;
        return low;
    }

    // The same, the lanes taking their next states.
    HALCYRA_LANES_INLINE Lanes step (Lanes x) noexcept
    {
        Lanes nextIc1 = x, nextIc2 = x;
        const Lanes low = step (x, nextIc1, nextIc2);
        ic1 = nextIc1;
        ic2 = nextIc2;
        return low;
    }
};
using FilterLaneSet = FilterLanesOf<FloatLanes>;

// The heads' tone filters, both channels, in the three output lanes.
struct HeadFilterLanes
{
    FilterLaneSet set[3];
    __m128 on[3];

    void gather (const std::array<EngineHead, kNumHeads>& heads) noexcept
    {
        alignas (16) float values[5][12];
        alignas (16) float onBits[12];
        for (int h = 0; h < kNumHeads; ++h)
        {
            const EngineHead& head = heads[(size_t) h];
            const StateVariableFilter* filters[2] { &head.filterLeft, &head.filterRight };
            const int lanes[2] { kHeadLaneLeft[h], kHeadLaneRight[h] };
            for (int c = 0; c < 2; ++c)
            {
                values[0][lanes[c]] = filters[c]->ic1eq;
                values[1][lanes[c]] = filters[c]->ic2eq;
                values[2][lanes[c]] = filters[c]->a1;
                values[3][lanes[c]] = filters[c]->a2;
                values[4][lanes[c]] = filters[c]->a3;
                onBits[lanes[c]] = head.filterOn ? -1.0f : 0.0f;
            }
        }
        for (int v = 0; v < 3; ++v)
        {
            set[v].ic1 = FloatLanes::load (values[0] + 4 * v);
            set[v].ic2 = FloatLanes::load (values[1] + 4 * v);
            set[v].a1 = FloatLanes::load (values[2] + 4 * v);
            set[v].a2 = FloatLanes::load (values[3] + 4 * v);
            set[v].a3 = FloatLanes::load (values[4] + 4 * v);
            on[v] = _mm_cmplt_ps (_mm_load_ps (onBits + 4 * v), _mm_setzero_ps());
        }
    }

    // Only the states go back: the heads' coefficients and switches are where gather found them.
    void scatter (std::array<EngineHead, kNumHeads>& heads) const noexcept
    {
        alignas (16) float values[2][12];
        for (int v = 0; v < 3; ++v)
        {
            set[v].ic1.store (values[0] + 4 * v);
            set[v].ic2.store (values[1] + 4 * v);
        }
        for (int h = 0; h < kNumHeads; ++h)
        {
            EngineHead& head = heads[(size_t) h];
            head.filterLeft.ic1eq = values[0][kHeadLaneLeft[h]];
            head.filterLeft.ic2eq = values[1][kHeadLaneLeft[h]];
            head.filterRight.ic1eq = values[0][kHeadLaneRight[h]];
            head.filterRight.ic2eq = values[1][kHeadLaneRight[h]];
        }
    }

    // The filter step of lane set v; lanes outside audible keep their state, lanes whose filter
    // is off pass their input.
    FloatLanes process (int v, FloatLanes x, __m128 audible) noexcept
    {
        FloatLanes nextIc1, nextIc2;
        const FloatLanes low = set[v].step (x, nextIc1, nextIc2);
        const __m128 runs = _mm_and_ps (on[v], audible);
        set[v].ic1 = FloatLanes::select (runs, nextIc1, set[v].ic1);
        set[v].ic2 = FloatLanes::select (runs, nextIc2, set[v].ic2);
        return FloatLanes::select (on[v], low, x);
    }

    // After a run in which every lane stepped, from states ic1 and ic2 on: the lanes of sounding
    // take them, the others keep their own.
    void keepSounding (const __m128 (&sounding)[3], const FloatLanes (&ic1)[3], const FloatLanes (&ic2)[3]) noexcept
    {
        for (int v = 0; v < 3; ++v)
        {
            set[v].ic1 = FloatLanes::select (sounding[v], ic1[v], set[v].ic1);
            set[v].ic2 = FloatLanes::select (sounding[v], ic2[v], set[v].ic2);
        }
    }

    // Whether the filter is on in every lane of the masks, or off in every one.
    bool onIn (const __m128 (&lanes)[3]) const noexcept
    {
        return (laneBits (_mm_andnot_ps (on[0], lanes[0])) | laneBits (_mm_andnot_ps (on[1], lanes[1]))
                | laneBits (_mm_andnot_ps (on[2], lanes[2]))) == 0;
    }
    bool offIn (const __m128 (&lanes)[3]) const noexcept
    {
        return (laneBits (_mm_and_ps (on[0], lanes[0])) | laneBits (_mm_and_ps (on[1], lanes[1]))
                | laneBits (_mm_and_ps (on[2], lanes[2]))) == 0;
    }

    bool allOn() const noexcept { return (laneBits (on[0]) & laneBits (on[1]) & laneBits (on[2])) == 15; }
    bool allOff() const noexcept { return (laneBits (on[0]) | laneBits (on[1]) | laneBits (on[2])) == 0; }

    // How a run of samples filters: every lane steps, none does, or lane by lane with process.
    enum class Run { everyLane, none, laneByLane };
    Run run (bool allAudible) const noexcept
    {
        if (allAudible && allOn())
            return Run::everyLane;
        return allAudible && allOff() ? Run::none : Run::laneByLane;
    }
};

// Four samples of the heads' panned outputs, a lane row per sample as headOut's three lane sets
// hold them, added to the voice's outputs and buses head by head in order: the heads in sounding.
inline void addHeadsInLanes (const VoiceBlock& b, int block, FloatLanes (&headOut)[3][4], int sounding) noexcept
{
    for (auto& rows : headOut)
        transpose (rows[0], rows[1], rows[2], rows[3]);
    const FloatLanes headLeft[kNumHeads] { headOut[0][0], headOut[0][1], headOut[0][2], headOut[0][3], headOut[2][0], headOut[2][1] };
    const FloatLanes headRight[kNumHeads] { headOut[1][0], headOut[1][1], headOut[1][2], headOut[1][3], headOut[2][2], headOut[2][3] };
    FloatLanes outL = FloatLanes::load (b.outLeft + block), outR = FloatLanes::load (b.outRight + block);
    FloatLanes recordL = FloatLanes::load (b.recordLeft + block), recordR = FloatLanes::load (b.recordRight + block);
    FloatLanes replayL = FloatLanes::load (b.replayLeft + block), replayR = FloatLanes::load (b.replayRight + block);
    for (int h = 0; h < kNumHeads; ++h)
    {
        if (((sounding >> h) & 1) == 0)
            continue;
        outL += headLeft[h];
        outR += headRight[h];
        if (b.replays[h])
        {
            replayL += headLeft[h];
            replayR += headRight[h];
        }
        else
        {
            recordL += headLeft[h];
            recordR += headRight[h];
        }
    }
    outL.store (b.outLeft + block);
    outR.store (b.outRight + block);
    recordL.store (b.recordLeft + block);
    recordR.store (b.recordRight + block);
    replayL.store (b.replayLeft + block);
    replayR.store (b.replayRight + block);
}

// The heads' sums of four samples from block on, a lane row per sample in the three lane sets.
inline void loadHeadSums (const StretchScratch& sc, int block, FloatLanes (&rows)[3][4]) noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        rows[0][k] = FloatLanes::load (sc.sumLeft[k] + block);
        rows[1][k] = FloatLanes::load (sc.sumRight[k] + block);
    }
    rows[2][0] = FloatLanes::load (sc.sumLeft[4] + block);
    rows[2][1] = FloatLanes::load (sc.sumLeft[5] + block);
    rows[2][2] = FloatLanes::load (sc.sumRight[4] + block);
    rows[2][3] = FloatLanes::load (sc.sumRight[5] + block);
    for (auto& set : rows)
        transpose (set[0], set[1], set[2], set[3]);
}

// Whole blocks of four samples from block to blockEnd in which the heads in sounding sound
// throughout and the others are silent throughout, the sounding ones filtered or all unfiltered.
// The filters step in every lane, their lanes in locals through the run; the silent heads'
// lanes then take back their states, so that only sounding heads' filters move, as they would
// lane by lane.
template <bool filtered>
void emitSteadyBlocks (HeadFilterLanes& filters, const VoiceBlock& b, const StretchScratch& sc, int block, int blockEnd,
                       const FloatLanes (&pans)[3], int sounding, const __m128 (&soundingLanes)[3]) noexcept
{
    FilterLaneSet low = filters.set[0], right = filters.set[1], high = filters.set[2];
    for (; block < blockEnd; block += 4)
    {
        FloatLanes rows[3][4];
        loadHeadSums (sc, block, rows);
        for (int k = 0; k < 4; ++k)
        {
            const FloatLanes voiceGain (b.voiceGain[block + k]);
            const FloatLanes gainLow = voiceGain * FloatLanes::load (sc.level[block + k]);
            const FloatLanes gainHigh = voiceGain * FloatLanes::load (sc.level[block + k] + 4);
            if constexpr (filtered)
            {
                rows[0][k] = low.step (rows[0][k]);
                rows[1][k] = right.step (rows[1][k]);
                rows[2][k] = high.step (rows[2][k]);
            }
            rows[0][k] = gainLow * rows[0][k] * pans[0];
            rows[1][k] = gainLow * rows[1][k] * pans[1];
            rows[2][k] = gainHigh * rows[2][k] * pans[2];
        }
        addHeadsInLanes (b, block, rows, sounding);
    }
    if constexpr (filtered)
        filters.keepSounding (soundingLanes, { low.ic1, right.ic1, high.ic1 }, { low.ic2, right.ic2, high.ic2 });
}

/*  emitSteadyBlocks for the wide copy. Heads 0 to 3 take eight lanes, their left channels in the
    low half and their right channels in the high half, so that one filter step, one gain and
    one addition serve both channels; heads 4 and 5 keep their four lanes. Every lane works the
    four-lane arithmetic, and each output still takes the heads in order.
*/
template <bool filtered>
HALCYRA_WIDE_LANES void emitSteadyBlocksWide (HeadFilterLanes& filters, const VoiceBlock& b, const StretchScratch& sc, int block,
                                              int blockEnd, const FloatLanes (&pans)[3], int sounding,
                                              const __m128 (&soundingLanes)[3]) noexcept
{
    const FilterLaneSet& l = filters.set[0];
    const FilterLaneSet& r = filters.set[1];
    FilterLanesOf<FloatLanes8> both { FloatLanes8 (l.ic1, r.ic1), FloatLanes8 (l.ic2, r.ic2), FloatLanes8 (l.a1, r.a1), FloatLanes8 (l.a2, r.a2),
                                      FloatLanes8 (l.a3, r.a3) };
    FilterLaneSet high = filters.set[2];
    const FloatLanes8 panBoth = FloatLanes8 (pans[0], pans[1]);

    for (; block < blockEnd; block += 4)
    {
        // Four samples of each head's sums, turned into a lane row per sample.
        FloatLanes8 rows[4] { FloatLanes8 (FloatLanes::load (sc.sumLeft[0] + block), FloatLanes::load (sc.sumRight[0] + block)),
                              FloatLanes8 (FloatLanes::load (sc.sumLeft[1] + block), FloatLanes::load (sc.sumRight[1] + block)),
                              FloatLanes8 (FloatLanes::load (sc.sumLeft[2] + block), FloatLanes::load (sc.sumRight[2] + block)),
                              FloatLanes8 (FloatLanes::load (sc.sumLeft[3] + block), FloatLanes::load (sc.sumRight[3] + block)) };
        transposeHalves (rows[0], rows[1], rows[2], rows[3]);
        FloatLanes highRows[4] { FloatLanes::load (sc.sumLeft[4] + block), FloatLanes::load (sc.sumLeft[5] + block),
                                 FloatLanes::load (sc.sumRight[4] + block), FloatLanes::load (sc.sumRight[5] + block) };
        transpose (highRows[0], highRows[1], highRows[2], highRows[3]);

        for (int k = 0; k < 4; ++k)
        {
            const float voiceGain = b.voiceGain[block + k];
            const FloatLanes levelLow = FloatLanes::load (sc.level[block + k]);
            const FloatLanes8 gainBoth = FloatLanes8 (voiceGain) * FloatLanes8 (levelLow, levelLow);
            const FloatLanes gainHigh = FloatLanes (voiceGain) * FloatLanes::load (sc.level[block + k] + 4);
            if constexpr (filtered)
            {
                rows[k] = both.step (rows[k]);
                highRows[k] = high.step (highRows[k]);
            }
            rows[k] = gainBoth * rows[k] * panBoth;
            highRows[k] = gainHigh * highRows[k] * pans[2];
        }

        // Back to a row per head (left samples low, right samples high), added head by head.
        transposeHalves (rows[0], rows[1], rows[2], rows[3]);
        transpose (highRows[0], highRows[1], highRows[2], highRows[3]);
        const FloatLanes8 headRows[kNumHeads] { rows[0], rows[1], rows[2], rows[3], FloatLanes8 (highRows[0], highRows[2]),
                                                FloatLanes8 (highRows[1], highRows[3]) };
        FloatLanes8 out (FloatLanes::load (b.outLeft + block), FloatLanes::load (b.outRight + block));
        FloatLanes8 record (FloatLanes::load (b.recordLeft + block), FloatLanes::load (b.recordRight + block));
        FloatLanes8 replay (FloatLanes::load (b.replayLeft + block), FloatLanes::load (b.replayRight + block));
        for (int h = 0; h < kNumHeads; ++h)
        {
            if (((sounding >> h) & 1) == 0)
                continue;
            out = out + headRows[h];
            if (b.replays[h])
                replay = replay + headRows[h];
            else
                record = record + headRows[h];
        }
        out.storeHalves (b.outLeft + block, b.outRight + block);
        record.storeHalves (b.recordLeft + block, b.recordRight + block);
        replay.storeHalves (b.replayLeft + block, b.replayRight + block);
    }

    if constexpr (filtered)
        filters.keepSounding (soundingLanes, { both.ic1.low(), both.ic1.high(), high.ic1 },
                              { both.ic2.low(), both.ic2.high(), high.ic2 });
}
} // namespace

// Levels and read-rate factors of every head first: they decide where a head falls silent.
// The heads' level smoothing runs in lanes; the modulation, every 16 samples, takes the heads
// of one update together.
HALCYRA_LANES_INLINE void EngineVoice::prepareStretch (const VoiceBlock& b, int from, int to, StretchScratch& sc) noexcept
{
    float smoothedStart[kNumHeads];
    for (int h = 0; h < kNumHeads; ++h)
    {
        smoothedStart[h] = heads[(size_t) h].smoothedLevel;
        sc.audibleEnd[h] = to;
    }
    FloatLanes smoothedLow, smoothedHigh, targetLow, targetHigh;
    headLevelLanes (smoothedStart, smoothedLow, smoothedHigh);
    headLevelLanes (b.targetLevel, targetLow, targetHigh);
    const FloatLanes smoothing (b.smoothing), silent (kSilentLevel), zero (0.0f);
    const int targetZero = (laneBits (targetLow == zero) & 15) | ((laneBits (targetHigh == zero) & 3) << 4);

    int audible = (1 << kNumHeads) - 1;
    for (int i = from; i < to; ++i)
    {
        const FloatLanes nextLow = smoothedLow + (targetLow - smoothedLow) * smoothing;
        const FloatLanes nextHigh = smoothedHigh + (targetHigh - smoothedHigh) * smoothing;
        nextLow.store (sc.level[i]);
        nextHigh.store (sc.level[i] + 4);

        const int quiet = (laneBits (nextLow < silent) & 15) | ((laneBits (nextHigh < silent) & 3) << 4);
        if (const int falling = quiet & targetZero & audible)
        {
            for (int h = 0; h < kNumHeads; ++h)
                if ((falling >> h) & 1)
                    sc.audibleEnd[h] = i;
            audible &= ~falling;
        }

        // A step that leaves every level as it was, bit for bit, leaves it so for good: each
        // later step works the same operands. The rest of the stretch holds these levels, and
        // no head falls silent in it that has not already.
        const __m128i same = _mm_and_si128 (_mm_cmpeq_epi32 (_mm_castps_si128 (nextLow.v), _mm_castps_si128 (smoothedLow.v)),
                                            _mm_cmpeq_epi32 (_mm_castps_si128 (nextHigh.v), _mm_castps_si128 (smoothedHigh.v)));
        smoothedLow = nextLow;
        smoothedHigh = nextHigh;
        if (_mm_movemask_epi8 (same) == 0xffff)
        {
            for (int j = i + 1; j < to; ++j)
            {
                smoothedLow.store (sc.level[j]);
                smoothedHigh.store (sc.level[j] + 4);
            }
            break;
        }
    }

    alignas (16) float finalLanes[8];
    smoothedLow.store (finalLanes);
    smoothedHigh.store (finalLanes + 4);
    for (int h = 0; h < kNumHeads; ++h)
        sc.finalLevel[h] = finalLanes[h];

    // Each head's read-rate factor holds from one update to the next, up to where it falls
    // silent. The modulation's library calls are pure, so the heads of one update make theirs
    // together, which lets them overlap.
    const float wow = b.settings->wow;
    int segmentStart[kNumHeads];
    std::fill (segmentStart, segmentStart + kNumHeads, from);
    auto fillRateMultiplier = [&] (int h, int end)
    {
        std::fill (sc.rateMultiplier[h] + segmentStart[h], sc.rateMultiplier[h] + end, heads[(size_t) h].rateMultiplier);
        segmentStart[h] = end;
    };
    for (int i = b.nextWowUpdate (from); i < to; i += 16)
    {
        float flutter[kNumHeads], wowSine[kNumHeads];
        for (int h = 0; h < kNumHeads; ++h)
            if (i < sc.audibleEnd[h])
            {
                fillRateMultiplier (h, i);
                EngineHead& head = heads[(size_t) h];
                head.wowPhase = wrapPhase (head.wowPhase + b.wowStep);
                head.flutterPhase = wrapPhase (head.flutterPhase + b.flutterStep);
                flutter[h] = std::sin (head.flutterPhase);
                wowSine[h] = std::sin (head.wowPhase);
            }
        for (int h = 0; h < kNumHeads; ++h)
            if (i < sc.audibleEnd[h])
            {
                EngineHead& head = heads[(size_t) h];
                head.rateMultiplier = headRateMultiplier (head, flutter[h], wowSine[h], wow);
            }
    }
    for (int h = 0; h < kNumHeads; ++h)
        fillRateMultiplier (h, sc.audibleEnd[h]);
}

/*  Every head's grains over the stretch, the heads in order and each head's slots in order 0, 1,
    2, the order in which each sample's sums take them. First which samples each started grain
    plays; then, four grains at a time, their gains, their read positions side by side, and
    their reads.
*/
HALCYRA_LANES_INLINE void EngineVoice::renderGrainsStretch (const VoiceBlock& b, int from, StretchScratch& sc, bool wideLanes) noexcept
{
    struct Play
    {
        GrainSlot* slot;
        int head, start, count;
    };
    Play plays[kNumHeads * EngineHead::kSlots];
    int playCount = 0;
    for (int h = 0; h < kNumHeads; ++h)
    {
        const int audibleEnd = sc.audibleEnd[h];
        std::fill (sc.sumLeft[h] + from, sc.sumLeft[h] + audibleEnd, 0.0f);
        std::fill (sc.sumRight[h] + from, sc.sumRight[h] + audibleEnd, 0.0f);
        for (auto& slot : heads[(size_t) h].slots)
        {
            if (! slot.active)
                continue;
            int i = from;
            for (; i < audibleEnd && slot.age < 0; ++i)
                ++slot.age;
            const int count = std::min (audibleEnd - i, slot.samplesLeft());
            if (count > 0)
                plays[playCount++] = { &slot, h, i, count };
        }
    }

    for (int first = 0; first < playCount; first += 4)
    {
        const int inGroup = std::min (4, playCount - first);
        GrainPositionRun runs[4] {};
        bool sameStart = true;
        for (int k = 0; k < inGroup; ++k)
        {
            const Play& play = plays[first + k];
            play.slot->nextGains (sc.gain[k], play.count);
            runs[k] = { play.slot, sc.rateMultiplier[play.head] + play.start, sc.position[k], play.count };
            sameStart = sameStart && play.start == plays[first].start;
        }
        // A head's read-rate factor changes only at wow updates (prepareStretch).
        const int start = plays[first].start;
        advanceGrainPositionsFour (runs, sc.sparePosition, sameStart ? b.nextWowUpdate (start) - start : -1);

        for (int k = 0; k < inGroup; ++k)
        {
            const Play& play = plays[first + k];
            GrainSlot& slot = *play.slot;
            float* sumLeft = sc.sumLeft[play.head] + play.start;
            float* sumRight = sc.sumRight[play.head] + play.start;
            const double* position = sc.position[k];
            const float* gain = sc.gain[k];
            if (slot.fromTape)
                readGrainAt (LinearTapeRead { b.tapeLeft, b.tapeRight, b.tapeLength }, position, gain, play.count, sumLeft, sumRight, sc.rows, wideLanes);
            else if (b.sourceLeft != nullptr)
                readGrainAt (CubicSampleRead { b.sourceLeft, b.sourceRight, b.sourceFrames }, position, gain, play.count, sumLeft, sumRight, sc.rows, wideLanes);
            else
                readGrainAt (SilentRead {}, position, gain, play.count, sumLeft, sumRight, sc.rows, wideLanes);
            if (grainHasEnded (slot))
                slot.active = false;
        }
    }
}

// Filters, pans and adds every head of the stretch, sample by sample, the heads in the output
// lanes; each output sample still takes the heads in order.
HALCYRA_LANES_INLINE void EngineVoice::emitStretch (const VoiceBlock& b, int from, int to, StretchScratch& sc, bool wideLanes) noexcept
{
    HeadFilterLanes filters;
    filters.gather (heads);

    const FloatLanes pans[3] { FloatLanes (b.panLeft[0], b.panLeft[1], b.panLeft[2], b.panLeft[3]),
                               FloatLanes (b.panRight[0], b.panRight[1], b.panRight[2], b.panRight[3]),
                               FloatLanes (b.panLeft[4], b.panLeft[5], b.panRight[4], b.panRight[5]) };
    const __m128i audibleEndLow = _mm_setr_epi32 (sc.audibleEnd[0], sc.audibleEnd[1], sc.audibleEnd[2], sc.audibleEnd[3]);
    const __m128i audibleEndHigh = _mm_setr_epi32 (sc.audibleEnd[4], sc.audibleEnd[5], sc.audibleEnd[4], sc.audibleEnd[5]);

    bool allAudible = true;
    for (int h = 0; h < kNumHeads; ++h)
        allAudible = allAudible && sc.audibleEnd[h] == to;

    // The heads sounding through the whole stretch; steady when each other one is silent
    // through it. Most stretches are steady: a head falls silent in one stretch only.
    int sounding = 0;
    bool steady = true;
    for (int h = 0; h < kNumHeads; ++h)
    {
        if (sc.audibleEnd[h] == to)
            sounding |= 1 << h;
        else
            steady = steady && sc.audibleEnd[h] == from;
    }
    const __m128i toLanes = _mm_set1_epi32 (to);
    const __m128 soundingLow = _mm_castsi128_ps (_mm_cmpeq_epi32 (audibleEndLow, toLanes));
    const __m128 soundingLanes[3] { soundingLow, soundingLow, _mm_castsi128_ps (_mm_cmpeq_epi32 (audibleEndHigh, toLanes)) };
    enum class Steady { no, filtered, unfiltered };
    auto steadyKind = [&]
    {
        if (! steady)
            return Steady::no;
        if (filters.onIn (soundingLanes))
            return Steady::filtered;
        return filters.offIn (soundingLanes) ? Steady::unfiltered : Steady::no;
    };

    // Only the stretch's first wow update can change a filter, and only of a head sounding then
    // whose filter no update of this render call has set yet (see updateHeadFilter); a head
    // silent then stays silent through the stretch.
    int unset = 0;
    int firstUpdate = b.nextWowUpdate (from);
    for (int h = 0; h < kNumHeads; ++h)
        if (firstUpdate < sc.audibleEnd[h] && ((b.headFiltersSet >> h) & 1) == 0)
            unset |= 1 << h;
    if (unset == 0)
        firstUpdate = to;
    HeadFilterLanes::Run run = filters.run (allAudible);
    Steady kind = steadyKind();

    // The whole blocks of four samples before the one holding that update, and those after it.
    const int lastBlockEnd = from + (to - from) / 4 * 4;
    const int firstUpdateBlock = firstUpdate < to ? from + (firstUpdate - from) / 4 * 4 : lastBlockEnd;

    for (int block = from; block < to; block += 4)
    {
        // The common case runs on its own: whole blocks of a steady stretch.
        if (kind != Steady::no)
        {
            const int blockEnd = block < firstUpdateBlock ? firstUpdateBlock : block > firstUpdateBlock ? lastBlockEnd : block;
            if (block < blockEnd)
            {
                const bool filtered = kind == Steady::filtered;
                if (wideLanes && filtered)
                    emitSteadyBlocksWide<true> (filters, b, sc, block, blockEnd, pans, sounding, soundingLanes);
                else if (wideLanes)
                    emitSteadyBlocksWide<false> (filters, b, sc, block, blockEnd, pans, sounding, soundingLanes);
                else if (filtered)
                    emitSteadyBlocks<true> (filters, b, sc, block, blockEnd, pans, sounding, soundingLanes);
                else
                    emitSteadyBlocks<false> (filters, b, sc, block, blockEnd, pans, sounding, soundingLanes);
                block = blockEnd - 4;
                continue;
            }
        }

        // Four samples of each head's sums, turned so that each lane row holds one sample; the
        // rows then take the heads' filtered and at last their panned outputs.
        FloatLanes headOut[3][4];
        loadHeadSums (sc, block, headOut);
        const int end = std::min (to, block + 4);

        // The heads' filtered sums, in runs that the update splits.
        for (int i = block; i < end;)
        {
            if (i == firstUpdate)
            {
                filters.scatter (heads);
                for (int h = 0; h < kNumHeads; ++h)
                    if ((unset >> h) & 1)
                        updateHeadFilter (heads[(size_t) h], b, h);
                filters.gather (heads);
                run = filters.run (allAudible);
                kind = steadyKind();
            }
            const int runEnd = firstUpdate > i && firstUpdate < end ? firstUpdate : end;
            if (run == HeadFilterLanes::Run::everyLane)
            {
                for (int k = i - block; k < runEnd - block; ++k)
                    for (int v = 0; v < 3; ++v)
                        headOut[v][k] = filters.set[v].step (headOut[v][k]);
            }
            else if (run == HeadFilterLanes::Run::laneByLane)
            {
                for (int j = i; j < runEnd; ++j)
                {
                    const int k = j - block;
                    const __m128i at = _mm_set1_epi32 (j);
                    const __m128 audibleLow = _mm_castsi128_ps (_mm_cmplt_epi32 (at, audibleEndLow));
                    const __m128 audibleHigh = _mm_castsi128_ps (_mm_cmplt_epi32 (at, audibleEndHigh));
                    headOut[0][k] = filters.process (0, headOut[0][k], audibleLow);
                    headOut[1][k] = filters.process (1, headOut[1][k], audibleLow);
                    headOut[2][k] = filters.process (2, headOut[2][k], audibleHigh);
                }
            }
            i = runEnd;
        }

        // Per sample, the heads' outputs in the three lane sets.
        for (int i = block; i < end; ++i)
        {
            const int k = i - block;
            const FloatLanes voiceGain (b.voiceGain[i]);
            const FloatLanes gainLow = voiceGain * FloatLanes::load (sc.level[i]);
            const FloatLanes gainHigh = voiceGain * FloatLanes::load (sc.level[i] + 4);
            headOut[0][k] = gainLow * headOut[0][k] * pans[0];
            headOut[1][k] = gainLow * headOut[1][k] * pans[1];
            headOut[2][k] = gainHigh * headOut[2][k] * pans[2];
        }

        // Each output sample adds the heads in order: four samples at a time in lanes when the
        // stretch is steady, else sample by sample.
        if (steady && end == block + 4)
        {
            addHeadsInLanes (b, block, headOut, sounding);
            continue;
        }

        for (int i = block; i < end; ++i)
        {
            alignas (16) float out[12];
            for (int v = 0; v < 3; ++v)
                headOut[v][i - block].store (out + 4 * v);
            float outL = b.outLeft[i], outR = b.outRight[i];
            float recordL = b.recordLeft[i], recordR = b.recordRight[i];
            float replayL = b.replayLeft[i], replayR = b.replayRight[i];
            for (int h = 0; h < kNumHeads; ++h)
            {
                if (i >= sc.audibleEnd[h])
                    continue;
                const float headLeft = out[kHeadLaneLeft[h]], headRight = out[kHeadLaneRight[h]];
                outL += headLeft;
                outR += headRight;
                if (b.replays[h])
                {
                    replayL += headLeft;
                    replayR += headRight;
                }
                else
                {
                    recordL += headLeft;
                    recordR += headRight;
                }
            }
            b.outLeft[i] = outL;
            b.outRight[i] = outR;
            b.recordLeft[i] = recordL;
            b.recordRight[i] = recordR;
            b.replayLeft[i] = replayL;
            b.replayRight[i] = replayR;
        }
    }
    filters.scatter (heads);

    for (int h = 0; h < kNumHeads; ++h)
    {
        EngineHead& head = heads[(size_t) h];
        head.smoothedLevel = sc.finalLevel[h];
        if (sc.audibleEnd[h] < to)
            head.dropGrains();
    }
}

HALCYRA_LANES_INLINE void EngineVoice::renderStretchPasses (const VoiceBlock& b, int from, int to, StretchScratch& sc,
                                                           bool wideLanes) noexcept
{
    prepareStretch (b, from, to, sc);
    renderGrainsStretch (b, from, sc, wideLanes);
    emitStretch (b, from, to, sc, wideLanes);
}

void EngineVoice::renderStretch (const VoiceBlock& b, int from, int to, StretchScratch& sc) noexcept
{
    renderStretchPasses (b, from, to, sc, false);
}

HALCYRA_WIDE_LANES void EngineVoice::renderStretchWide (const VoiceBlock& b, int from, int to, StretchScratch& sc) noexcept
{
    renderStretchPasses (b, from, to, sc, true);
}

} // namespace sampler_halcyra
