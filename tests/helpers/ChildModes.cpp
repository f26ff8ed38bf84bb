#include "ChildModes.h"

#include "Installers.h"
#include "installer/BundlePlacing.h"
#include "installer/InstallerFinder.h"
#include "installer/ProgramRunner.h"
#include "installer/ProgramStart.h"
#include "platform/InstanceChannel.h"
#include "platform/Platform.h"
#include "transfer/Downloader.h"

#include <csignal>
#include <iostream>
#include <string>
#include <sys/resource.h>

namespace mirtest
{
namespace
{
/** No file of this process may grow past the limit, as on a full disk. */
void limitFileSize (const char* limit)
{
    const rlimit fileSize { (rlim_t) std::atoll (limit), (rlim_t) std::atoll (limit) };
    ::setrlimit (RLIMIT_FSIZE, &fileSize);
    ::signal (SIGXFSZ, SIG_IGN); // make an over-long write fail instead of ending the process
}

/** The elevated start (or the start for this user alone) as a user who is not root would meet it. */
void runElevated (const char* file, const char* argument, bool forUser = false)
{
    const auto run = forUser ? mirapp::runAsUser (juce::File (file), { argument })
                             : mirapp::runElevated (juce::File (file), { argument });
    std::cout << "result " << (int) run.start;
    if (run.start == mirapp::ProgramStart::ran)
        std::cout << " code " << run.exitCode;
    std::cout << std::endl;
}

/** Places the bundle for the user of the given home, over the one of its name placed before. */
void placeBundle (const char* bundle, const char* home)
{
    auto roots = mirapp::pluginRootsHere();
    roots.home = juce::File (home);
    const juce::File source (bundle);
    const auto format = mirapp::bundleFormatOf (source.getFileName());
    const auto target = mirapp::bundleFolderFor (*format, mirapp::InstallScope::currentUser,
        mirapp::platform::downloadKey(), roots)
                            .getChildFile (source.getFileName());
    mirapp::Placed placed;
    std::cout << mirapp::placeBundles ({ source }, mirapp::InstallScope::currentUser, roots,
        { { target, true, 0, {} } }, placed)
              << std::endl;
}
} // namespace

int runChildMode (int argc, char* argv[])
{
    const std::string mode = argc > 1 ? argv[1] : "";

    if (argc == 5 && mode == "--download-with-file-size-limit")
    {
        limitFileSize (argv[2]);
        std::cout << mirapp::downloadWithFraction (argv[3], juce::File (argv[4]), nullptr) << std::endl;
    }
    else if (argc == 5 && mode == "--run-installer-with-file-size-limit")
    {
        limitFileSize (argv[2]);
        std::cout << mirtest::runDownloadedInstaller (juce::File (argv[3]), juce::File (argv[4]), true)
                  << std::endl;
    }
    else if (argc == 4 && mode == "--run-installer")
    {
        std::cout << mirtest::runDownloadedInstaller (juce::File (argv[2]), juce::File (argv[3]), true)
                  << std::endl;
    }
    else if (argc == 4 && mode == "--run-elevated")
    {
        runElevated (argv[2], argv[3]);
    }
    else if (argc == 4 && mode == "--run-as-user")
    {
        runElevated (argv[2], argv[3], true);
    }
    else if (argc == 4 && mode == "--place-bundle")
    {
        placeBundle (argv[2], argv[3]);
    }
    else if ((argc == 2 || argc == 3) && mode == "--claim-instance")
    {
        std::cout << (mirapp::instance::claim() ? "claimed" : "refused") << std::endl;
        if (argc == 3)
            juce::Thread::sleep (std::atoi (argv[2])); // holding the claim meanwhile
    }
    else if (argc == 3 && mode == "--hand-over")
    {
        std::cout << (mirapp::instance::handOver (argv[2]) ? "taken" : "refused") << std::endl;
    }
    else
    {
        return -1;
    }

    return 0;
}
} // namespace mirtest
