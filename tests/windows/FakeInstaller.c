/* Stands in for a plug-in installer under Wine: appends its command line to the file named by
   MIRELUND_TEST_LOG and exits with the number after the last "-" in its own file name
   (install-3.exe exits with 3, install-3221225477.exe with 0xC0000005). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

int main (void)
{
    char name[MAX_PATH];
    GetModuleFileNameA (NULL, name, MAX_PATH);
    const char* dash = strrchr (name, '-');
    unsigned long code = dash != NULL ? strtoul (dash + 1, NULL, 10) : 0;

    const char* log = getenv ("MIRELUND_TEST_LOG");
    if (log != NULL)
    {
        FILE* f = fopen (log, "a");
        if (f != NULL)
        {
            fprintf (f, "%s\n", GetCommandLineA());
            fclose (f);
        }
    }
    ExitProcess ((UINT) code);
}
