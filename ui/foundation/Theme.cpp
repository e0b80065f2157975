#include "ui/foundation/Theme.h"

#include <array>
#include <cwctype>

namespace qm
{

juce::Colour sectionColour (int index)
{
    static const std::array<juce::Colour, 6> palette {
        juce::Colour (0xffa596d6),  // lavender
        juce::Colour (0xff79a8b8),  // blue-green
        juce::Colour (0xff8fb88d),  // green
        juce::Colour (0xffeaa964),  // amber
        juce::Colour (0xffdc8a88),  // rose
        juce::Colour (0xffd2c08a),  // sand
    };
    return palette[(size_t) (((index % 6) + 6) % 6)];
}

juce::String readableLabel (const juce::String& text)
{
    if (text.isEmpty() || text != text.toUpperCase())
        return text;

    static const juce::StringArray acronyms { "lfo", "lp", "hp", "bp", "fx", "daw", "bpm", "adsr" };

    // addTokens keeps the empty token where two spaces meet, so the spacing survives the join.
    juce::StringArray tokens;
    tokens.addTokens (text.toLowerCase(), " ", {});
    for (auto& token : tokens)
    {
        if (token.isEmpty() || ! std::iswalpha ((wint_t) token[0]))
            continue;
        if (acronyms.contains (token))
            token = token.toUpperCase();
        else
            token = token.substring (0, 1).toUpperCase() + token.substring (1);
    }
    return tokens.joinIntoString (" ");
}

} // namespace qm
