/*
 * Reads how a product is installed from its catalogue entry and answers which kind, uninstall
 * entry and package that comes to. installMethodOf takes each member on its own, so one that
 * breaks its limits falls back to empty while the others stand. The lookups work on the finished
 * InstallMethod and go through typeHere, so that standard is resolved for the running system
 * before kinds are compared. Apart from the constant name table nothing is kept between calls.
 */
#include "store/InstallMethod.h"

#include "platform/Platform.h"
#include "store/Catalogue.h"

namespace mirapp
{
namespace
{
// "standard" is not in the table, so a catalogue that spells it out gets unknown; the system's own
// rule applies only when no method is given at all.
const std::pair<const char*, InstallerType> typeNames[] = { { "script", InstallerType::script },
    { "deb", InstallerType::deb }, { "nsis", InstallerType::nsis }, { "inno", InstallerType::inno },
    { "msi", InstallerType::msi }, { "burn", InstallerType::burn }, { "exe", InstallerType::exe },
    { "bundles", InstallerType::bundles } };

bool runsOn (InstallerType type, const juce::String& system)
{
    if (type == InstallerType::bundles)
        return true;
    // Both sides must agree: deb on "linux" is true == true, msi on "linux" is false == true and
    // fails. unknown needs its own test, as it would otherwise pass for a Windows kind.
    const bool linux = type == InstallerType::script || type == InstallerType::deb;
    return type != InstallerType::unknown && linux == (system == "linux");
}

/** A text member of at most maxCharacters without control characters, else empty. */
juce::String plainText (const juce::var& value, int maxCharacters = 260)
{
    if (! value.isString())
        return {};
    const auto text = value.toString();
    // A text that is too long or that shownText would alter is dropped whole: a shortened path or
    // switch line would mean something else.
    return text.length() <= maxCharacters && shownText (value, maxCharacters) == text ? text : juce::String();
}
} // namespace

InstallerType typeOn (InstallerType type, const juce::String& system)
{
    if (type != InstallerType::standard)
        return type;
    return system == "windows" ? InstallerType::nsis : InstallerType::script;
}

InstallerType installerTypeNamed (const juce::String& name)
{
    for (const auto& [typeName, type] : typeNames)
        if (name == typeName)
            return type;
    return InstallerType::unknown;
}

InstallMethod installMethodOf (const juce::var& entry, const juce::String& system)
{
    InstallMethod method;

    const auto& given = entry["installer"][juce::Identifier (system)];
    // Leaves type at standard and named false. Past this point a missing or unusable type gives
    // unknown instead, so a method that was named but cannot run is not mistaken for the system's
    // rule.
    if (given.getDynamicObject() == nullptr)
        return method;

    method.named = true;
    const auto type = installerTypeNamed (given["type"].toString());
    method.type = given["type"].isString() && runsOn (type, system) ? type : InstallerType::unknown;
    method.path = plainText (given["path"]);
    method.uninstallKey = plainText (given["uninstallKey"]);
    // 38 characters are a GUID in braces: 32 hex digits, 4 hyphens and 2 braces.
    method.productCode = plainText (given["productCode"], 38);
    method.package = plainText (given["package"], 100);
    const auto& args = given["args"];
    method.installArgs = plainText (args["install"], 1000);
    method.userArgs = plainText (args["user"], 1000);
    method.uninstallArgs = plainText (args["uninstall"], 1000);
    if (const auto* codes = given["successCodes"].getArray())
        for (const auto& code : *codes)
            if ((code.isInt() || code.isInt64()) && method.successCodes.size() < 32)
                method.successCodes.add ((int) code);
    // A bundle's name is a plain file name: it names where the bundle goes, below a standard folder.
    if (const auto* names = given["bundles"].getArray())
        for (const auto& name : *names)
            if (const auto text = plainText (name, 200); text.isNotEmpty() && method.bundles.size() < 64
                                                         && ! text.containsAnyOf ("/\\:") && text != "."
                                                         && text != ".." && ! text.startsWithChar ('.')
                                                         && ! method.bundles.contains (text))
                method.bundles.add (text);
    return method;
}
juce::String uninstallEntryNameOf (const juce::String& productId, const InstallMethod& method,
    const juce::String& recordedPackage)
{
    if (method.uninstallKey.isNotEmpty())
        return method.uninstallKey;
    if (method.productCode.isNotEmpty())
        return method.productCode;
    // Only an MSI's recorded package is a product code; for a deb it is a package name, which is
    // no uninstall key.
    if (typeHere (method) == InstallerType::msi && recordedPackage.isNotEmpty())
        return recordedPackage;
    return "Mirelund." + productId;
}
juce::String packageOf (const InstallMethod& method, const juce::String& recordedPackage)
{
    const auto& named = typeHere (method) == InstallerType::msi ? method.productCode : method.package;
    return named.isNotEmpty() ? named : recordedPackage;
}

InstallerType typeHere (const InstallMethod& method)
{
    return typeOn (method.type, platform::downloadKey());
}
} // namespace mirapp
