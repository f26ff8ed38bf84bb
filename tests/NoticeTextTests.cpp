// What the desktop's notices say about work that ended and updates that were found.

#include "model/NoticeText.h"

#include "data/ShownPath.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

using mirapp::Notice;
using mirapp::OperationKind;
using mirapp::OperationOutcome;
using Result = OperationOutcome::Result;

namespace
{
// Builds an outcome that succeeded. The values go in by position: after the result come the
// reason, the restart flag and the placed bundles, here empty, false and empty, so no restart or
// folder sentence is expected from it.
OperationOutcome done (const char* name, const char* version, OperationKind kind)
{
    return { "id", name, version, kind, Result::done, {}, false, {} };
}

// The version is fixed at "2.0" because the expected failure texts never show it; they are made of
// the name, the kind and the reason.
OperationOutcome failed (const char* name, OperationKind kind, const char* why)
{
    return { "id", name, "2.0", kind, Result::failed, why, false, {} };
}

// Shared by two tests that expect opposite things: a notice leaves this outcome out, while the
// status line reports it.
const OperationOutcome cancelled { "id", "Drift Chorus", "1.1", OperationKind::install, Result::cancelled, {},
    false, {} };
// Expected after an install or an update, but not after a reinstall or a removal.
constexpr const char* rescan = "Open your DAW and rescan plug-ins if it does not show up.";
// Serves both as the reason given to an outcome and as the text expected back, so a failure's
// reason must come through word for word.
constexpr const char* damaged = "The download is damaged, so it was not unpacked.";
} // namespace

TEST (NoticeText, SaysWhatEndedInOneNotice)
{
    const auto install = OperationKind::install, update = OperationKind::update,
               reinstall = OperationKind::reinstall, removal = OperationKind::removal;
    // Each row is a batch that ended together and the single notice it gives. With several
    // successes the summary puts the larger count first, while the body keeps the order of the
    // batch: one install followed by two updates gives "2 plug-ins updated, 1 installed." with the
    // installed product still named first. Once something failed, the body holds only the reasons.
    // A lone failure beside successes is named in the summary, two are counted.
    const struct
    {
        juce::Array<OperationOutcome> outcomes;
        // Left empty where the batch gives nothing to tell.
        Notice expected;
    } cases[] {
        { { done ("Aurora Reverb", "1.4.2", install) }, { "Aurora Reverb 1.4.2 is installed.", rescan } },
        { { done ("Aurora Reverb", "", install) }, { "Aurora Reverb is installed.", rescan } },
        { { done ("Aurora Reverb", "1.4.2", update) }, { "Aurora Reverb is updated to 1.4.2.", rescan } },
        { { done ("Aurora Reverb", "1.4.2", reinstall) }, { "Aurora Reverb 1.4.2 was reinstalled.", {} } },
        { { done ("Aurora Reverb", "1.4.2", removal) }, { "Aurora Reverb was removed.", {} } },
        { { failed ("Tapeline Delay", install, damaged) },
            { "Tapeline Delay could not be installed.", damaged } },
        { { failed ("Tapeline Delay", removal, damaged) },
            { "Tapeline Delay could not be removed.", damaged } },
        // The user who cancelled knows.
        { { cancelled }, {} },
        { {}, {} },
        { { cancelled, done ("Aurora Reverb", "1.4.2", update) },
            { "Aurora Reverb is updated to 1.4.2.", rescan } },
        // Together: counted by kind, named in the body.
        { { done ("Aurora Reverb", "1.4.2", update), done ("Tapeline Delay", "2.0", update),
              done ("Drift Chorus", "1.1", update) },
            { "3 plug-ins updated.", "Aurora Reverb 1.4.2, Tapeline Delay 2.0, Drift Chorus 1.1." } },
        { { done ("Aurora Reverb", "1.4.2", install), done ("Tapeline Delay", "2.0", update),
              done ("Drift Chorus", "1.1", update) },
            { "2 plug-ins updated, 1 installed.",
                "Aurora Reverb 1.4.2, Tapeline Delay 2.0, Drift Chorus 1.1." } },
        { { done ("Aurora Reverb", "1.4.2", update), done ("Drift Chorus", "1.1", update),
              failed ("Tapeline Delay", update, damaged) },
            { "2 plug-ins updated; Tapeline Delay could not be updated.",
                juce::String ("Tapeline Delay: ") + damaged } },
        { { done ("Aurora Reverb", "1.4.2", update), failed ("Tapeline Delay", update, damaged),
              failed ("Drift Chorus", update, "No answer.") },
            { "1 plug-in updated; 2 could not be updated.",
                juce::String ("Tapeline Delay: ") + damaged + "\nDrift Chorus: No answer." } },
        { { failed ("Tapeline Delay", update, damaged), failed ("Drift Chorus", removal, "No answer.") },
            { "2 plug-ins could not be updated or removed.",
                juce::String ("Tapeline Delay: ") + damaged + "\nDrift Chorus: No answer." } },
    };

    for (const auto& c : cases)
    {
        const auto notice = mirapp::noticeOfOperations (c.outcomes);
        EXPECT_EQ (notice.summary, c.expected.summary);
        // The body is often just the rescan advice or the reason, so the expected summary is
        // printed to tell which row failed.
        EXPECT_EQ (notice.body, c.expected.body) << c.expected.summary;
    }
}

