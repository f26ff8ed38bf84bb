/*
 * Turns ended operations and found updates into the sentences of the status line and of desktop
 * notices. One outcome goes through noticeOfOne, which the status line shares, so both say the
 * same; several are sorted into done and failed, counted by kind and joined into one summary.
 * Bodies that can grow long, such as failures and lists of names, pass through withinLimit.
 * Nothing is stored: each function builds its text from its arguments, the platform and the home
 * folder.
 */
#include "model/NoticeText.h"

#include "platform/Platform.h"

#include "data/ShownPath.h"
#include "model/Counted.h"

namespace mirapp
{
namespace
{
using Result = OperationOutcome::Result;

// The order kinds are counted in: what most often ends together first.
constexpr OperationKind kindOrder[] { OperationKind::update, OperationKind::install, OperationKind::reinstall,
    OperationKind::removal };

juce::String named (const OperationOutcome& outcome)
{
    return outcome.version.isNotEmpty() ? outcome.name + " " + outcome.version : outcome.name;
}

juce::String plugIns (int count)
{
    return counted (count, "plug-in", "plug-ins");
}

/** "installed or removed": the kinds present among the outcomes, in kindOrder. */
juce::String pastOfKinds (const juce::Array<OperationOutcome>& outcomes)
{
    // The outer loop runs over the kinds, and the break leaves after the first match, so each word
    // comes once: two failed installs and one failed removal give "installed or removed".
    juce::StringArray words;
    for (const auto kind : kindOrder)
        for (const auto& outcome : outcomes)
            if (outcome.kind == kind)
            {
                words.add (wordsOf (kind).done);
                break;
            }
    return words.joinIntoString (" or ");
}

/** Cuts the text at the last space before the limit, with an ellipsis. */
juce::String withinLimit (const juce::String& text)
{
    if (text.length() <= noticeBodyLimit)
        return text;
    // One character is kept free for the ellipsis: with a limit of 400, a text of 450 is first cut
    // to 399, so the result never exceeds 400.
    auto cut = text.substring (0, noticeBodyLimit - 1);
    // A space counts only past the middle, here 200. Without that, a text with one early space and
    // then a very long word would lose nearly everything; it is cut inside the word instead.
    if (const auto space = cut.lastIndexOfChar (' '); space > noticeBodyLimit / 2)
        cut = cut.substring (0, space);
    return cut.trimEnd() + juce::String::charToString (0x2026);
}

/** The folders that hold the bundles an operation placed or took away, as a sentence names them:
    "~/.lv2 and ~/.clap". */
juce::String foldersOf (const OperationOutcome& outcome)
{
    juce::StringArray shown;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    for (const auto& path : outcome.placedBundles)
    {
        // Bundles side by side share a parent, which is named once. The "~/" form is for Linux
        // alone, and the test against an empty File keeps an unknown home folder from being used
        // as a base.
        const auto folder = juce::File (path).getParentDirectory();
        shown.addIfNotAlreadyThere (
            folder.isAChildOf (home) && home != juce::File() && platform::downloadKey() == "linux"
                ? "~/" + folder.getRelativePathFrom (home)
                : shownPath (folder));
    }
    if (shown.size() <= 1)
        return shown.joinIntoString ({});
    // Copied before the array shrinks, since it is joined with "and" instead of a comma: three
    // folders read "a, b and c".
    const auto last = shown[shown.size() - 1];
    shown.remove (shown.size() - 1);
    return shown.joinIntoString (", ") + " and " + last;
}

Notice noticeOfOne (const OperationOutcome& outcome)
{
    // A failure returns before any advice is built, so it never mentions rescanning or folders.
    if (outcome.result == Result::failed)
        return { outcome.name + " could not be " + wordsOf (outcome.kind).done + ".",
            withinLimit (outcome.failure) };

    // What is left to do comes first: the plug-in is not whole until the computer restarts.
    const auto toFinish = toFinishLineOf (outcome);
    // Where the app placed bundles itself, the host is told where to look.
    const auto folders = foldersOf (outcome);
    // One of three texts, in order of urgency: the restart, the folders to look in, or the plain
    // advice when no bundles are listed.
    const juce::String rescan =
        toFinish.isNotEmpty() ? toFinish
        : folders.isNotEmpty()
            ? "Placed in " + folders + ". Open your DAW and rescan plug-ins if it does not show up."
            : juce::String ("Open your DAW and rescan plug-ins if it does not show up.");
    // The removal's counterpart: the restart line if there is one, else the folders, else empty,
    // because toFinish is itself empty when it is chosen for want of folders.
    const auto restart =
        toFinish.isNotEmpty() || folders.isEmpty() ? toFinish : "Taken out of " + folders + ".";
    switch (outcome.kind)
    {
        case OperationKind::install:
            return { named (outcome) + " is installed.", rescan };
        case OperationKind::update:
            return { outcome.version.isNotEmpty() ? outcome.name + " is updated to " + outcome.version + "."
                                                  : outcome.name + " is updated.",
                rescan };
        case OperationKind::reinstall:
            // A reinstall has a body only when a restart is due, and rescan then holds the restart
            // line, not the advice about the DAW.
            return { named (outcome) + " was reinstalled.", outcome.restartNeeded ? rescan : juce::String() };
        case OperationKind::removal:
            return { outcome.name + " was removed.", restart };
    }
    return {};
}
} // namespace

juce::String toFinishLineOf (const OperationOutcome& outcome)
{
    // A failed or cancelled operation asks for no restart, even with restartNeeded set.
    if (! outcome.restartNeeded || outcome.result != Result::done)
        return {};
    return "Restart the computer to finish "
           + juce::String (outcome.kind == OperationKind::removal ? "removing " : "installing ")
           + outcome.name + ".";
}

juce::String statusLineOf (const OperationOutcome& outcome)
{
    switch (outcome.result)
    {
        case Result::cancelled:
            return outcome.name + ": the download was cancelled.";
        case Result::failed:
            return outcome.name + ": " + outcome.failure;
        case Result::done:
            break;
    }
    // Only a done outcome gets this far, so the notice is the one for success. An empty body would
    // leave a space at the end, hence trimEnd.
    const auto notice = noticeOfOne (outcome);
    return (notice.summary + " " + notice.body).trimEnd();
}

Notice noticeOfOperations (const juce::Array<OperationOutcome>& outcomes)
{
    // Cancelled outcomes go into neither list, so a batch of cancelled ones alone gives an empty
    // notice, and one success beside them reads as a single operation.
    juce::Array<OperationOutcome> done, failed;
    for (const auto& outcome : outcomes)
        if (outcome.result == Result::done)
            done.add (outcome);
        else if (outcome.result == Result::failed)
            failed.add (outcome);

    if (done.size() + failed.size() == 0)
        return {};
    if (done.size() + failed.size() == 1)
        return noticeOfOne (done.isEmpty() ? failed.getReference (0) : done.getReference (0));

    // "2 plug-ins updated, 1 installed; Tapeline Delay could not be updated."
    juce::StringArray counted;
    for (const auto kind : kindOrder)
    {
        // Only the first kind counted carries the noun; later ones are bare numbers, as in "2
        // plug-ins updated, 1 installed".
        int count = 0;
        for (const auto& outcome : done)
            count += outcome.kind == kind ? 1 : 0;
        if (count > 0)
            counted.add (
                (counted.isEmpty() ? plugIns (count) : juce::String (count)) + " " + wordsOf (kind).done);
    }

    juce::String summary = counted.joinIntoString (", ");
    // A single failure is named, while several are counted with their kinds. With nothing done the
    // failures open the sentence and bring the noun themselves; otherwise they follow a semicolon,
    // as in "; 2 could not be updated or removed".
    if (failed.size() == 1)
        summary << (summary.isEmpty() ? "" : "; ") << failed.getReference (0).name << " could not be "
                << wordsOf (failed.getReference (0).kind).done;
    else if (failed.size() > 1)
        summary << (summary.isEmpty() ? plugIns (failed.size()) : "; " + juce::String (failed.size()))
                << " could not be " << pastOfKinds (failed);
    summary << ".";

    // The body lists the successes only when nothing failed. Otherwise it holds one line for each
    // failure, so the limit is spent on the reasons and the successes stay as counts in the
    // summary.
    juce::StringArray lines;
    if (failed.isEmpty())
    {
        juce::StringArray names;
        for (const auto& outcome : done)
            names.add (named (outcome));
        lines.add (names.joinIntoString (", ") + ".");
    }
    for (const auto& outcome : failed)
        lines.add (outcome.name + ": " + outcome.failure);

    return { summary, withinLimit (lines.joinIntoString ("\n")) };
}

namespace
{
juce::String updatesAreAvailable (int count)
{
    return count == 1 ? juce::String ("1 update is available.")
                      : juce::String (count) + " updates are available.";
}
} // namespace

Notice noticeOfUpdates (const juce::StringArray& found)
{
    if (found.isEmpty())
        return {};
    return { updatesAreAvailable (found.size()), withinLimit (found.joinIntoString (", ") + ".") };
}

juce::String updatesLine (int pluginUpdates, bool appUpdate)
{
    const juce::String appReady = "A new version of the Mirelund Audio app is ready.";
    // With no plug-in updates, the plain "Everything is up to date." must wait for the app's own
    // answer; if the app has an update, only the plug-ins are called up to date.
    if (pluginUpdates == 0)
        return appUpdate ? "The plug-ins are up to date. " + appReady
                         : juce::String ("Everything is up to date.");
    return updatesAreAvailable (pluginUpdates) + (appUpdate ? " " + appReady : juce::String());
}
juce::String foreignPartLine (const juce::File& part)
{
    return "Some of Mirelund Audio's files belong to another account (" + shownPath (part)
           + "), so they are not read; delete them, or have an administrator give them back to you.";
}
} // namespace mirapp
