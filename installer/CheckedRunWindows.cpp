#include "installer/CheckedRun.h"

#include "data/FileHash.h"
#include "installer/ElevatedPlacing.h"
#include "installer/InstallerKind.h"
#include "installer/ProgramStartWindows.h"
#include "platform/Platform.h"
#include "transfer/CurrentJob.h"
#include "transfer/Downloader.h"

#include <sddl.h>
#include <sodium.h>
#include <thread>

namespace mirapp
{
namespace
{
/** A new folder in the system's own temporary folder that only the system and the administrators
    may enter or change, whatever that folder lets others do: its access list is its own, nothing
    inherited. Its name is random, so no one can have made it first. */
juce::File newPrivateFolder()
{
    wchar_t windows[MAX_PATH] {};
    if (GetWindowsDirectoryW (windows, MAX_PATH) == 0)
        return {};

    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (! ConvertStringSecurityDescriptorToSecurityDescriptorW (L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)",
            SDDL_REVISION_1, &descriptor, nullptr))
        return {};
    SECURITY_ATTRIBUTES attributes { sizeof (attributes), descriptor, FALSE };

    juce::File made;
    for (int attempt = 0; attempt < 16 && made == juce::File(); ++attempt)
    {
        unsigned char random[8];
        randombytes_buf (random, sizeof (random));
        const auto folder =
            juce::File (juce::String (windows))
                .getChildFile ("Temp")
                .getChildFile ("mirelund-checked-" + juce::String::toHexString (random, 8, 0));
        if (CreateDirectoryW (folder.getFullPathName().toWideCharPointer(), &attributes))
            made = folder;
    }
    LocalFree (descriptor);
    return made;
}

/** The SHA-256 of what the handle reads from its start, in lower-case hex; empty when it cannot be
    read whole. */
juce::String sha256Through (HANDLE file)
{
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);
    std::vector<char> buffer (1 << 16);
    for (;;)
    {
        DWORD got = 0;
        if (! ReadFile (file, buffer.data(), (DWORD) buffer.size(), &got, nullptr))
            return {};
        if (got == 0)
            break;
        crypto_hash_sha256_update (&state, reinterpret_cast<const unsigned char*> (buffer.data()), got);
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, digest);
    return juce::String::toHexString (digest, (int) sizeof (digest), 0);
}

/** Waits for the started program, often enough that a closing app never waits for it; one left
    running finishes alone (and then afterEnd, which runs either way). */
ProgramRun waitForStarted (HANDLE process, const std::function<void()>& afterEnd)
{
    while (WaitForSingleObject (process, 20) == WAIT_TIMEOUT)
    {
        if (currentJobShouldExit())
        {
            std::thread (
                [process, afterEnd]
                {
                    WaitForSingleObject (process, INFINITE);
                    CloseHandle (process);
                    afterEnd();
                })
                .detach();
            return notRun (ProgramStart::leftRunning);
        }
    }
    DWORD code = 1;
    GetExitCodeProcess (process, &code);
    CloseHandle (process);
    afterEnd();
    return { ProgramStart::ran, code, {} };
}

/** A program already on the computer runs where it lies, in its own folder. It is held open with
    neither writing nor deleting shared from its check until it has started, so what was checked is
    what starts, wherever it lies. */
ProgramRun runInPlace (const CheckedDownload& checked, const juce::StringArray& arguments)
{
    const auto held = CreateFileW (checked.download.getFullPathName().toWideCharPointer(), GENERIC_READ,
        FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return notRun (ProgramStart::notStarted);
    if (checked.sha256.isEmpty() || checkChecksum (sha256Through (held), checked.sha256).isNotEmpty())
    {
        CloseHandle (held);
        return notRun (ProgramStart::changed);
    }
    const auto process = platform::startWithCleanEnvironment (checked.download,
        platform::installerCommandLine (arguments), checked.download.getParentDirectory());
    CloseHandle (held);
    if (process == nullptr)
        return notRun (ProgramStart::notStarted);
    return waitForStarted (process, [] {});
}

} // namespace

CheckedDownload checkedAsItIs (const juce::File& program)
{
    if (sodium_init() < 0)
        return {};
    juce::FileInputStream in (program);
    if (! in.openedOk())
        return {};
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);
    std::vector<char> buffer (1 << 16);
    for (int got; (got = in.read (buffer.data(), (int) buffer.size())) > 0;)
        crypto_hash_sha256_update (&state, reinterpret_cast<const unsigned char*> (buffer.data()),
            (size_t) got);
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, digest);
    return { program, juce::String::toHexString (digest, (int) sizeof (digest), 0), {} };
}

