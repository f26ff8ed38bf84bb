/*
 * Turns install records into text and back, both directions sharing the two markers below.
 */
#include "data/InstallRecord.h"

namespace mirapp
{
namespace
{
constexpr const char* userScopeLine = "scope: user";
constexpr const char* packagePrefix = "package: ";
} // namespace

juce::String installRecordText (const InstallRecord& record)
{
    auto text = record.version;
    // All users is the reader's default, so that scope gets no line.
    if (record.scope == InstallScope::currentUser)
        text << "\n" << userScopeLine;
    if (record.package.isNotEmpty())
        text << "\n" << packagePrefix << record.package;
    return text;
}

InstallRecord installRecordFrom (const juce::String& text)
{
    auto lines = juce::StringArray::fromLines (text.trim());
    lines.trim();
    InstallRecord record;
    // An index out of range gives an empty string, so empty text reads as not installed.
    record.version = lines[0];
    for (int i = 1; i < lines.size(); ++i)
    {
        // These lines may come in either order; unknown ones are skipped.
        if (lines[i] == userScopeLine)
            record.scope = InstallScope::currentUser;
        else if (lines[i].startsWith (packagePrefix))
            record.package = lines[i].substring ((int) strlen (packagePrefix)).trim();
    }
    return record;
}
} // namespace mirapp
