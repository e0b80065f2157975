// Linked into every test binary: a failed jassert fails the test that is running. The test
// command builds with assertions on and JUCE_LOG_ASSERTIONS, so JUCE reports each failure
// through its logger, from whichever thread it fires on.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <iostream>

namespace
{
class AssertionLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
        else
            std::cerr << message << std::endl;
    }
};

class AssertionEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override { juce::Logger::setCurrentLogger (&logger); }
    void TearDown() override { juce::Logger::setCurrentLogger (nullptr); }

private:
    AssertionLogger logger;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment (new AssertionEnvironment());
} // namespace
