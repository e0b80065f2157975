#pragma once

// The function libFuzzer calls with each input, declared once for every target that defines it.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