TEST (NoticeText, ALongReasonIsCutAtAWord)
{
    // 20 characters of introduction and 200 times "word " make 1020, which has to stay above
    // noticeBodyLimit or nothing would be cut.
    const auto why = juce::String ("The installer said: ") + juce::String::repeatedString ("word ", 200);
    const auto notice =
        mirapp::noticeOfOperations ({ failed ("Tapeline Delay", OperationKind::install, why.toRawUTF8()) });
    // At most, not exactly: backing up to the end of a word can leave the body shorter than the
    // limit, and the ellipsis counts towards it.
    EXPECT_LE (notice.body.length(), mirapp::noticeBodyLimit);
    // U+2026 is the ellipsis. It must follow a whole word directly, so "wo…" and "word …" would
    // both fail.
    EXPECT_TRUE (notice.body.endsWith ("word" + juce::String::charToString (0x2026))) << notice.body;
    EXPECT_TRUE (notice.body.startsWith ("The installer said: word word"));
}

TEST (NoticeText, CountsTheUpdatesFound)
{
    // With no updates found, the notice is empty rather than a count of zero.
    EXPECT_TRUE (mirapp::noticeOfUpdates ({}).isEmpty());
    // Each entry already holds name and version; the notice joins them with commas, adds the full
    // stop and picks singular or plural.
    EXPECT_EQ (mirapp::noticeOfUpdates ({ "Aurora Reverb 1.4.2" }),
        (Notice { "1 update is available.", "Aurora Reverb 1.4.2." }));
    EXPECT_EQ (mirapp::noticeOfUpdates ({ "Aurora Reverb 1.4.2", "Tapeline Delay 2.0" }),
        (Notice { "2 updates are available.", "Aurora Reverb 1.4.2, Tapeline Delay 2.0." }));
}

