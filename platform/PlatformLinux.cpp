// Linux's own platform functions: its name, its folders, its users' rights and its desktop's opener.
// What any POSIX system shares is in PlatformPosix.cpp.
#include "platform/Platform.h"
#include "platform/ProcessPosix.h"

#include <climits>
#include <cstdlib>
#include <grp.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace mirapp::platform
{
juce::String downloadKey()
{
    return "linux";
}

juce::String systemWord()
{
    return "Linux";
}

int longestProgramPath()
{
    return PATH_MAX - 1;
}

UserRights currentUserRights()
{
    if (::geteuid() == 0)
        return UserRights::root;

    // The groups polkit's default rules take for administrators on Debian, Ubuntu and Fedora.
    std::vector<gid_t> groups ((size_t) juce::jmax (0, ::getgroups (0, nullptr)));
    const auto count = ::getgroups ((int) groups.size(), groups.data());
    for (const auto* name : { "sudo", "admin", "wheel" })
        if (const auto* group = ::getgrnam (name); group != nullptr)
            for (int i = 0; i < count; ++i)
                if (groups[(size_t) i] == group->gr_gid)
                    return UserRights::administrator;

    return UserRights::standard;
}

bool standardRightsAreCertain()
{
    return false;
}

void openWebPage (const juce::String& address, std::function<void (bool opened)> opened)
{
    // JUCE's own opener puts the address in a shell command line, where "$(...)" in it would run.
    const auto pid = spawn ({ "xdg-open", address });
    if (pid < 0)
        return opened (false);

    // xdg-open ends once the browser has the page, or with a failure when none could take it.
    std::thread ([pid, opened = std::move (opened)] { opened (waitForExit (pid) == 0); }).detach();
}

void useOnlyEmbeddedFonts()
{
    // JUCE opens every font file it finds before it makes its first typeface, even one made from
    // memory: nine-tenths of the start-up on a desktop with many fonts. A path without fonts stops
    // that; a path the user set is left alone.
    ::setenv ("JUCE_FONT_PATH", "/dev/null", 0);
}

juce::File applicationDataDirectory()
{
    // JUCE's own lookup ignores XDG_CONFIG_HOME; the base-directory convention asks us to honour it
    // when it holds an absolute path.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    if (configHome.startsWithChar ('/'))
        return juce::File (configHome);

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
} // namespace mirapp::platform
