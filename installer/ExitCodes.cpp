/*
 * Judges an exit code by zero and the method's own success codes first, then by its kind.
 */
#include "installer/ExitCodes.h"

#include "installer/InstallerKind.h"

namespace mirapp
{
ExitMeaning meaningOfExit (const InstallMethod& method, unsigned long code)
{
    if (code == 0 || method.successCodes.contains ((int) code))
        return ExitMeaning::success;
    return installerKindOf (method).meaningOfExit (code);
}
} // namespace mirapp
