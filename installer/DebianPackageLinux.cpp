#include "installer/DebianPackage.h"

#include "platform/KernelCalls.h"
#include "platform/ProcessPosix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirapp
{
namespace
{
constexpr const char* dpkgQuery = "/usr/bin/dpkg-query";
constexpr const char* dpkgDeb = "/usr/bin/dpkg-deb";
constexpr const char* statusFile = "/var/lib/dpkg/status";
constexpr const char* lockWait = "DPkg::Lock::Timeout=120";

/** What the command writes (its output and errors), at most limit bytes of it, and its exit code;
    -1 when it could not be started. The rest of a longer output is read and dropped, so the
    command never waits on a full pipe. */
int outputOf (const juce::StringArray& command, juce::MemoryBlock& output, size_t limit = 65536)
{
    int ends[2] = { -1, -1 };
    if (! platform::closedOnExecPipe (ends))
        return -1;
    const auto pid = platform::spawn (command, ends[1], platform::Environment::installer, juce::File ("/"));
    ::close (ends[1]);
    if (pid < 0)
    {
        ::close (ends[0]);
        return -1;
    }
    char buffer[4096];
    for (;;)
    {
        const auto got = ::read (ends[0], buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (output.getSize() < limit)
            output.append (buffer, juce::jmin ((size_t) got, limit - output.getSize()));
    }
    ::close (ends[0]);
    return platform::waitForExit (pid);
}
} // namespace

PackageFacts packageFactsOf (const juce::File& file)
{
    if (::access (dpkgDeb, X_OK) != 0 || ! file.existsAsFile())
        return {};
    juce::MemoryBlock output;
    // Each field on a line of its own, in the order asked for, whatever the control file's order.
    if (outputOf ({ dpkgDeb, "--showformat=${Package}\\n${Version}\\n", "--show", file.getFullPathName() },
            output)
        != 0)
        return {};
    auto lines = juce::StringArray::fromLines (output.toString());
    lines.trim();
    PackageFacts facts { lines[0], lines[1] };
    if (! isDebianPackageName (facts.name) || facts.version.isEmpty() || facts.version.length() > 200
        || facts.version.containsAnyOf (" \t/"))
        return {};
    return facts;
}

std::optional<juce::String> installedPackageVersion (const juce::String& name)
{
    if (! isDebianPackageName (name) || ::access (dpkgQuery, X_OK) != 0)
        return std::nullopt;
    juce::MemoryBlock output;
    const auto code =
        outputOf ({ dpkgQuery, "--showformat=${db:Status-Abbrev}|${Version}", "--show", name }, output, 4096);
    if (code < 0)
        return std::nullopt;
    // A package the database never heard of ends with 1; one removed but configured stays "rc".
    const auto line = output.toString().trim();
    if (code != 0 || ! line.startsWith ("ii"))
        return juce::String();
    return line.fromFirstOccurrenceOf ("|", false, false).trim();
}

// The file's path is a full one and a name starts with a letter or digit: neither reads as an option.
juce::StringArray packageInstallCommand (const juce::File& file)
{
    // apt resolves the dependencies; without a terminal no question may wait for an answer; a
    // desktop's own updater holding the package database is waited for a while, not failed at once.
    return { "/usr/bin/env", "DEBIAN_FRONTEND=noninteractive", "/usr/bin/apt-get", "-o", lockWait, "install",
        "--yes", "--reinstall", "--allow-downgrades", "--no-install-recommends", "-o",
        "Dpkg::Options::=--force-confold", file.getFullPathName() };
}

juce::StringArray packageRemovalCommand (const juce::String& name)
{
    return { "/usr/bin/env", "DEBIAN_FRONTEND=noninteractive", "/usr/bin/apt-get", "-o", lockWait, "remove",
        "--yes", name };
}

bool packageToolInstalled()
{
    return ::access ("/usr/bin/apt-get", X_OK) == 0;
}

juce::String packageDatabaseStamp()
{
    struct stat info
    {
    };
    if (::stat (statusFile, &info) != 0)
        return {};
    return juce::String ((juce::int64) info.st_ino) + ":" + platform::modificationStampOf (info) + ":"
           + juce::String ((juce::int64) info.st_size);
}
} // namespace mirapp
