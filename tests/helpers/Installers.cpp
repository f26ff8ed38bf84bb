/*
 * Builds installers, scripts and zips for tests, tracks the log such installers write to, and puts
 * a finished download through the app's own find and run steps. The current log's path sits in one
 * static variable, which InstallerLog objects set and restore, so they have to end in reverse
 * order of their making. An installer has to be written while its log object lives.
 */
#include "Installers.h"

#include "TestPlatform.h"
#include "installer/InstallPipeline.h"
#include "installer/InstallerFinder.h"
#include "installer/InstallerKind.h"
#include "installer/ProgramRunner.h"
#include "platform/Platform.h"

#include <juce_cryptography/juce_cryptography.h>

namespace mirtest
{
juce::String installerName (const juce::String& stem)
{
    // Keeps what follows the pattern's "*": with "*.sh", "install" becomes "install.sh". A pattern
    // without "*" adds nothing.
    return stem + mirapp::thisSystemsInstallerNaming().pattern.fromFirstOccurrenceOf ("*", false, false);
}

mirapp::InstallMethod namedMethod (mirapp::InstallerType type)
{
    mirapp::InstallMethod method;
    method.type = type;
    method.named = true;
    return method;
}

void writeInstaller (const juce::File& file, juce::uint32 exitCode)
{
    const auto bytes = installerProgram (exitCode);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
    file.setExecutePermission (true);
}

void writeScript (const juce::File& file, const juce::String& text)
{
    // Plain "\n" and no byte order mark, since a carriage return would become part of the "#!"
    // line's interpreter name.
    file.replaceWithText (text, false, false, "\n");
    file.setExecutePermission (true);
}

void writeZip (const juce::File& zip, const std::vector<std::pair<juce::String, std::string>>& entries)
{
    juce::ZipFile::Builder builder;
    // The builder owns each stream, and true makes the stream copy the content.
    for (const auto& [path, content] : entries)
        builder.addEntry (new juce::MemoryInputStream (content.data(), content.size(), true), 9, path,
            juce::Time::getCurrentTime());

    // FileOutputStream writes on at the end of a file that exists, so an old archive has to go
    // first.
    zip.deleteFile();
    zip.getParentDirectory().createDirectory();
    juce::FileOutputStream out (zip);
    builder.writeToStream (out, nullptr);
}

std::string zipWithInstaller (int exitCode, int fillerBytes, const juce::String& folder)
{
    // A negative count is raised to 0, as the cast would turn it into a huge size. The fixed seed
    // gives the same letters on every run, and random letters shrink only to about 4.7 of 8 bits
    // each, so 1,000,000 of them still take roughly 590,000 bytes.
    std::string filler ((size_t) juce::jmax (0, fillerBytes), ' ');
    juce::Random random (7);
    for (auto& c : filler)
        c = (char) ('a' + random.nextInt (26));

    std::vector<std::pair<juce::String, std::string>> entries { { folder + "/" + installerName ("install"),
        installerProgram ((juce::uint32) exitCode) } };
    if (fillerBytes > 0)
        entries.push_back ({ folder + "/data.txt", filler });

    TempFolder temp;
    const auto zip = temp.folder.getChildFile ("a.zip");
    writeZip (zip, entries);
    return readBytes (zip);
}

namespace
{
juce::File& currentLog()
{
    static juce::File log;
    return log;
}
} // namespace

// Takes the previous log into before ahead of the body replacing it, so nested logs hand back to
// the outer one.
InstallerLog::InstallerLog (const juce::File& folder)
    : file (folder.getChildFile ("installer.log"))
    , before (currentLog())
{
    currentLog() = file;
}

InstallerLog::~InstallerLog()
{
    currentLog() = before;
}

juce::File InstallerLog::current()
{
    return currentLog();
}

juce::StringArray InstallerLog::rawLines() const
{
    juce::StringArray result;
    // A log not yet written gives no lines.
    file.readLines (result);
    result.removeEmptyStrings();
    return result;
}

juce::StringArray InstallerLog::lines() const
{
    // A run from the elevated side's checked copy is told as a run of what was checked: the copy's
    // place below its folder is the program's place beside the download.
    auto result = rawLines();
    // Looks at lines in pairs. "ran /tmp/mirelund-checked-1/P/install.sh" followed by "checked
    // from /dl/a.zip" becomes the single line "ran /dl/P/install.sh".
    for (int i = 0; i + 1 < result.size(); ++i)
    {
        const auto ran = result[i].fromFirstOccurrenceOf ("ran ", false, false);
        const auto from = result[i + 1].fromFirstOccurrenceOf ("checked from ", false, false);
        if (! result[i].startsWith ("ran ") || ! result[i + 1].startsWith ("checked from ")
            || ! ran.contains ("mirelund-checked-"))
            continue;
        const auto tail = ran.fromFirstOccurrenceOf ("mirelund-checked-", false, false)
                              .fromFirstOccurrenceOf (juce::File::getSeparatorString(), false, false);
        result.set (i, "ran " + juce::File (from).getParentDirectory().getChildFile (tail).getFullPathName());
        result.remove (i + 1);
    }
    return result;
}
juce::String runDownloadedInstaller (const juce::File& download, const juce::File& folder, bool silent)
{
    juce::String error;
    // When no installer is found, the finder's error is the result and nothing runs.
    const auto installer = mirapp::installerIn (download, mirapp::unpackFolderFor (download, folder), error);
    if (error.isNotEmpty())
        return error;
    return mirapp::runInstallerProgram (installer,
        silent ? juce::StringArray { mirapp::standardSwitches().silent } : juce::StringArray(),
        mirapp::InstallScope::allUsers,
        mirapp::checkedDownloadOf (download, juce::SHA256 (download).toHexString(), installer,
            mirapp::unpackFolderFor (download, folder)));
}
} // namespace mirtest
