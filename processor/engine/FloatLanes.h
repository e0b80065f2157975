#pragma once

#include <immintrin.h>

namespace sampler_halcyra
{

/*  The engine's hottest loops are compiled twice, for any x86-64 and for processors with AVX2,
    and the copy is chosen at run time (HeadEngine::wideLanes, which the reverb takes too). The
    AVX2 copy runs the same lane operations encoded with three operands, lets the compiler's own
    element-wise loops run eight floats wide, and in places works eight lanes at once
    (FloatLanes8). AVX2 brings no fused multiply-add and the compiler reorders no floating point,
    so both copies give the same bits; the engine's tests render with both. Everything such a
    loop calls is HALCYRA_LANES_INLINE, so that each copy compiles it in its own instruction set.
*/
#define HALCYRA_LANES_INLINE __attribute__ ((always_inline)) inline
#define HALCYRA_WIDE_LANES __attribute__ ((target ("avx2")))

inline bool processorHasWideLanes() noexcept
{
    // The processor's features are read once; the call to init makes this safe before main.
    static const bool has = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return has;
}

/*  Four floats side by side, worked on at once with SSE2 (every x86-64 has it). Each lane gets
    exactly the IEEE operation its scalar form would (no fused multiply-add, no reordering), so a
    loop written with lanes gives the same bits as the same loop written per lane. What the lanes
    hold is up to the user: four heads, four samples, four taps. Audio thread; no state.
*/
struct FloatLanes
{
    __m128 v;

    FloatLanes() noexcept = default;
    FloatLanes (__m128 value) noexcept : v (value) {}
    explicit FloatLanes (float all) noexcept : v (_mm_set1_ps (all)) {}
    FloatLanes (float a, float b, float c, float d) noexcept : v (_mm_setr_ps (a, b, c, d)) {}

    static FloatLanes load (const float* p) noexcept { return _mm_loadu_ps (p); }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }

    // Lanes where the mask is set take a, the others b.
    static FloatLanes select (__m128 mask, FloatLanes a, FloatLanes b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, a.v), _mm_andnot_ps (mask, b.v));
    }

    friend FloatLanes operator+ (FloatLanes a, FloatLanes b) noexcept { return _mm_add_ps (a.v, b.v); }
    friend FloatLanes operator- (FloatLanes a, FloatLanes b) noexcept { return _mm_sub_ps (a.v, b.v); }
    friend FloatLanes operator* (FloatLanes a, FloatLanes b) noexcept { return _mm_mul_ps (a.v, b.v); }
    friend FloatLanes operator* (float a, FloatLanes b) noexcept { return _mm_mul_ps (_mm_set1_ps (a), b.v); }
    FloatLanes& operator+= (FloatLanes other) noexcept { v = _mm_add_ps (v, other.v); return *this; }

    // Lane masks of a comparison, for select.
    friend __m128 operator< (FloatLanes a, FloatLanes b) noexcept { return _mm_cmplt_ps (a.v, b.v); }
    friend __m128 operator== (FloatLanes a, FloatLanes b) noexcept { return _mm_cmpeq_ps (a.v, b.v); }
};

// One bit per lane of a mask, lane 0 lowest.
inline int laneBits (__m128 mask) noexcept { return _mm_movemask_ps (mask); }

// Four rows of four (a row each) turned into four columns: afterwards row k holds element k of each.
inline void transpose (FloatLanes& r0, FloatLanes& r1, FloatLanes& r2, FloatLanes& r3) noexcept
{
    _MM_TRANSPOSE4_PS (r0.v, r1.v, r2.v, r3.v);
}

