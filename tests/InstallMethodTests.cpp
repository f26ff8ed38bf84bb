/*
 * Checks what an install method leads to: the meaning of an exit code, the switches an installer
 * is run with, the command that removes a product, and the names its entry and package go by. Each
 * test fills a table of cases, builds a method from a row and compares the answer with the row's
 * expectation. The kind brings fixed switches and code meanings, and the method brings what the
 * product itself states. Nothing is started here, as the answers are only values and argument
 * lists. Where an answer depends on the system the tests run on, the expectation is worked out at
 * run time.
 */
#include "installer/DebianPackage.h"
#include "installer/InstallerKind.h"
#include "installer/ProgramStart.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Leaves the other fields at their defaults, so the meaning can come only from the type and the
// success codes passed in.
mirapp::InstallMethod methodOf (mirapp::InstallerType type, juce::Array<int> successCodes = {})
{
    mirapp::InstallMethod method;
    method.type = type;
    method.successCodes = std::move (successCodes);
    return method;
}
} // namespace

TEST (InstallMethod, EachKindsExitCodesMeanWhatItsOwnTableSays)
{
    using Type = mirapp::InstallerType;
    using Meaning = mirapp::ExitMeaning;
    struct Case
    {
        Type type;
        unsigned long code;
        Meaning meaning;
    };
    // The same number is set against several kinds on purpose, so that a table shared between them
    // would fail. 1602 is a cancel for an MSI and a WiX bundle but a plain failure for Inno Setup
    // and an unknown program, and 3010 asks for a restart from four kinds but is a failure from a
    // script.
    const Case cases[] = {
        { Type::script, 0, Meaning::success },
        { Type::script, 3010, Meaning::failure }, // a script has no such convention
        { Type::nsis, 3010, Meaning::successNeedsRestart },
        { Type::nsis, 1, Meaning::failure },
        { Type::msi, 0, Meaning::success },
        { Type::msi, 3010, Meaning::successNeedsRestart },
        { Type::msi, 1641, Meaning::successNeedsRestart },
        { Type::msi, 1602, Meaning::cancelled },
        { Type::msi, 1618, Meaning::anotherInstallRunning },
        { Type::msi, 1603, Meaning::failure },
        { Type::burn, 1602, Meaning::cancelled },
        { Type::burn, 3010, Meaning::successNeedsRestart },
        { Type::inno, 2, Meaning::cancelled },
        { Type::inno, 5, Meaning::cancelled },
        { Type::inno, 8, Meaning::failureNeedsRestart },
        { Type::inno, 1602, Meaning::failure },
        { Type::exe, 3010, Meaning::successNeedsRestart },
        { Type::exe, 1602, Meaning::failure }, // an unknown program's codes are its own
        { Type::deb, 1, Meaning::failure },
        { Type::unknown, 0, Meaning::success },
    };
    // The rows have no names, so a failure prints the type's number and the exit code to find the
    // row by.
    for (const auto& c : cases)
        EXPECT_EQ (mirapp::meaningOfExit (methodOf (c.type), c.code), c.meaning)
            << (int) c.type << " " << c.code;

    // Without a kind named, the system's own: NSIS's codes on Windows, a script's elsewhere.
    const bool windows = mirapp::platform::downloadKey() == "windows";
    EXPECT_EQ (mirapp::meaningOfExit (methodOf (Type::standard), 3010),
        windows ? Meaning::successNeedsRestart : Meaning::failure);

    // A product's own success codes come first.
    EXPECT_EQ (mirapp::meaningOfExit (methodOf (Type::inno, { 5 }), 5), Meaning::success);
    // Inno Setup's 5 counts as cancelled in the table above, so a listed code overrides a meaning
    // the kind already gives it. The script row shows that the list also works for a kind without
    // such codes.
    EXPECT_EQ (mirapp::meaningOfExit (methodOf (Type::script, { 7 }), 7), Meaning::success);
}