ProgramRun runCheckedHere (const CheckedDownload& checked, const juce::StringArray& arguments)
{
    if (sodium_init() < 0 || checked.download == juce::File())
        return notRun (ProgramStart::notStarted);
    if (checked.inPlace)
        return runInPlace (checked, arguments);
    const auto folder = newPrivateFolder();
    if (folder == juce::File())
        return notRun (ProgramStart::notStarted);

    // The copy is read from the folder only administrators may change, so what is checked is what runs.
    const auto copy = folder.getChildFile (checked.download.getFileName());
    const auto copied = copyHashing (checked.download, copy);
    if (copied.isEmpty() || checked.sha256.isEmpty() || checkChecksum (copied, checked.sha256).isNotEmpty())
    {
        platform::deleteTree (folder);
        return notRun (ProgramStart::changed);
    }
    // The same bytes, and no program at the place checked: nothing that can be started.
    const bool package = ! arguments.isEmpty() && arguments[0] == msiexecArgument;
    const auto program = programInCheckedCopy (copy, folder, checked.programInside,
        installerKindOf (package ? InstallerType::msi : InstallerType::standard).naming());
    if (program == juce::File())
    {
        platform::deleteTree (folder);
        return notRun (ProgramStart::notStarted);
    }

    // A Windows Installer package is installed by the system's msiexec, from the checked copy.
    auto runs = program;
    auto runArguments = arguments;
    if (package)
    {
        runs = platform::msiexecProgram();
        runArguments.set (0, program.getFullPathName());
        runArguments.insert (0, "/i");
    }
    const auto process =
        platform::startWithCleanEnvironment (runs, platform::installerCommandLine (runArguments), folder,
            juce::String (platform::checkedFromVariable) + "=" + checked.download.getFullPathName());
    if (process == nullptr)
    {
        platform::deleteTree (folder);
        return notRun (ProgramStart::notStarted);
    }

    return waitForStarted (process, [folder] { platform::deleteTree (folder); });
}

std::optional<int> checkedRunMain (int argc, char* argv[])
{
    // Bundles placed for all users, or taken away: only what the handed-over list says.
    if (argc == 4
        && (std::strcmp (argv[1], bundlePlacingMode) == 0 || std::strcmp (argv[1], bundleRemovalMode) == 0))
    {
        const auto path = juce::String::fromUTF8 (argv[3]);
        if (! juce::File::isAbsolutePath (path))
            return checkedRunNotStartedCode;
        const auto sha256 = juce::String::fromUTF8 (argv[2]);
        juce::String error;
        if (std::strcmp (argv[1], bundleRemovalMode) == 0)
        {
            error = removeHandedOver (juce::File (path), sha256, pluginRootsHere());
        }
        else
        {
            const auto folder = newPrivateFolder();
            Placed placed;
            error = folder == juce::File()
                        ? juce::String ("No private folder could be made.")
                        : placeHandedOver (juce::File (path), sha256, pluginRootsHere(), folder, placed);
            platform::deleteTree (folder);
        }
        return error.isEmpty() ? 0 : 3;
    }

    const bool inPlace = argc >= 2 && std::strcmp (argv[1], checkedInPlaceMode) == 0;
    if (argc < 5 || (std::strcmp (argv[1], checkedRunMode) != 0 && ! inPlace))
        return std::nullopt;

    const auto path = juce::String::fromUTF8 (argv[3]);
    if (! juce::File::isAbsolutePath (path))
        return checkedRunNotStartedCode;
    juce::StringArray arguments;
    for (int i = 5; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto run = runCheckedHere (
        { juce::File (path), juce::String::fromUTF8 (argv[2]), juce::String::fromUTF8 (argv[4]), inPlace },
        arguments);
    if (run.start == ProgramStart::ran)
        return (int) run.exitCode;
    return run.start == ProgramStart::changed ? checkedRunRefusedCode : checkedRunNotStartedCode;
}

ProgramStart checkedRunOutcome (int code, const juce::String&)
{
    if (code == checkedRunRefusedCode)
        return ProgramStart::changed;
    return code == checkedRunNotStartedCode ? ProgramStart::notStarted : ProgramStart::ran;
}
} // namespace mirapp
