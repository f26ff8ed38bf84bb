/* Stands in for a plug-in installer under Wine. It appends "ran <its path>", "args <count>",
   "arg [<argument>]" for each argument and "planted <value>" when MIRELUND_PLANTED is set in its
   environment to the file named in logSlot (installers start with a clean
   environment, so the name is written into the program), like the tests' shell installer on Linux,
   waits the milliseconds in waitSlot, and exits with the number in exitCodeSlot. The tests choose
   those by rewriting the bytes after each slot's label in a copy of this program. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* volatile, so the digits are read from the file's bytes at run time and never folded in. */
volatile const char exitCodeSlot[] = "MIRELUND-EXIT-CODE:0000000000";
volatile const char waitSlot[] = "MIRELUND-WAIT-MS:0000000000";
/* The label, then the log's path ended by a NUL; all NULs: no log. */
volatile const char logSlot[13 + MAX_PATH] = "MIRELUND-LOG:";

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

    char log[MAX_PATH] = { 0 };
    for (int i = 0; i + 1 < MAX_PATH && logSlot[13 + i] != 0; ++i)
        log[i] = logSlot[13 + i];
    if (log[0] != 0)
    {
        FILE* f = fopen (log, "a");
        if (f != NULL)
        {
            char name[MAX_PATH];
            GetModuleFileNameA (NULL, name, MAX_PATH);
            fprintf (f, "ran %s\nargs %d\n", name, argc - 1);
            for (int i = 1; i < argc; ++i)
                fprintf (f, "arg [%s]\n", argv[i]);
            /* What a test planted in the environment of the program that started it. */
            if (getenv ("MIRELUND_PLANTED") != NULL)
                fprintf (f, "planted %s\n", getenv ("MIRELUND_PLANTED"));
            fclose (f);
        }
    }
    Sleep ((DWORD) readSlot (waitSlot, 17));
    ExitProcess ((UINT) code);
}
