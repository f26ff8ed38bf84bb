#include "TestSupport.h"

#include <sys/stat.h>

namespace mirtest
{
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
           && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
           && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
           && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}

void keepScreenshot (juce::Component& component, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("TEST_ARTIFACTS", {});
    if (folder.isEmpty())
        return;
    const auto file = juce::File (folder).getChildFile (name);
    file.deleteFile(); // a stream appends to what is there
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (component.createComponentSnapshot (component.getLocalBounds()),
        out);
}

int countPixels (const juce::Image& image, juce::Colour colour, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return n;
}

namespace
{
/** A copy of this test program that another user can reach: the clone it was built in may sit in a
    folder only its owner can enter. Made once per process and removed with it. */
struct ReachableCopy
{
    ReachableCopy()
    {
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).copyFileTo (program);
        ::chmod (program.getFullPathName().toRawUTF8(), 0755);
    }

    ~ReachableCopy() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("mirelund-tests-shared", {}, false);
    juce::File program = folder.getChildFile ("mirelund_tests");
};
} // namespace

juce::String runSelfAsNobody (const juce::StringArray& arguments, const juce::String& path)
{
    static const ReachableCopy copy;

    // This user's runtime folder is no place for another user's files.
    juce::StringArray command { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/env",
        "-u", "XDG_RUNTIME_DIR" };
    if (path.isNotEmpty())
        command.add ("PATH=" + path);
    command.add (copy.program.getFullPathName());
    command.addArray (arguments);

    juce::ChildProcess child;
    if (! child.start (command))
        return "could not start " + command.joinIntoString (" ");

    const auto output = child.readAllProcessOutput().trim();
    child.waitForProcessToFinish (30000);
    return output;
}
} // namespace mirtest
