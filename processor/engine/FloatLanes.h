#pragma once

#include <emmintrin.h>

namespace sampler_halcyra
{

/*  The engine's hottest loops are compiled twice, for any x86-64 and for processors with AVX2,
    and the copy is chosen at run time (HeadEngine::wideLanes). The AVX2 copy runs the very same
    lane operations, only encoded with three operands, and the compiler's own element-wise loops
    eight floats wide. AVX2 brings no fused multiply-add and the compiler reorders no floating
    point, so both copies give the same bits. Everything such a loop calls is marked
    HALCYRA_LANES_INLINE, so that each copy compiles it in its own instruction set.
*/
#define HALCYRA_LANES_INLINE __attribute__ ((always_inline)) inline
#define HALCYRA_WIDE_LANES __attribute__ ((target ("avx2")))

inline bool processorHasWideLanes() noexcept
{
    return __builtin_cpu_supports ("avx2");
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
    _mm_storeu_si128 ((__m128i*) frame, _mm_unpacklo_epi64 (frameLow, frameHigh));
    return _mm_movelh_ps (fractionLow, fractionHigh);
}

// Two neighbouring floats from each of four places: first gets the first of each pair, second the other.
inline void loadPairs (const float* p0, const float* p1, const float* p2, const float* p3,
                       FloatLanes& first, FloatLanes& second) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 pairs01 = _mm_loadh_pi (_mm_loadl_pi (zero, (const __m64*) p0), (const __m64*) p1);
    const __m128 pairs23 = _mm_loadh_pi (_mm_loadl_pi (zero, (const __m64*) p2), (const __m64*) p3);
    first = _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (2, 0, 2, 0));
    second = _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (3, 1, 3, 1));
}

} // namespace sampler_halcyra