/*  Four read positions, each moved by shift (when it is not 0) to be none negative, split into
    the frame below each (an int, as a cast truncates) and the fraction above it as a float: per
    lane bit for bit p += shift, frame = (int) p, fraction = (float) (p - frame), worked two
    doubles at a time.
*/
inline FloatLanes framesAndFractions (const double* position, double shift, int (&frame)[4]) noexcept
{
    __m128d low = _mm_loadu_pd (position), high = _mm_loadu_pd (position + 2);
    if (shift != 0.0)
    {
        low = _mm_add_pd (low, _mm_set1_pd (shift));
        high = _mm_add_pd (high, _mm_set1_pd (shift));
    }
    const __m128i frameLow = _mm_cvttpd_epi32 (low), frameHigh = _mm_cvttpd_epi32 (high);
    const __m128 fractionLow = _mm_cvtpd_ps (_mm_sub_pd (low, _mm_cvtepi32_pd (frameLow)));
    const __m128 fractionHigh = _mm_cvtpd_ps (_mm_sub_pd (high, _mm_cvtepi32_pd (frameHigh)));
    _mm_storeu_si128 (reinterpret_cast<__m128i_u*> (frame), _mm_unpacklo_epi64 (frameLow, frameHigh));
    return _mm_movelh_ps (fractionLow, fractionHigh);
}

// Two neighbouring floats from each of four places: first gets the first of each pair, second the other.
inline void loadPairs (const float* p0, const float* p1, const float* p2, const float* p3,
                       FloatLanes& first, FloatLanes& second) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 pairs01 = _mm_loadh_pi (_mm_loadl_pi (zero, reinterpret_cast<const __m64*> (p0)), reinterpret_cast<const __m64*> (p1));
    const __m128 pairs23 = _mm_loadh_pi (_mm_loadl_pi (zero, reinterpret_cast<const __m64*> (p2)), reinterpret_cast<const __m64*> (p3));
    first = _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (2, 0, 2, 0));
    second = _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (3, 1, 3, 1));
}

/*  Eight floats side by side, for the wide copy of a loop only (see HALCYRA_WIDE_LANES): every
    operation is an AVX instruction, so nothing here may run unless processorHasWideLanes(). As
    with FloatLanes, each lane gets exactly its scalar IEEE operation. Where eight reads sit in
    the lanes, reads 0 to 3 are the low half and 4 to 7 the high half.
    A function that takes or returns FloatLanes8 is itself HALCYRA_WIDE_LANES, or
    HALCYRA_LANES_INLINE and called only from one: the two instruction sets pass these values
    differently.
*/
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
struct FloatLanes8
{
    __m256 v;

    FloatLanes8() noexcept = default;
    HALCYRA_WIDE_LANES FloatLanes8 (__m256 value) noexcept : v (value) {}
    HALCYRA_WIDE_LANES explicit FloatLanes8 (float all) noexcept : v (_mm256_set1_ps (all)) {}
    HALCYRA_WIDE_LANES FloatLanes8 (FloatLanes low, FloatLanes high) noexcept
        : v (_mm256_insertf128_ps (_mm256_castps128_ps256 (low.v), high.v, 1)) {}

    HALCYRA_WIDE_LANES static FloatLanes8 load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    HALCYRA_WIDE_LANES void store (float* p) const noexcept { _mm256_storeu_ps (p, v); }
    HALCYRA_WIDE_LANES FloatLanes low() const noexcept { return _mm256_castps256_ps128 (v); }
    HALCYRA_WIDE_LANES FloatLanes high() const noexcept { return _mm256_extractf128_ps (v, 1); }
    HALCYRA_WIDE_LANES void storeHalves (float* lowTo, float* highTo) const noexcept
    {
        low().store (lowTo);
        high().store (highTo);
    }

