#include "installer/DebianPackage.h"

#include "store/Version.h"

namespace mirapp
{
bool isDebianPackageName (const juce::String& name)
{
    if (name.length() < 2 || name.length() > 200 || ! juce::CharacterFunctions::isLetterOrDigit (name[0]))
        return false;
    return name.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789+-.");
}

bool samePackageVersion (const juce::String& packageVersion, const juce::String& catalogueVersion)
{
    auto upstream = packageVersion.fromFirstOccurrenceOf (":", false, false);
    if (! packageVersion.containsChar (':'))
        upstream = packageVersion;
    if (upstream.containsChar ('-'))
        upstream = upstream.upToLastOccurrenceOf ("-", false, false);
    return upstream.isNotEmpty() && ! isNewerVersion (upstream, catalogueVersion)
           && ! isNewerVersion (catalogueVersion, upstream);
}
} // namespace mirapp
