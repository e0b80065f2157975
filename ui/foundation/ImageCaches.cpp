/*
 * Keeps a registry of every live ImageCache and one shared generation counter. Caches add
 * themselves when constructed and remove themselves when destroyed. Starting a sweep bumps the
 * counter, and finishing asks each cache to drop entries stamped before it.
 */
#include "ui/foundation/ImageCaches.h"

#include <algorithm>
#include <vector>

namespace qm
{
namespace
{
struct Registry
{
    std::vector<ImageCache*> caches;
    // Only ever incremented, starting from 1.
    uint32_t generation = 1;
};

// Created by the first cache and so destroyed after the last one.
Registry& registry()
{
    static Registry instance;
    return instance;
}
} // namespace

ImageCache::ImageCache()
{
    registry().caches.push_back (this);
}

ImageCache::~ImageCache()
{
    auto& caches = registry().caches;
    // The erase-remove idiom takes out every pointer equal to this one.
    caches.erase (std::remove (caches.begin(), caches.end(), this), caches.end());
}

uint32_t ImageCache::generation() noexcept
{
    return registry().generation;
}

void startImageCacheSweep()
{
    ++registry().generation;
}

void finishImageCacheSweep()
{
    auto& r = registry();
    for (auto* cache : r.caches)
        cache->forgetUsedBefore (r.generation);
}

int64_t imageCacheBytes()
{
    int64_t total = 0;
    for (const auto* cache : registry().caches)
        total += cache->bytes();
    return total;
}

int64_t imageBytes (const juce::Image& image)
{
    if (! image.isValid())
        return 0;
    const int stride = image.getFormat() == juce::Image::ARGB ? 4
                     : image.getFormat() == juce::Image::RGB ? 3 : 1;
    // Rows round up to whole 4-byte words. A 5 px RGB row is 15 bytes: (15 + 3) & ~3 gives 16,
    // times the height.
    return (int64_t) ((stride * image.getWidth() + 3) & ~3) * image.getHeight();
}

} // namespace qm
