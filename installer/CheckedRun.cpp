/*
 * Writes the command line that the elevated side reads back by position, and finds in that side's
 * copy the program the user's side found.
 */
#include "installer/CheckedRun.h"

#include "installer/InstallPipeline.h"
#include "installer/InstallerFinder.h"
#include "installer/ProgramRunner.h"

namespace mirapp
{
juce::StringArray checkedRunCommand (const juce::File& program, const CheckedDownload& checked,
    const juce::StringArray& arguments)
{
    // programInside keeps its place even when empty, so the caller's arguments start at index 5
    // for checkedRunMain.
    juce::StringArray command { program.getFullPathName(),
        checked.inPlace ? checkedInPlaceMode : checkedRunMode, checked.sha256,
        checked.download.getFullPathName(), checked.programInside };
    command.addArray (arguments);
    return command;
}

juce::File programInCheckedCopy (const juce::File& copy, const juce::File& folder, const juce::String& inside,
    const InstallerNaming& naming)
{
    juce::String error;
    // Where the user's side found it, whichever rule found it there.
    const auto found = installerIn (copy, unpackFolderFor (copy, folder), error, {}, inside, naming);
    if (error.isNotEmpty() || found == juce::File())
        return {};
    // With inside empty the copy itself must be the program; one found anywhere else counts as
    // none.
    const auto expected = inside.isEmpty() ? copy : unpackFolderFor (copy, folder).getChildFile (inside);
    return found == expected ? found : juce::File();
}
} // namespace mirapp
