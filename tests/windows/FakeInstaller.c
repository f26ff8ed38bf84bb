/* Stands in for a plug-in installer under Wine. It appends "ran <its path>", "args <count>" and
   "arg [<argument>]" for each argument to the file named by MIRELUND_TEST_LOG, like the tests' shell
   installer on Linux, waits the milliseconds in waitSlot, and exits with the number in exitCodeSlot.
   The tests choose those numbers by rewriting the digits in a copy of this program. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* volatile, so the digits are read from the file's bytes at run time and never folded in. */
volatile const char exitCodeSlot[] = "MIRELUND-EXIT-CODE:0000000000";
volatile const char waitSlot[] = "MIRELUND-WAIT-MS:0000000000";

static unsigned long readSlot (volatile const char* slot, int at)
{
    char digits[11] = { 0 };
    for (int i = 0; i < 10; ++i)
        digits[i] = slot[at + i];
    return strtoul (digits, NULL, 10);
}

int main (int argc, char** argv)
{
    const unsigned long code = readSlot (exitCodeSlot, 19);

    const char* log = getenv ("MIRELUND_TEST_LOG");
    if (log != NULL)
    {
        FILE* f = fopen (log, "a");
        if (f != NULL)
        {
            char name[MAX_PATH];
            GetModuleFileNameA (NULL, name, MAX_PATH);
            fprintf (f, "ran %s\nargs %d\n", name, argc - 1);
            for (int i = 1; i < argc; ++i)
                fprintf (f, "arg [%s]\n", argv[i]);
            fclose (f);
        }
    }
    Sleep ((DWORD) readSlot (waitSlot, 17));
    ExitProcess ((UINT) code);
}
