#include "host/FreshXDisplay.h"

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace halcyra_test
{

FreshXDisplay::FreshXDisplay (const char* screen)
{
    if (const char* d = std::getenv ("DISPLAY"))
    {
        hadDisplay = true;
        previousDisplay = d;
    }

    // Xvfb takes a free display number itself and writes it to the pipe.
    int fds[2];
    if (::pipe (fds) != 0)
        return;
    pid = ::fork();
    if (pid == 0)
    {
        ::close (fds[0]);
        const int devNull = ::open ("/dev/null", O_WRONLY);
        ::dup2 (devNull, 1);
        ::dup2 (devNull, 2);
        const auto fd = std::to_string (fds[1]);
        ::execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", (char*) nullptr);
        ::_exit (127);
    }
    ::close (fds[1]);
    if (pid < 0)
    {
        ::close (fds[0]);
        return;
    }

    std::string text;
    pollfd p { fds[0], POLLIN, 0 };
    char c = 0;
    while (::poll (&p, 1, 10000) > 0 && ::read (fds[0], &c, 1) == 1 && c != '\n')
        text += c;
    ::close (fds[0]);

    if (text.empty() || text.find_first_not_of ("0123456789") != std::string::npos)
        return;
    number = std::stoi (text);
    ::setenv ("DISPLAY", (":" + text).c_str(), 1);
}

FreshXDisplay::~FreshXDisplay()
{
    if (pid > 0)
    {
        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
    }
    if (number >= 0)
    {
        // Xvfb removes these itself when it ends normally; not when it was killed outright, and a
        // later server or script would take the display for one in use.
        ::unlink (("/tmp/.X11-unix/X" + std::to_string (number)).c_str());
        ::unlink (("/tmp/.X" + std::to_string (number) + "-lock").c_str());
    }
    if (hadDisplay)
        ::setenv ("DISPLAY", previousDisplay.c_str(), 1);
    else
        ::unsetenv ("DISPLAY");
}

} // namespace halcyra_test
