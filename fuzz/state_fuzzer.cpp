// libFuzzer target: plug-in state blobs into setStateInformation, both as given and with the
// input as the XML text behind a correct header.
#include "FuzzEntry.h"
#include "FuzzProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = halcyra_fuzz::processor();

    p.setStateInformation (data, (int) size);
    halcyra_fuzz::checkRoundTrip (p);

    juce::MemoryOutputStream wrapped;
    wrapped.writeInt (0x21324356);
    wrapped.writeInt ((int) size);
    wrapped.write (data, size);
    wrapped.writeByte (0);
    p.setStateInformation (wrapped.getData(), (int) wrapped.getDataSize());
    halcyra_fuzz::checkRoundTrip (p);

    halcyra_fuzz::drainMessages();
    return 0;
}
