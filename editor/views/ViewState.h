#pragma once

#include "processor/engine/ViewSnapshot.h"

#include <cstdint>

namespace sampler_halcyra
{

class SamplerHalcyraProcessor;

/*  The product editor's copy of the newest view frame. The orbit view fills it on each display
    frame; the heads view and the editor read it.

    Threads: message thread only.
*/
struct ViewState
{
    SamplerHalcyraProcessor* processor = nullptr;  // where the frames are
    ViewSnapshot frame {};                          // all zero, no newest voice
    int64_t lastSequence = 0;                       // sequence of the frame last copied
};

} // namespace sampler_halcyra
