#include "ui/foundation/EmbeddedResources.h"
#include "ui/foundation/CacheProbes.h"

#include "ui/foundation/ImageCaches.h"

#include <HalcyraImageData.h>
#include <HalcyraKnobData.h>

#include <list>
#include <map>

namespace qm
{

namespace
{
    juce::uint32 resourceHash (const char* name) noexcept
    {
        juce::uint32 h = 0;
        for (auto* c = name; *c != 0; ++c)
            h = 31u * h + (juce::uint32) (signed char) *c;
        return h;
    }

    constexpr juce::uint32 backdropHash = 0xB3E71878;    // "backdrop_jpg"
    constexpr juce::uint32 orbitFieldHash = 0x26079212;  // "orbitfield_jpg"

    struct SizedCopy
    {
        CachedImage entry;
        int64_t bytes = 0;
        uint32_t lastUse = 0;
    };

    // std::list: the references loadImage hands out must survive later insertions.
    struct LoaderCaches : ImageCache
    {
        std::map<juce::String, juce::Image> decoded;
        std::list<SizedCopy> sized;
        int64_t sizedBytes = 0;
        int decodes = 0;
        int copiesMade = 0;

        void evictOldest()
        {
            sizedBytes -= sized.front().bytes;
            sized.pop_front();
        }

        int64_t bytes() const override { return sizedBytes; }

        void forgetUsedBefore (uint32_t stamp) override
        {
            for (auto it = sized.begin(); it != sized.end();)
            {
                if (it->lastUse < stamp)
                {
                    sizedBytes -= it->bytes;
                    it = sized.erase (it);
                }
                else
                {
                    ++it;
                }
            }
        }
    };

    LoaderCaches& caches()
    {
        static LoaderCaches instance;
        return instance;
    }

    const juce::Image& decodedImage (LoaderCaches& c, const char* name)
    {
        const juce::String key (name);
        if (auto found = c.decoded.find (key); found != c.decoded.end())
            return found->second;

        ++c.decodes;
        int size = 0;
        const auto* data = findEmbeddedResource (name, size);
        juce::Image image;
        if (data != nullptr && size > 4)
            image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        // Failures are kept too, so a missing or broken resource is looked up only once.
        return c.decoded.emplace (key, image).first->second;
    }

    // Image::rescaled, with the same filter, into pixels cleared first: rescaled leaves the new
    // pixels of a picture without alpha as the allocator gave them, and the filtered edges blend
    // with them, so the same picture would come out different from one call to the next.
    juce::Image rescaledOverCleared (const juce::Image& image, int width, int height)
    {
        if (image.getWidth() == width && image.getHeight() == height)
            return image;
        juce::Image result (image.getPixelData()->createType()->create (image.getFormat(), width, height, true));
        juce::Graphics g (result);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (image, juce::AffineTransform::scale ((float) width / (float) image.getWidth(),
                                                                     (float) height / (float) image.getHeight()));
        return result;
    }

    juce::Image sizedCopyOf (const juce::Image& decoded, int width, int height)
    {
        const auto crop = imageCropArea (decoded.getWidth(), decoded.getHeight(), width, height);
        auto image = decoded.getClippedImage (crop);

        // Big reductions in halves first: one high-quality pass over a large ratio blurs less
        // and costs more.
        while (image.getWidth() >= 2 * width)
            image = rescaledOverCleared (image, image.getWidth() / 2, image.getHeight() / 2);
        return rescaledOverCleared (image, width, height);
    }
}

const void* findEmbeddedResource (const char* name, int& size)
{
    size = 0;
    if (name == nullptr)
        return nullptr;

    switch (resourceHash (name))
    {
        case backdropHash:   size = qm_images::backdrop_jpgSize;   return qm_images::backdrop_jpg;
        case orbitFieldHash: size = qm_images::orbitfield_jpgSize; return qm_images::orbitfield_jpg;
        default:             return nullptr;
    }
}

EmbeddedBytes knobBodyPng()      { return { qm_knobs::knobbody_png, qm_knobs::knobbody_pngSize }; }
EmbeddedBytes knobBodySmallPng() { return { qm_knobs::knobbodysmall_png, qm_knobs::knobbodysmall_pngSize }; }

juce::Rectangle<int> imageCropArea (int srcWidth, int srcHeight, int width, int height)
{
    if (srcWidth <= 0 || srcHeight <= 0 || width <= 0 || height <= 0)
        return {};

    const float scale = juce::jmax ((float) height / (float) srcHeight, (float) width / (float) srcWidth);
    const int cropWidth = juce::roundToInt ((float) width / scale);
    const int cropHeight = juce::roundToInt ((float) height / scale);
    return { (srcWidth - cropWidth) / 2, (srcHeight - cropHeight) / 2, cropWidth, cropHeight };
}

const juce::Image& loadImage (const char* name, int width, int height)
{
    auto& c = caches();
    const juce::String key (name);

    for (auto& copy : c.sized)
    {
        if (copy.entry.width == width && copy.entry.height == height && copy.entry.name == key)
        {
            copy.lastUse = ImageCache::generation();
            return copy.entry.image;
        }
    }

    if (c.sized.size() >= (size_t) kMaxSizedCopies)
        c.evictOldest();

    const auto& decoded = decodedImage (c, name);
    juce::Image image;
    if (decoded.isValid() && width > 0 && height > 0)
        image = sizedCopyOf (decoded, width, height);
    ++c.copiesMade;

    // During a live resize every pixel size is new: the byte bound keeps such a run from
    // holding a gigabyte of stale backdrops. The newest copy always stays.
    const auto bytes = imageBytes (image);
    while (! c.sized.empty() && c.sizedBytes + bytes > kMaxSizedCopyBytes)
        c.evictOldest();

    c.sized.push_back ({ { key, width, height, image }, bytes, ImageCache::generation() });
    c.sizedBytes += bytes;
    return c.sized.back().entry.image;
}

ImageLoaderStats imageLoaderStats()
{
    const auto& c = caches();
    return { c.decodes, c.copiesMade, (int) c.sized.size(), c.sizedBytes };
}

void clearImageLoaderCaches()
{
    auto& c = caches();
    c.decoded.clear();
    c.sized.clear();
    c.sizedBytes = 0;
    c.decodes = 0;
    c.copiesMade = 0;
}

} // namespace qm
