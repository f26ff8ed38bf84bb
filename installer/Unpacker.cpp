/*
 * Judges archive paths by their text alone, without touching the disk: partsOf cuts at either
 * separator, staysInside builds on it, and linkStaysInside passes the link's own path through
 * staysInside before following the target part by part.
 */
#include "installer/Unpacker.h"

namespace mirapp
{
juce::StringArray partsOf (const juce::String& path)
{
    return juce::StringArray::fromTokens (path.replaceCharacter ('\\', '/'), "/", "");
}

bool staysInside (const juce::String& pathInArchive)
{
    const auto path = pathInArchive.replaceCharacter ('\\', '/');

    if (path.isEmpty() || path.startsWithChar ('/') || (path.length() > 1 && path[1] == ':'))
        return false;

    // Whole parts are compared: "a..b" passes, while "a/../b" is refused although it would resolve
    // inside.
    return ! partsOf (path).contains ("..");
}

bool linkStaysInside (const juce::String& linkPath, const juce::String& target)
{
    if (! staysInside (linkPath) || target.isEmpty() || target.startsWithChar ('/')
        || target.startsWithChar ('\\') || (target.length() > 1 && target[1] == ':'))
        return false;

    // Walk from the folder that holds the link; ".." may not climb above the unpack folder.
    auto parts = partsOf (linkPath);
    // Must precede the removal below: with "a/b/" that would drop the empty last part instead of
    // "b", and the walk would start one folder too deep.
    parts.removeEmptyStrings();
    parts.remove (parts.size() - 1);

    for (const auto& part : partsOf (target))
    {
        if (part.isEmpty() || part == ".")
            continue;

        if (part == "..")
        {
            // Checked at each step, not at the end: for link "a/b", target "../c" passes, but
            // "../../a/c" is refused at its second "..".
            if (parts.isEmpty())
                return false;
            parts.remove (parts.size() - 1);
        }
        else
        {
            parts.add (part);
        }
    }

    return true;
}
} // namespace mirapp
