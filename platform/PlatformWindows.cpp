#include "platform/Platform.h"

#include <windows.h>

#include <msi.h>
#include <msiquery.h>
#include <shellapi.h>

namespace mirapp::platform
{
juce::String downloadKey()
{
    return "windows";
}

juce::String systemWord()
{
    return "Windows";
}

int longestProgramPath()
{
    return MAX_PATH - 1;
}

namespace
{
constexpr const wchar_t* uninstallKeys = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

/** The uninstall entry's key, opened for reading: for all users the machine's only, for the current
    user that user's only; a 32-bit installer's entry lies in the 32-bit view. nullptr when there is
    none, or the name could reach another key. */
HKEY openEntry (const juce::String& entryName, bool forCurrentUser)
{
    if (! isUninstallEntryName (entryName))
        return nullptr;
    const auto key = juce::String (uninstallKeys) + "\\" + entryName;
    for (const auto view : { KEY_WOW64_64KEY, KEY_WOW64_32KEY })
    {
        HKEY entry = nullptr;
        if (RegOpenKeyExW (forCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, key.toWideCharPointer(),
                0, KEY_QUERY_VALUE | (REGSAM) view, &entry)
            == ERROR_SUCCESS)
            return entry;
    }
    return nullptr;
}

/** The entry's text value, empty when it has none. REG_SZ asked for, an expandable value comes
    back expanded. */
juce::String textValue (HKEY entry, const wchar_t* name)
{
    wchar_t text[4096] {};
    DWORD size = sizeof (text) - sizeof (wchar_t);
    if (RegGetValueW (entry, nullptr, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return {};
    return juce::String (text);
}
} // namespace

bool isUninstallEntryName (const juce::String& entryName)
{
    return entryName.isNotEmpty() && entryName.length() < 256 && ! entryName.containsAnyOf ("\\/")
           && entryName != "." && entryName != "..";
}

std::optional<juce::String> registeredVersion (const juce::String& entryName, bool forCurrentUser)
{
    const auto entry = openEntry (entryName, forCurrentUser);
    if (entry == nullptr)
        return std::nullopt;
    const auto version = textValue (entry, L"DisplayVersion").trim();
    RegCloseKey (entry);
    return version;
}

juce::String uninstallEntriesStamp()
{
    // A key's last write time moves when an entry below it is added or removed.
    juce::String stamp;
    for (const auto& [hive, view] : { std::pair { HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY },
             std::pair { HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY },
             std::pair { HKEY_CURRENT_USER, KEY_WOW64_64KEY } })
    {
        HKEY key = nullptr;
        FILETIME written {};
        if (RegOpenKeyExW (hive, uninstallKeys, 0, KEY_QUERY_VALUE | (REGSAM) view, &key) == ERROR_SUCCESS)
        {
            RegQueryInfoKeyW (key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, &written);
            RegCloseKey (key);
        }
        stamp << juce::String ((juce::int64) written.dwHighDateTime) << "."
              << juce::String ((juce::int64) written.dwLowDateTime) << ";";
    }
    return stamp;
}

juce::String msiProductCode (const juce::File& package)
{
    MSIHANDLE database = 0;
    if (MsiOpenDatabaseW (package.getFullPathName().toWideCharPointer(), MSIDBOPEN_READONLY, &database)
        != ERROR_SUCCESS)
        return {};
    juce::String code;
    MSIHANDLE view = 0, row = 0;
    if (MsiDatabaseOpenViewW (database, L"SELECT `Value` FROM `Property` WHERE `Property` = 'ProductCode'",
            &view)
            == ERROR_SUCCESS
        && MsiViewExecute (view, 0) == ERROR_SUCCESS && MsiViewFetch (view, &row) == ERROR_SUCCESS)
    {
        wchar_t text[64] {};
        DWORD size = (DWORD) (sizeof (text) / sizeof (text[0]));
        if (MsiRecordGetStringW (row, 1, text, &size) == ERROR_SUCCESS)
            code = juce::String (text);
    }
    if (row != 0)
        MsiCloseHandle (row);
    if (view != 0)
        MsiCloseHandle (view);
    MsiCloseHandle (database);
    // A GUID in braces and nothing else: it becomes a key's name and an argument.
    const bool guid = code.length() == 38 && code.startsWithChar ('{') && code.endsWithChar ('}')
                      && code.substring (1, 37).containsOnly ("0123456789abcdefABCDEF-");
    return guid ? code.toUpperCase() : juce::String();
}

juce::File msiexecProgram()
{
    return juce::File::getSpecialLocation (juce::File::windowsSystemDirectory).getChildFile ("msiexec.exe");
}

juce::StringArray registeredUninstaller (const juce::String& entryName, bool forCurrentUser, bool quiet)
{
    const auto entry = openEntry (entryName, forCurrentUser);
    if (entry == nullptr)
        return {};
    const auto command = textValue (entry, quiet ? L"QuietUninstallString" : L"UninstallString");
    RegCloseKey (entry);
    if (command.isEmpty())
        return {};

    // Split as the system splits a command line: the program, then each argument.
    int count = 0;
    auto** parts = CommandLineToArgvW (command.toWideCharPointer(), &count);
    juce::StringArray split;
    for (int i = 0; parts != nullptr && i < count; ++i)
        split.add (juce::String (parts[i]));
    LocalFree (parts);
    if (split.isEmpty() || split[0].isEmpty())
        return {};
    if (! split[0].containsAnyOf ("\\/:"))
        split.set (0, juce::File::getSpecialLocation (juce::File::windowsSystemDirectory)
                          .getChildFile (split[0])
                          .getFullPathName());
    return juce::File::isAbsolutePath (split[0]) ? split : juce::StringArray();
}

UserRights currentUserRights()
{
    // An administrator runs with a limited token until the consent prompt; elevated, the full one.
    HANDLE token = nullptr;
    if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
        return UserRights::standard;
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    TOKEN_ELEVATION elevation {};
    DWORD size = 0;
    const bool limited = GetTokenInformation (token, TokenElevationType, &type, sizeof (type), &size)
                         && type == TokenElevationTypeLimited;
    const bool elevated = GetTokenInformation (token, TokenElevation, &elevation, sizeof (elevation), &size)
                          && elevation.TokenIsElevated != 0;
    CloseHandle (token);
    return limited || elevated ? UserRights::administrator : UserRights::standard;
}

bool standardRightsAreCertain()
{
    return true;
}

bool startDetached (const juce::File& program)
{
    return program.startAsProcess ({});
}

void openWebPage (const juce::String& address, std::function<void (bool opened)> opened)
{
    const auto result = reinterpret_cast<INT_PTR> (
        ShellExecuteW (nullptr, L"open", address.toWideCharPointer(), nullptr, nullptr, SW_SHOWNORMAL));
    opened (result > 32);
}

void useOnlyEmbeddedFonts()
{
    // Windows makes typefaces from memory without looking through the installed fonts.
}

juce::File applicationDataDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

bool writePrivateFile (const juce::File& file, const juce::MemoryBlock& content)
{
    // The roaming profile folder is already private to its user.
    return file.replaceWithData (content.getData(), content.getSize());
}

juce::String folderStamp (const juce::File& folder)
{
    WIN32_FILE_ATTRIBUTE_DATA info {};
    if (! GetFileAttributesExW (folder.getFullPathName().toWideCharPointer(), GetFileExInfoStandard, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return {};
    // The folder's last write time, in 100 ns steps, changes with every entry added, removed or renamed.
    const auto time = [] (const FILETIME& t)
    { return ((juce::uint64) t.dwHighDateTime << 32) | t.dwLowDateTime; };
    return juce::String ((juce::int64) time (info.ftCreationTime)) + ":"
           + juce::String ((juce::int64) time (info.ftLastWriteTime));
}

bool readSmallFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& content)
{
    content.reset();
    if (! file.existsAsFile() || (juce::uint64) file.getSize() > (juce::uint64) maxBytes)
        return false;
    return file.loadFileAsData (content);
}

bool makePrivateFolder (const juce::File& folder)
{
    // The roaming profile folder is already private to its user.
    return folder.createDirectory() && folder.isDirectory();
}

bool ownedByThisUser (const juce::File&)
{
    return true;
}

bool executableByOwner (const juce::File&)
{
    return false;
}

void keepPrivate (const juce::File&)
{
    // The roaming profile folder is already private to its user.
}

bool deleteTree (const juce::File& folder)
{
    // Extended paths reach past MAX_PATH; a link or junction is removed as itself, never entered.
    const auto root = "\\\\?\\" + folder.getFullPathName();
    const auto isFolder = [] (DWORD attributes) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
               && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    };

    const auto rootAttributes = ::GetFileAttributesW (root.toWideCharPointer());
    if (rootAttributes == INVALID_FILE_ATTRIBUTES)
        return true;
    if (! isFolder (rootAttributes))
    {
        ::SetFileAttributesW (root.toWideCharPointer(), FILE_ATTRIBUTE_NORMAL);
        return (rootAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                   ? ::RemoveDirectoryW (root.toWideCharPointer())
                   : ::DeleteFileW (root.toWideCharPointer());
    }

    // Folders to empty, deepest last; each is removed once everything below it is gone.
    juce::StringArray toVisit { root }, emptied;
    while (! toVisit.isEmpty())
    {
        const auto path = toVisit[toVisit.size() - 1];
        toVisit.remove (toVisit.size() - 1);
        emptied.add (path);

        WIN32_FIND_DATAW found;
        const auto search = ::FindFirstFileW ((path + "\\*").toWideCharPointer(), &found);
        if (search == INVALID_HANDLE_VALUE)
            continue;
        do
        {
            const juce::String name (found.cFileName);
            if (name == "." || name == "..")
                continue;
            const auto child = path + "\\" + name;
            if (isFolder (found.dwFileAttributes))
                toVisit.add (child);
            else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                ::RemoveDirectoryW (child.toWideCharPointer()); // a junction
            else
            {
                ::SetFileAttributesW (child.toWideCharPointer(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW (child.toWideCharPointer());
            }
        } while (::FindNextFileW (search, &found));
        ::FindClose (search);
    }

    for (int i = emptied.size(); --i >= 0;)
        ::RemoveDirectoryW (emptied[i].toWideCharPointer());

    return ::GetFileAttributesW (root.toWideCharPointer()) == INVALID_FILE_ATTRIBUTES;
}
} // namespace mirapp::platform