TEST (InstallMethod, EachKindIsRunWithItsOwnSilentSwitchesForTheScope)
{
    using Type = mirapp::InstallerType;
    using Scope = mirapp::InstallScope;
    // Every kind gets the same product arguments, so the table shows which kinds use them: they
    // turn up in the exe rows and must be absent from the others.
    const auto method = [] (Type type)
    {
        mirapp::InstallMethod m;
        m.type = type;
        // Split at spaces outside quotes, with the quotes dropped: this becomes the three
        // arguments -q, -dir and C:\Foo Bar. A split at every space would break the path in two.
        m.installArgs = "-q -dir \"C:\\Foo Bar\"";
        m.userArgs = "-peruser";
        return m;
    };
    struct Case
    {
        Type type;
        Scope scope;
        juce::StringArray switches;
    };
    // Switches are compared in order as well as by content. The deb row asks for the current user
    // and still expects no switch for it, because a package is installed for everyone.
    const Case cases[] = {
        { Type::script, Scope::allUsers, { "--silent" } },
        { Type::script, Scope::currentUser, { "--silent", "--user" } },
        { Type::nsis, Scope::allUsers, { "/S" } },
        { Type::nsis, Scope::currentUser, { "/S", "/CURRENTUSER" } },
        { Type::inno, Scope::allUsers,
            { "/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/SP-", "/ALLUSERS" } },
        { Type::inno, Scope::currentUser,
            { "/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/SP-", "/CURRENTUSER" } },
        { Type::burn, Scope::allUsers, { "/quiet", "/norestart" } },
        { Type::exe, Scope::allUsers, { "-q", "-dir", "C:\\Foo Bar" } },
        { Type::exe, Scope::currentUser, { "-q", "-dir", "C:\\Foo Bar", "-peruser" } },
        // A package goes to the system's tool: msiexec, or the package tool for everyone.
        { Type::msi, Scope::allUsers, { mirapp::msiexecArgument, "/qn", "/norestart" } },
        { Type::msi, Scope::currentUser,
            { mirapp::msiexecArgument, "/qn", "/norestart", "ALLUSERS=2", "MSIINSTALLPERUSER=1" } },
        { Type::deb, Scope::currentUser, { mirapp::packageToolArgument } },
    };
    for (const auto& c : cases)
    {
        // The method is used twice: its type picks the kind, and the kind then reads the product's
        // own arguments from it.
        const auto m = method (c.type);
        EXPECT_EQ (mirapp::installerKindOf (m).installSwitches (m, c.scope), c.switches) << (int) c.type;
    }

    // Removal by the installer itself, where a kind's installer removes what it installed: a
    // script's, the one kind that does.
    const auto& script = mirapp::installerKindOf (Type::script);
    // The switches below mean something only for a kind that removes by running its installer
    // again, so the test stops here if the script's route changes.
    ASSERT_EQ (script.removalRoute(), mirapp::RemovalRoute::installerAgain);
    // The removal switch comes after the silent one and before the user one. The pipeline's
    // removal test expects the same order in the installer's log.
    EXPECT_EQ (script.removalSwitches (Scope::allUsers), juce::StringArray ({ "--silent", "--uninstall" }));
    EXPECT_EQ (script.removalSwitches (Scope::currentUser),
        juce::StringArray ({ "--silent", "--uninstall", "--user" }));
    // The command that these kinds are removed with is the subject of the next test.
    for (const auto type : { Type::nsis, Type::inno, Type::msi, Type::burn, Type::exe })
        EXPECT_EQ (mirapp::installerKindOf (type).removalRoute(),
            mirapp::RemovalRoute::registeredUninstaller);
    EXPECT_EQ (mirapp::installerKindOf (Type::deb).removalRoute(), mirapp::RemovalRoute::packageTool);

    // What the app cannot run is said before anything is downloaded.
    const auto unrunnable = [] (Type type) { return mirapp::installerKindOf (type).unrunnable(); };
    EXPECT_TRUE (unrunnable (Type::unknown).contains ("cannot run on"));
    // Whether a deb can be installed depends on the machine, so the expectation is asked of it and
    // not fixed.
    EXPECT_EQ (unrunnable (Type::deb).isEmpty(), mirapp::packageToolInstalled());
    EXPECT_TRUE (unrunnable (Type::script).isEmpty());
    EXPECT_TRUE (unrunnable (Type::msi).isEmpty());
}

