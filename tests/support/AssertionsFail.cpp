// Linked into every test binary: a failed jassert in the project's own code fails the test that
// is running. The test command builds with assertions on and JUCE_LOG_ASSERTIONS, so JUCE
// reports each failure through its logger, from whichever thread it fires on. JUCE's own checks
// (files named juce_*) are printed with the test's name but do not fail it: some are expected
// where a test drives JUCE outside a running message loop or feeds its host a broken bundle.
// The host's restartComponent check (juce_VST3PluginFormat.cpp) fires whenever the host chooses
// a program with no editor open: the plug-in must then ask for a parameter refresh, and JUCE's
// wrapper sends it from the plug-in's own message thread, as it has no other until an editor
// attaches the host's run loop.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <iostream>

namespace
{
class AssertionLogger final : public juce::Logger
{
    const juce::String failurePrefix { "JUCE Assertion failure in " };

    void logMessage (const juce::String& message) override
    {
        if (! message.startsWith (failurePrefix))
            std::cerr << message << std::endl;
        else if (message.substring (failurePrefix.length()).startsWith ("juce_"))
            std::cerr << message << " (JUCE's own check, in " << currentTestName() << ")" << std::endl;
        else
            ADD_FAILURE() << message;
    }

    static std::string currentTestName()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return test != nullptr ? std::string (test->test_suite_name()) + "." + test->name() : "no test";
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
