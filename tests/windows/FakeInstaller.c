/* Stands in for a plug-in installer under Wine. It appends "ran <its path>", "checked from <the
   download's path>" when it runs from the elevated side's checked copy, "args <count>",
   "arg [<argument>]" for each argument and "planted <value>" when MIRELUND_PLANTED is set in its
   environment to the file named in logSlot (installers start with a clean
   environment, so the name is written into the program), like the tests' shell installer on Linux,
   waits the milliseconds in waitSlot, and exits with the number in exitCodeSlot. The tests choose
   those by rewriting the bytes after each slot's label in a copy of this program.
   With a product id in registerSlot it registers itself as a real installer does: installing, it
   copies itself beside the log as "<id>-uninstall.exe" and writes the uninstall entry
   "Mirelund.<id>" (the user's with /CURRENTUSER, else the machine's) whose QuietUninstallString
   runs that copy with /S /UNINSTALL; run with /UNINSTALL, it deletes the entry. Either only when
   it exits with 0. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* volatile, so the digits are read from the file's bytes at run time and never folded in. */
volatile const char exitCodeSlot[] = "MIRELUND-EXIT-CODE:0000000000";
volatile const char waitSlot[] = "MIRELUND-WAIT-MS:0000000000";
/* The label, then the log's path ended by a NUL; all NULs: no log. */
volatile const char logSlot[13 + MAX_PATH] = "MIRELUND-LOG:";
/* The label, then the product id ended by a NUL; all NULs: it registers nothing. */
volatile const char registerSlot[18 + 64] = "MIRELUND-REGISTER:";

static unsigned long readSlot (volatile const char* slot, int at)
{
    char digits[11] = { 0 };
    for (int i = 0; i < 10; ++i)
        digits[i] = slot[at + i];
    return strtoul (digits, NULL, 10);
}

static int hasArgument (int argc, char** argv, const char* wanted)
{
    for (int i = 1; i < argc; ++i)
        if (_stricmp (argv[i], wanted) == 0)
            return 1;
    return 0;
}

static void registerOrUnregister (int argc, char** argv, const char* log)
{
    /* A failing installer or uninstaller leaves the entry as it was. */
    if (readSlot (exitCodeSlot, 19) != 0)
        return;
    char id[64] = { 0 };
    for (int i = 0; i + 1 < 64 && registerSlot[18 + i] != 0; ++i)
        id[i] = registerSlot[18 + i];
    if (id[0] == 0)
        return;

    const int forUser = hasArgument (argc, argv, "/CURRENTUSER");
    HKEY hive = forUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    char key[256];
    snprintf (key, sizeof (key), "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mirelund.%s", id);
    if (hasArgument (argc, argv, "/UNINSTALL"))
    {
        RegDeleteKeyExA (hive, key, KEY_WOW64_64KEY, 0);
        return;
    }

    char self[MAX_PATH], copy[MAX_PATH], command[2 * MAX_PATH];
    GetModuleFileNameA (NULL, self, MAX_PATH);
    strcpy (copy, log);
    char* slash = strrchr (copy, '\\');
    if (slash == NULL)
        return;
    snprintf (slash + 1, (size_t) (copy + MAX_PATH - slash - 1), "%s-uninstall.exe", id);
    CopyFileA (self, copy, FALSE);
    snprintf (command, sizeof (command), "\"%s\" /S /UNINSTALL%s", copy, forUser ? " /CURRENTUSER" : "");
    HKEY entry;
    if (RegCreateKeyExA (hive, key, 0, NULL, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, NULL, &entry, NULL)
        == ERROR_SUCCESS)
    {
        RegSetValueExA (entry, "DisplayName", 0, REG_SZ, (const BYTE*) id, (DWORD) strlen (id) + 1);
        RegSetValueExA (entry, "QuietUninstallString", 0, REG_SZ, (const BYTE*) command,
            (DWORD) strlen (command) + 1);
        RegCloseKey (entry);
    }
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
            fprintf (f, "ran %s\n", name);
            /* Run from the elevated side's checked copy: where the download was checked. */
            if (getenv ("MIRELUND_CHECKED_FROM") != NULL)
                fprintf (f, "checked from %s\n", getenv ("MIRELUND_CHECKED_FROM"));
            fprintf (f, "args %d\n", argc - 1);
            for (int i = 1; i < argc; ++i)
                fprintf (f, "arg [%s]\n", argv[i]);
            /* What a test planted in the environment of the program that started it. */
            if (getenv ("MIRELUND_PLANTED") != NULL)
                fprintf (f, "planted %s\n", getenv ("MIRELUND_PLANTED"));
            fclose (f);
        }
    }
    if (log[0] != 0)
        registerOrUnregister (argc, argv, log);
    Sleep ((DWORD) readSlot (waitSlot, 17));
    ExitProcess ((UINT) code);
}
