#pragma once

// An X server of the test's own (Xvfb, no window manager, no other client), DISPLAY pointing at
// it while this lives. Xvfb takes a free display number itself, so tests running side by side
// each get their own; the server is ended by its process id.

#include <string>

namespace halcyra_test
{

class FreshXDisplay
{
public:
    explicit FreshXDisplay (const char* screen = "1280x1024x24");
    ~FreshXDisplay();

    bool isRunning() const { return number >= 0; }

private:
    int pid = -1;
    int number = -1;
    std::string previousDisplay;
    bool hadDisplay = false;
};

} // namespace halcyra_test
