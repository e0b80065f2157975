#pragma once

/*  What the interface's picture caches hold, and a way to empty them: for the tests and the
    benchmarks that measure those caches; the product never calls these. Each is defined next to
    its cache (ui/foundation/EmbeddedResources.cpp, ui/knobs/KnobBody.cpp).

    Threads: message thread only, like the caches.
*/

#include <cstdint>

namespace qm
{

// What the image loader holds.
struct ImageLoaderStats
{
    int decodes = 0;          // decode attempts since the caches were last cleared
    int copiesMade = 0;       // sized copies made since then
    int sizedCopies = 0;      // sized copies held now
    int64_t sizedCopyBytes = 0;
};

ImageLoaderStats imageLoaderStats();

// Forgets both image loader caches (every reference loadImage handed out dies).
void clearImageLoaderCaches();

// How many sizes the knob body cache holds.
int knobBodyCacheSize();

} // namespace qm
