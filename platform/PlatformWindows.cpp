#include "platform/Platform.h"

namespace mirapp::platform
{
juce::String downloadKey()
{
    return "windows";
}

juce::String systemWord()
{
    return "windows";
}

juce::String installerPattern()
{
    return "*.exe";
}

juce::String preferredInstallerName()
{
    return {};
}

juce::String silentParameter()
{
    return "/S";
}

juce::String uninstallParameter()
{
    return {}; // no convention yet
}

bool startDetached (const juce::File& program)
{
    return program.startAsProcess ({});
}

double desktopScale()
{
    return 1.0; // JUCE follows the per-monitor scale of Windows itself
}

double scaleFromDesktopSettings (const juce::String&, const juce::String&)
{
    return 1.0;
}

void useOnlyEmbeddedFonts()
{
    // Windows makes typefaces from memory without looking through the installed fonts.
}

juce::File applicationDataDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

bool writePrivateFile (const juce::File& file, const juce::MemoryBlock& content)
{
    // The roaming profile folder is already private to its user.
    return file.replaceWithData (content.getData(), content.getSize());
}

bool readSmallFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& content)
{
    content.reset();
    if (! file.existsAsFile() || (juce::uint64) file.getSize() > (juce::uint64) maxBytes)
        return false;
    return file.loadFileAsData (content);
}

bool makePrivateFolder (const juce::File& folder)
{
    // The roaming profile folder is already private to its user.
    return folder.createDirectory() && folder.isDirectory();
}

void keepPrivate (const juce::File&)
{
    // The roaming profile folder is already private to its user.
}
} // namespace mirapp::platform