    HALCYRA_WIDE_LANES friend FloatLanes8 operator+ (FloatLanes8 a, FloatLanes8 b) noexcept { return _mm256_add_ps (a.v, b.v); }
    HALCYRA_WIDE_LANES friend FloatLanes8 operator- (FloatLanes8 a, FloatLanes8 b) noexcept { return _mm256_sub_ps (a.v, b.v); }
    HALCYRA_WIDE_LANES friend FloatLanes8 operator* (FloatLanes8 a, FloatLanes8 b) noexcept { return _mm256_mul_ps (a.v, b.v); }
    HALCYRA_WIDE_LANES friend FloatLanes8 operator* (float a, FloatLanes8 b) noexcept { return _mm256_mul_ps (_mm256_set1_ps (a), b.v); }
};

// transpose within each half: row k of a half gets element k of the four rows' same half.
HALCYRA_WIDE_LANES inline void transposeHalves (FloatLanes8& r0, FloatLanes8& r1, FloatLanes8& r2, FloatLanes8& r3) noexcept
{
    const __m256 t0 = _mm256_unpacklo_ps (r0.v, r1.v), t1 = _mm256_unpacklo_ps (r2.v, r3.v);
    const __m256 t2 = _mm256_unpackhi_ps (r0.v, r1.v), t3 = _mm256_unpackhi_ps (r2.v, r3.v);
    r0 = _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (1, 0, 1, 0));
    r1 = _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (3, 2, 3, 2));
    r2 = _mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (1, 0, 1, 0));
    r3 = _mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (3, 2, 3, 2));
}

// Four neighbouring floats from each of eight places, turned so that tap k of every place sits
// in row k (the place's lane).
HALCYRA_WIDE_LANES inline void loadTapsEight (const float* data, const int (&first)[8], FloatLanes8 (&tap)[4]) noexcept
{
    for (int k = 0; k < 4; ++k)
        tap[k] = FloatLanes8 (FloatLanes::load (data + first[k]), FloatLanes::load (data + first[k + 4]));
    transposeHalves (tap[0], tap[1], tap[2], tap[3]);
}

// loadPairs for eight places.
HALCYRA_WIDE_LANES inline void loadPairsEight (const float* data, const int (&first)[8], FloatLanes8& a, FloatLanes8& b) noexcept
{
    auto pairs = [data, &first] (int p, int q)
    {
        return _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (data + first[p])), reinterpret_cast<const __m64*> (data + first[q]));
    };
    const __m256 low = FloatLanes8 (pairs (0, 1), pairs (4, 5)).v;
    const __m256 high = FloatLanes8 (pairs (2, 3), pairs (6, 7)).v;
    a = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
    b = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
}

// framesAndFractions for eight positions, four doubles at a time; each frame comes out moved by
// offset (a read's first tap).
HALCYRA_WIDE_LANES inline FloatLanes8 framesAndFractionsEight (const double* position, double shift, int offset,
                                                               int (&frame)[8]) noexcept
{
    __m256d low = _mm256_loadu_pd (position), high = _mm256_loadu_pd (position + 4);
    if (shift != 0.0)
    {
        low = _mm256_add_pd (low, _mm256_set1_pd (shift));
        high = _mm256_add_pd (high, _mm256_set1_pd (shift));
    }
    const __m128i frameLow = _mm256_cvttpd_epi32 (low), frameHigh = _mm256_cvttpd_epi32 (high);
    const __m128 fractionLow = _mm256_cvtpd_ps (_mm256_sub_pd (low, _mm256_cvtepi32_pd (frameLow)));
    const __m128 fractionHigh = _mm256_cvtpd_ps (_mm256_sub_pd (high, _mm256_cvtepi32_pd (frameHigh)));
    const __m128i moved = _mm_set1_epi32 (offset);
    _mm_storeu_si128 (reinterpret_cast<__m128i_u*> (frame), _mm_add_epi32 (frameLow, moved));
    _mm_storeu_si128 (reinterpret_cast<__m128i_u*> (frame + 4), _mm_add_epi32 (frameHigh, moved));
    return FloatLanes8 (FloatLanes (fractionLow), FloatLanes (fractionHigh));
}
#pragma GCC diagnostic pop

} // namespace sampler_halcyra