TEST (NoticeText, TheStatusLineSaysEachOutcomeInTheNoticesWords)
{
    // Unlike a notice's summary, the status line puts a failure as the name, a colon and the
    // reason, without saying what could not be done.
    const struct
    {
        OperationOutcome outcome;
        juce::String expected;
    } cases[] {
        { done ("Aurora Reverb", "1.4.2", OperationKind::update),
            juce::String ("Aurora Reverb is updated to 1.4.2. ") + rescan },
        { done ("Aurora Reverb", "1.4.2", OperationKind::install),
            juce::String ("Aurora Reverb 1.4.2 is installed. ") + rescan },
        { done ("Aurora Reverb", "1.4.2", OperationKind::reinstall), "Aurora Reverb 1.4.2 was reinstalled." },
        { done ("Aurora Reverb", "", OperationKind::removal), "Aurora Reverb was removed." },
        { failed ("Tapeline Delay", OperationKind::update, damaged),
            juce::String ("Tapeline Delay: ") + damaged },
        { cancelled, "Drift Chorus: the download was cancelled." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mirapp::statusLineOf (c.outcome), c.expected);
}

TEST (NoticeText, AnInstallThatNeedsARestartSaysSoWhereverItIsTold)
{
    using Kind = mirapp::OperationKind;
    // The true is restartNeeded; the outcome is otherwise a plain successful install.
    mirapp::OperationOutcome outcome { "verb", "Foo Verb", "2.0", Kind::install,
        mirapp::OperationOutcome::Result::done, {}, true, {} };
    EXPECT_EQ (mirapp::toFinishLineOf (outcome), "Restart the computer to finish installing Foo Verb.");
    // The restart sentence takes the place of the rescan advice here, and of the body in the
    // notice below.
    EXPECT_EQ (mirapp::statusLineOf (outcome),
        "Foo Verb 2.0 is installed. Restart the computer to finish installing Foo Verb.");
    EXPECT_EQ (mirapp::noticeOfOperations ({ outcome }).body,
        "Restart the computer to finish installing Foo Verb.");

    // The same outcome is changed step by step, so the restart flag is still set here and only the
    // wording follows the kind.
    outcome.kind = Kind::removal;
    EXPECT_EQ (mirapp::statusLineOf (outcome),
        "Foo Verb was removed. Restart the computer to finish removing Foo Verb.");
    // The kind stays removal. Without the flag the finishing line is empty, and the status line
    // must end at its first sentence with no trailing space.
    outcome.restartNeeded = false;
    EXPECT_EQ (mirapp::toFinishLineOf (outcome), "");
    EXPECT_EQ (mirapp::statusLineOf (outcome), "Foo Verb was removed.");
}

TEST (NoticeText, BundlesTheAppPlacedSayWhichFoldersAHostMustLookIn)
{
    using Kind = mirapp::OperationKind;
    // The paths below are only put together as text; the test creates nothing in the home folder.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const bool linux = mirapp::platform::downloadKey() == "linux";
    const auto lv2 = home.getChildFile (".lv2"), clap = home.getChildFile (".clap");
    // On Linux the expected form is spelled out, such as "~/.lv2", so shownPath is not merely
    // compared with itself; elsewhere its own answer is used.
    const auto shown = [&] (const juce::File& folder)
    { return linux ? "~/" + folder.getFileName() : mirapp::shownPath (folder); };
    // Two of the three bundles share a parent folder, which must be named once: the paths give
    // ".lv2" and ".clap", joined by "and" in the order they first appear.
    mirapp::OperationOutcome outcome { "mda", "MDA", "1.2", Kind::install,
        mirapp::OperationOutcome::Result::done, {}, false,
        { lv2.getChildFile ("mda.lv2").getFullPathName(), lv2.getChildFile ("extra.lv2").getFullPathName(),
            clap.getChildFile ("mda.clap").getFullPathName() } };
    EXPECT_EQ (mirapp::statusLineOf (outcome),
        "MDA 1.2 is installed. Placed in " + shown (lv2) + " and " + shown (clap)
            + ". Open your DAW and rescan plug-ins if it does not show up.");
    outcome.kind = Kind::removal;
    // With one bundle a single folder is named, now as taken out, and no rescan advice follows.
    outcome.placedBundles = { lv2.getChildFile ("mda.lv2").getFullPathName() };
    EXPECT_EQ (mirapp::statusLineOf (outcome), "MDA was removed. Taken out of " + shown (lv2) + ".");
}
