#pragma once

/*  The embedded pictures: lookup by name and the image loader with its two caches.

    loadImage keeps every decoded image for the life of the module (failures too, so a missing
    or broken resource is looked up once) and the most recent sized copies, first in first out:
    at most kMaxSizedCopies of them, and at most kMaxSizedCopyBytes of pixels in all, though the
    newest copy is always kept whatever its size; a sweep (ui/foundation/ImageCaches.h) forgets
    the copies its paint did not ask for.

    Threads: message thread only; nothing here is locked.
*/

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace qm
{

/*  The bytes of the named embedded image ("backdrop_jpg", "orbitfield_jpg") and their count,
    or null with size 0. Names are matched by their hash h = 31 h + c over the name's bytes
    (32-bit, bytes as signed chars), not by the text itself.
*/
const void* findEmbeddedResource (const char* name, int& size);

// Raw bytes of an embedded file that is read directly rather than looked up by name.
struct EmbeddedBytes
{
    const void* data = nullptr;
    int size = 0;
};

EmbeddedBytes knobBodyPng();       // "knob-body.png", 512 x 512 with alpha
EmbeddedBytes knobBodySmallPng();  // "knob-body-small.png", 256 x 256 with alpha

// One sized copy made by loadImage.
struct CachedImage
{
    juce::String name;
    int width = 0;
    int height = 0;
    juce::Image image;
};

inline constexpr int kMaxSizedCopies = 25;
inline constexpr int64_t kMaxSizedCopyBytes = int64_t { 160 } << 20;

/*  The named embedded image centre-cropped to the aspect of width x height and scaled to
    exactly that size; a null image when the name is unknown, the bytes do not decode or a
    size is not positive. The reference stays valid until that sized copy is evicted: use it
    at once or copy it.
*/
const juce::Image& loadImage (const char* name, int width, int height);

/*  The part of a srcWidth x srcHeight image that loadImage scales to width x height: the
    largest centred rectangle of that aspect (sizes rounded to the nearest, ties to even;
    offsets truncated). Empty when a size is not positive.
*/
juce::Rectangle<int> imageCropArea (int srcWidth, int srcHeight, int width, int height);

} // namespace qm