TEST (InstallMethod, EachKindIsRemovedThroughWhatItsInstallerRegisteredAndSilently)
{
    using Type = mirapp::InstallerType;
    const juce::StringArray quiet { "C:\\Foo\\unins000.exe", "/SILENT" };
    const juce::StringArray plain { "C:\\Program Files\\Foo Verb\\uninstall.exe" };
    // Expected commands take this path back from juce::File and don't repeat the literal, because
    // outside Windows JUCE does not see a drive letter path as absolute and its full name differs.
    const juce::File msiexec ("C:\\Windows\\system32\\msiexec.exe");
    const juce::String code = "{6F0C1F0E-2B7A-4C4B-9E55-0A1B2C3D4E5F}";
    // An empty command as the expected result means that nothing is to be run.
    struct Case
    {
        const char* name;
        Type type;
        juce::StringArray quiet, plain;
        juce::String productCode, uninstallArgs;
        juce::StringArray command;
    };
    // Takes the command by value, so adding switches leaves the shared plain command as it was for
    // the other rows.
    const auto with = [] (juce::StringArray command, const juce::StringArray& more)
    {
        command.addArray (more);
        return command;
    };
    // The order of choice shows in the rows. An MSI goes by its product code alone and ignores
    // both registered commands. For Inno Setup a quiet command wins over the plain one and gets no
    // more switches. A plain command is used only with switches that silence it, so the standard
    // kind and an exe without catalogue switches give an empty command.
    const Case cases[] = {
        { "an MSI by its product code, whatever its entry says", Type::msi, quiet, plain, code, {},
            { msiexec.getFullPathName(), "/x", code, "/qn", "/norestart" } },
        { "an MSI whose product code nobody knows", Type::msi, quiet, plain, {}, {}, {} },
        { "the quiet command as it stands", Type::inno, quiet, plain, {}, {}, quiet },
        { "NSIS's plain one, silent and in place", Type::nsis, {}, plain, {}, {},
            with (plain, { "/S", "_?=" + juce::File (plain[0]).getParentDirectory().getFullPathName() }) },
        { "Inno Setup's plain one", Type::inno, {}, plain, {}, {},
            with (plain, { "/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART" }) },
        { "a WiX bundle's", Type::burn, {}, { "C:\\Cache\\bundle.exe", "/uninstall" }, {}, {},
            { "C:\\Cache\\bundle.exe", "/uninstall", "/quiet", "/norestart" } },
        { "an exe's, with the catalogue's switches", Type::exe, {}, plain, {}, "--silent --remove",
            with (plain, { "--silent", "--remove" }) },
        { "an exe without them asks questions: not run", Type::exe, {}, plain, {}, {}, {} },
        { "the app's own kind needs its quiet command", Type::standard, {}, plain, {}, {}, {} },
        { "nothing registered", Type::nsis, {}, {}, {}, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirapp::InstallMethod method;
        method.type = c.type;
        // The removal switches travel in the method because they come from the catalogue; the
        // registered commands and the product code are passed separately.
        method.uninstallArgs = c.uninstallArgs;
        EXPECT_EQ (mirapp::installerKindOf (method).registeredRemoval (method,
                       { c.quiet, c.plain, c.productCode, msiexec }),
            c.command);
    }
}

TEST (InstallMethod, AnInstalledProductsEntryAndPackageAreTheCataloguesElseItsRecords)
{
    using Type = mirapp::InstallerType;
    // Key, code and package have the same type, so the compiler won't notice if a row swaps them.
    const auto method = [] (Type type, const char* key, const char* code, const char* package)
    {
        mirapp::InstallMethod m;
        m.type = type;
        m.uninstallKey = key;
        m.productCode = code;
        m.package = package;
        return m;
    };
    // Kinds of this system only: another system's reads as unknown.
    const auto windows = mirapp::typeOn (Type::standard, mirapp::platform::downloadKey()) == Type::nsis;
    // Differs from every catalogue value below, so a result shows which of the two sources it came
    // from.
    const auto record = juce::String ("{RECORDED}");
    struct Case
    {
        mirapp::InstallMethod method;
        juce::String entry, package;
    };
    // With no key given, the entry's name is built from the product id: "verb" gives
    // "Mirelund.verb". In the second row the catalogue's key replaces it, while "{CODE}" is
    // ignored as a package because the method is not an MSI.
    std::vector<Case> cases = {
        { method (Type::standard, "", "", ""), "Mirelund.verb", record },
        { method (Type::standard, "Foo Audio Verb", "{CODE}", ""), "Foo Audio Verb", record },
    };
    if (windows)
    {
        // An MSI's product code serves as both entry and package; without one, the recorded code
        // takes both places.
        cases.push_back ({ method (Type::msi, "", "{CODE}", ""), "{CODE}", "{CODE}" });
        cases.push_back ({ method (Type::msi, "", "", ""), record, record });
        cases.push_back ({ method (Type::nsis, "", "", ""), "Mirelund.verb",
            record }); // a record's code names an MSI's entry only
    }
    else
    {
        // A deb's package name does not affect its entry, which keeps the name built from the
        // product id.
        cases.push_back ({ method (Type::deb, "", "", "foo-verb"), "Mirelund.verb", "foo-verb" });
        cases.push_back ({ method (Type::deb, "", "", ""), "Mirelund.verb", record });
    }
    for (const auto& c : cases)
    {
        EXPECT_EQ (mirapp::uninstallEntryNameOf ("verb", c.method, record), c.entry) << (int) c.method.type;
        EXPECT_EQ (mirapp::packageOf (c.method, record), c.package) << (int) c.method.type;
    }
}
