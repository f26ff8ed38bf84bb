/*
 * Keeps option-like names such as "-y" off the package tools' command lines.
 */
#include "installer/DebianPackage.h"

namespace mirapp
{
bool isDebianPackageName (const juce::String& name)
{
    // An upper-case first letter passes here but fails below.
    if (name.length() < 2 || name.length() > 200 || ! juce::CharacterFunctions::isLetterOrDigit (name[0]))
        return false;
    return name.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789+-.");
}
} // namespace mirapp
