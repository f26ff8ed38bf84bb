#include "installer/CheckedRun.h"

#include "installer/ElevatedPlacing.h"

#include "installer/DebianPackage.h"
#include "platform/Platform.h"
#include "platform/ProcessPosix.h"
#include "transfer/Downloader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirapp
{
namespace
{
constexpr const char* notStartedLine = "Mirelund Audio: the checked program could not be started.";

/** Reads the regular file at path (never through a link) to its end, writing each piece to out when
    out is open; the SHA-256 of what was read in lower-case hex, or empty when it could not be read
    or written whole. */
juce::String readHashing (const juce::File& file, int out)
{
    const int in = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return {};

    struct stat info
    {
    };
    bool whole = ::fstat (in, &info) == 0 && S_ISREG (info.st_mode);

    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);
    std::vector<char> buffer (1 << 16);
    while (whole)
    {
        const auto got = ::read (in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            whole = got == 0;
            break;
        }
        crypto_hash_sha256_update (&state, reinterpret_cast<const unsigned char*> (buffer.data()),
            (size_t) got);
        for (ssize_t written = 0; out >= 0 && written < got;)
        {
            const auto step = ::write (out, buffer.data() + written, (size_t) (got - written));
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0)
            {
                whole = false;
                break;
            }
            written += step;
        }
    }
    ::close (in);

    if (! whole)
        return {};
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, digest);
    return juce::String::toHexString (digest, (int) sizeof (digest), 0);
}

/** A new, empty folder that only this process's user can enter or change: made by mkdtemp under
    a shared temporary folder, so no one can have made it first. */
juce::File newPrivateFolder()
{
    for (const char* base : { "/var/tmp", "/tmp" })
    {
        auto pattern = std::string (base) + "/mirelund-checked-XXXXXX";
        if (::mkdtemp (pattern.data()) != nullptr)
            return juce::File (pattern);
    }
    return {};
}

int refuse (const char* line)
{
    std::fprintf (stderr, "%s\n", line);
    std::fflush (stderr);
    return checkedRunRefusedCode;
}
} // namespace

CheckedDownload checkedAsItIs (const juce::File& program)
{
    const auto sha256 = readHashing (program, -1);
    if (sha256.isEmpty())
        return {};
    return { program, sha256, {} };
}

std::optional<int> checkedRunMain (int argc, char* argv[])
{
    // Bundles placed for all users, or taken away: only what the handed-over list says.
    if (argc == 4
        && (std::strcmp (argv[1], bundlePlacingMode) == 0 || std::strcmp (argv[1], bundleRemovalMode) == 0))
    {
        const juce::File list (juce::String::fromUTF8 (argv[3]));
        if (argv[3][0] != '/')
            return refuse (notStartedLine);
        const auto sha256 = juce::String::fromUTF8 (argv[2]);
        juce::String error;
        if (std::strcmp (argv[1], bundleRemovalMode) == 0)
        {
            error = removeHandedOver (list, sha256, pluginRootsHere());
        }
        else
        {
            const auto folder = newPrivateFolder();
            Placed placed;
            error = folder == juce::File()
                        ? juce::String ("No private folder could be made.")
                        : placeHandedOver (list, sha256, pluginRootsHere(), folder, placed);
            platform::deleteTree (folder);
        }
        if (error.isEmpty())
            return 0;
        // Its sentence is the helper's last line, which the user's side shows with the code.
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 3;
    }

    // A package the package tool removes: only a name Debian allows reaches it.
    if (argc == 3 && std::strcmp (argv[1], packageRemovalMode) == 0)
    {
        const auto name = juce::String::fromUTF8 (argv[2]);
        if (! isDebianPackageName (name))
            return refuse (notStartedLine);
        const auto pid = platform::spawn (packageRemovalCommand (name), -1, platform::Environment::installer,
            juce::File ("/"));
        const int code = pid >= 0 ? platform::waitForExit (pid) : -1;
        return code < 0 ? refuse (notStartedLine) : code;
    }

    if (argc < 5 || std::strcmp (argv[1], checkedRunMode) != 0)
        return std::nullopt;

    if (argv[3][0] != '/' || sodium_init() < 0)
        return refuse (notStartedLine);

    const auto expected = juce::String::fromUTF8 (argv[2]);
    const juce::File download (juce::String::fromUTF8 (argv[3]));
    const auto inside = juce::String::fromUTF8 (argv[4]);
    juce::StringArray arguments;
    for (int i = 5; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto folder = newPrivateFolder();
    if (folder == juce::File())
        return refuse (notStartedLine);

    // The copy is read from the folder only we may change, so what is checked is what runs.
    const auto copy = folder.getChildFile (download.getFileName());
    const int out = ::open (copy.getFullPathName().toRawUTF8(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    const auto copied = out >= 0 ? readHashing (download, out) : juce::String();
    if (out >= 0)
        ::close (out);

    if (copied.isEmpty() || expected.isEmpty() || checkChecksum (copied, expected).isNotEmpty())
    {
        platform::deleteTree (folder);
        return refuse (checkedRunRefusedLine);
    }
    // The same bytes, and no program at the place checked: nothing that can be started.
    const auto program = programInCheckedCopy (copy, folder, inside);
    if (program == juce::File())
    {
        platform::deleteTree (folder);
        return refuse (notStartedLine);
    }

    // It starts in the folder of its own, never where the app was started.
    program.setExecutePermission (true);
    ::setenv (platform::checkedFromVariable, download.getFullPathName().toRawUTF8(), 1);
    int code = -1;
    if (::chdir (folder.getFullPathName().toRawUTF8()) == 0)
    {
        // A Debian package goes to the package tool; anything else is the program.
        juce::StringArray command { program.getFullPathName() };
        command.addArray (arguments);
        if (arguments.size() == 1 && arguments[0] == packageToolArgument)
            command = packageInstallCommand (program);
        if (const auto pid = platform::spawn (command, -1, platform::Environment::installer); pid >= 0)
            code = platform::waitForExit (pid);
    }

    [[maybe_unused]] const auto left = ::chdir ("/");
    platform::deleteTree (folder);
    return code < 0 ? refuse (notStartedLine) : code;
}

ProgramStart checkedRunOutcome (int code, const juce::String& lastLine)
{
    if (code != checkedRunRefusedCode)
        return ProgramStart::ran;
    if (lastLine == checkedRunRefusedLine)
        return ProgramStart::changed;
    return lastLine == notStartedLine ? ProgramStart::notStarted : ProgramStart::ran;
}
} // namespace mirapp
