#pragma once

#include "store/InstallMethod.h"

namespace mirapp
{
/** What an installer's exit code means, by its kind's own table. */
enum class ExitMeaning
{
    success,
    successNeedsRestart,   // installed; the computer must restart to finish (3010, 1641)
    cancelled,             // the user cancelled (MSI 1602, Inno 2 and 5)
    anotherInstallRunning, // Windows Installer is busy with another installation (1618): try again
    failureNeedsRestart,   // nothing installed until the computer restarts (Inno 8)
    failure
};

/** The meaning of code for an installer of the method: 0 and the product's own success codes
    succeed, anything else means what its kind's table says (InstallerKind::meaningOfExit). */
ExitMeaning meaningOfExit (const InstallMethod& method, unsigned long code);
} // namespace mirapp
