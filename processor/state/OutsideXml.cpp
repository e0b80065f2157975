#include "processor/state/OutsideXml.h"

#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

namespace lumora
{
namespace
{
// Our states nest three levels at most; the margin leaves room for a product's "EXTRA".
constexpr int maxXmlDepth = 32;
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!"

const char* skipPast (const char* p, const char* terminator) noexcept
{
    const char* found = std::strstr (p, terminator);
    return found != nullptr ? found + std::strlen (terminator) : nullptr;
}

bool startsWith (const char* p, const char* prefix) noexcept
{
    return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
}

// True when every numeric character reference ("&#" digits ";" or "&#x" hex digits ";") is
// well formed and names a character that can be encoded. The parser steps past the end of the
// text on "&#x" with no digits before the end, and turns other malformed references into
// characters that no encoder can write back.
bool hasOnlySoundCharacterReferences (const char* p) noexcept
{
    while ((p = std::strstr (p, "&#")) != nullptr)
    {
        p += 2;
        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;

        juce::uint32 code = 0;
        int digits = 0;
        for (;; ++p, ++digits)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p)
                                  : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            if (digit < 0)
                break;
            if (digits == 7)
                return false;
            code = code * (hex ? 16u : 10u) + (juce::uint32) digit;
        }

        if (digits == 0 || *p != ';' || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

// True for well-formed UTF-8 up to the first zero byte or the end: no overlong forms, no
// surrogates, nothing past U+10FFFF. Only on such text do the string class's byte count (which
// decodes) and its copy (which does not) agree; an overlong form makes the copy overrun.
bool isStrictUtf8 (const unsigned char* p, size_t length) noexcept
{
    const auto* end = p + length;
    while (p < end && *p != 0)
    {
        const juce::uint32 lead = *p++;
        if (lead < 0x80)
            continue;

        int extra;
        juce::uint32 code, smallest;
        if ((lead & 0xE0) == 0xC0)      { extra = 1; code = lead & 0x1F; smallest = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { extra = 2; code = lead & 0x0F; smallest = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { extra = 3; code = lead & 0x07; smallest = 0x10000; }
        else                            return false;

        if (end - p < extra)
            return false;
        for (int i = 0; i < extra; ++i, ++p)
        {
            if ((*p & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (*p & 0x3Fu);
        }

        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

// Walks the text the way the parser nests elements, for text as our own writer makes it:
// comments are skipped, quoted attribute values are skipped inside tags, and "/>" closes only
// inside a tag. Rejects what the writer never makes and the parser mishandles: a "<" inside a
// tag (even quoted), any "<!" that is not a comment or CDATA (so no document type), and any
// processing instruction but the leading declaration (the parser can loop for ever on one).
bool isPlainShallowXml (const char* p) noexcept
{
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    if (startsWith (p, "<?"))
        if ((p = skipPast (p + 2, "?>")) == nullptr)
            return true; // unterminated: the parser fails at once
    if (std::strstr (p, "<?") != nullptr)
        return false;

    int depth = 0;

    while (*p != 0)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))
        {
            if ((p = skipPast (p + 4, "-->")) == nullptr)
                return true; // unterminated: the parser fails here, no deeper
            continue;
        }

        if (startsWith (p, "<![CDATA["))
        {
            if ((p = skipPast (p + 9, "]]>")) == nullptr)
                return true;
            continue;
        }

        if (p[1] == '!')
            return false;

        const bool closing = p[1] == '/';
        ++p;

        // Find the end of the tag.
        char quote = 0;
        bool selfClosing = false;
        for (;; ++p)
        {
            if (*p == 0)
                return true;
            if (*p == '<')
                return false;

            if (quote != 0)
            {
                if (*p == quote)
                    quote = 0;
            }
            else if (*p == '"' || *p == '\'')
            {
                quote = *p;
            }
            else if (*p == '>')
            {
                selfClosing = p[-1] == '/';
                ++p;
                break;
            }
        }

        if (closing)
            depth = juce::jmax (0, depth - 1);
        else if (! selfClosing && ++depth > maxXmlDepth)
            return false;
    }

    return true;
}

// The parser keeps every copy of a repeated attribute. Lookups read the first, but a tree made
// from the element would write the last, so a saved state would not load back as it played:
// keep the first copy only, everywhere in the document.
void dropRepeatedAttributes (juce::XmlElement& element)
{
    const int count = element.getNumAttributes();
    std::unordered_set<juce::String> seen;
    std::vector<std::pair<juce::String, juce::String>> firsts;
    for (int i = 0; i < count; ++i)
        if (seen.insert (element.getAttributeName (i)).second)
            firsts.emplace_back (element.getAttributeName (i), element.getAttributeValue (i));

    if ((int) firsts.size() != count)
    {
        element.removeAllAttributes();
        for (const auto& [name, value] : firsts)
            element.setAttribute (name, value);
    }

    for (auto* child : element.getChildIterator())
        dropRepeatedAttributes (*child);
}
} // namespace

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    if (! isPlainShallowXml (text.toRawUTF8()) || ! hasOnlySoundCharacterReferences (text.toRawUTF8()))
        return {};
    auto xml = juce::parseXML (text);
    if (xml != nullptr)
        dropRepeatedAttributes (*xml);
    return xml;
}

std::unique_ptr<juce::XmlElement> readStateBinary (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength <= 0)
        return {};

    const auto length = (size_t) juce::jmin (storedLength, sizeInBytes - 8);

    // A zero-terminated copy: the string decoder must never read past the text.
    juce::MemoryBlock text (bytes + 8, length);
    text.append ("", 1);
    const auto* utf8 = static_cast<const char*> (text.getData());

    if (! isStrictUtf8 (reinterpret_cast<const unsigned char*> (utf8), length))
        return {};

    return parseOutsideXml (juce::String (juce::CharPointer_UTF8 (utf8)));
}

} // namespace lumora
