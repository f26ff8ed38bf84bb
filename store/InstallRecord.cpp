/*
 * Turns an install record into its one- or two-line text and back, with one shared spelling of the
 * scope line.
 */
#include "store/InstallRecord.h"

namespace mirapp
{
namespace
{
constexpr const char* userScopeLine = "scope: user";
}

juce::String installRecordText (const InstallRecord& record)
{
    if (record.scope == InstallScope::currentUser)
        return record.version + "\n" + userScopeLine;
    return record.version;
}

InstallRecord installRecordFrom (const juce::String& text)
{
    auto lines = juce::StringArray::fromLines (text.trim());
    lines.trim();
    InstallRecord record;
    // StringArray gives an empty string for a missing index, so empty text reads as not installed.
    record.version = lines[0];
    if (lines.size() > 1 && lines[1] == userScopeLine)
        record.scope = InstallScope::currentUser;
    return record;
}
} // namespace mirapp
