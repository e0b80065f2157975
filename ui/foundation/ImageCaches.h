#pragma once

/*  The interface library's caches of pictures made for one size, seen together: what they
    hold, and a sweep that lets go of the pictures of sizes no longer shown.

    Each cache stamps an entry with the current generation whenever it hands it out. A window
    laid out at a new size starts a sweep before it paints and finishes it after its children
    have painted; finishing forgets every entry that paint did not ask for, so a resize from
    the smallest window to the largest leaves the caches holding what one size needs, not what
    every size visited needed. A picture forgotten too early is only drawn again.

    Threads: message thread only; nothing here is locked.
*/

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace qm
{

class ImageCache
{
public:
    ImageCache();            // registers the cache for sweeps and counts
    virtual ~ImageCache();

    // Bytes of pixels the cache holds now.
    virtual int64_t bytes() const = 0;

    // Forgets every entry last handed out before the generation.
    virtual void forgetUsedBefore (uint32_t generation) = 0;

    // The stamp for entries handed out now.
    static uint32_t generation() noexcept;

    ImageCache (const ImageCache&) = delete;
    ImageCache& operator= (const ImageCache&) = delete;
};

// The sweep around one paint at a new size.
void startImageCacheSweep();
void finishImageCacheSweep();

// What every registered cache holds, in bytes of pixels.
int64_t imageCacheBytes();

// Bytes a software image of this size and format holds (rows padded to 4 bytes).
int64_t imageBytes (const juce::Image& image);

} // namespace qm
