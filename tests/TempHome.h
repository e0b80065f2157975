#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace halcyra_test
{

// Points HOME (and so the Documents folder) at a fresh temporary folder for one test, and puts
// HOME and XDG_DOCUMENTS_DIR back as they were afterwards, set or unset.
class TempHome
{
public:
    TempHome()
        : savedHome (read ("HOME")), savedDocuments (read ("XDG_DOCUMENTS_DIR"))
    {
        folder = juce::File::createTempFile ("home");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_DOCUMENTS_DIR");
    }

    ~TempHome()
    {
        restore ("HOME", savedHome);
        restore ("XDG_DOCUMENTS_DIR", savedDocuments);
        folder.deleteRecursively();
    }

    TempHome (const TempHome&) = delete;
    TempHome& operator= (const TempHome&) = delete;

    juce::File libraryFolder() const
    {
        return folder.getChildFile ("Documents/Quillmere/Library/Sampler Halcyra");
    }

    juce::File folder;

private:
    static std::optional<std::string> read (const char* name)
    {
        if (const char* value = std::getenv (name))
            return std::string (value);
        return std::nullopt;
    }

    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    std::optional<std::string> savedHome, savedDocuments;
};

} // namespace halcyra_test
