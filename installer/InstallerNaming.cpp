#include "installer/InstallerNaming.h"

#include "platform/Platform.h"

namespace mirapp
{
InstallerNaming installerNamingFor (const juce::String& system)
{
    if (system == "windows")
        return { "*.exe", {}, FileKind::windowsProgram };
    // Next to it an archive may hold other scripts (an uninstaller, helpers), which must never run
    // in its place.
    if (system == "linux")
        return { "*.sh", "install.sh", std::nullopt };
    return {};
}

InstallerNaming thisSystemsInstallerNaming()
{
    return installerNamingFor (platform::downloadKey());
}

int installerAmong (const juce::StringArray& paths, const InstallerNaming& naming)
{
    if (naming.pattern.isEmpty())
        return -1;

    juce::Array<int> candidates;
    for (int i = 0; i < paths.size(); ++i)
        if (paths[i]
                .fromLastOccurrenceOf ("/", false, false)
                .matchesWildcard (naming.pattern, ! juce::File::areFileNamesCaseSensitive()))
            candidates.add (i);

    if (naming.preferredName.isNotEmpty())
        for (const auto i : candidates)
            if (paths[i].fromLastOccurrenceOf ("/", false, false) == naming.preferredName)
                return i;

    // Without the preferred name, only a lone program is sure to be the installer.
    return candidates.size() == 1 ? candidates.getFirst() : -1;
}

int programsAmong (const juce::StringArray& paths, const InstallerNaming& naming)
{
    int count = 0;
    for (const auto& path : paths)
        if (naming.pattern.isNotEmpty()
            && path.fromLastOccurrenceOf ("/", false, false)
                   .matchesWildcard (naming.pattern, ! juce::File::areFileNamesCaseSensitive()))
            ++count;
    return count;
}
} // namespace mirapp
