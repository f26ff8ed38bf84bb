#include "installer/Platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirapp::platform
{
juce::File applicationDataDirectory()
{
    // JUCE's own lookup ignores XDG_CONFIG_HOME; the base-directory convention asks us to honour it
    // when it holds an absolute path.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    if (configHome.startsWithChar ('/'))
        return juce::File (configHome);

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

bool writePrivateFile (const juce::File& file, const juce::MemoryBlock& content)
{
    // A sibling created owner-only from the start, then renamed over the target: the file is never
    // readable by others, not even while it is being replaced.
    const auto temp =
        file.getSiblingFile (file.getFileName() + ".tmp-"
                             + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    const int fd = ::open (temp.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
        S_IRUSR | S_IWUSR);

    if (fd < 0)
        return false;

    auto* data = static_cast<const char*> (content.getData());
    size_t left = content.getSize();
    bool ok = ::fchmod (fd, S_IRUSR | S_IWUSR) == 0;

    while (ok && left > 0)
    {
        const auto written = ::write (fd, data, left);
        ok = written > 0;
        if (ok)
        {
            data += written;
            left -= (size_t) written;
        }
    }

    ok = (::close (fd) == 0) && ok;
    ok = ok && ::rename (temp.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;

    if (! ok)
        temp.deleteFile();

    return ok;
}
} // namespace mirapp::platform
