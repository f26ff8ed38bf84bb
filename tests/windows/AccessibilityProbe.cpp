// Reads a window's accessibility tree from another process, as a screen reader does, through UI
// Automation, and prints one line per node, indented two spaces a level:
//   listItem "Aurora Reverb" description="..."
// With --window-only it reads the window's own node and nothing below it.
// Usage: accessibility_probe.exe WINDOW-TITLE-START [SECONDS] [--window-only]
#include "UiaReader.h"

#include <cstdio>
#include <cwchar>

namespace
{
struct Search
{
    const wchar_t* titleStart;
    HWND found;
};

BOOL CALLBACK matchTitle (HWND window, LPARAM parameter)
{
    auto& search = *reinterpret_cast<Search*> (parameter);
    wchar_t title[512] {};
    GetWindowTextW (window, title, 512);
    if (IsWindowVisible (window)
        && std::wcsncmp (title, search.titleStart, std::wcslen (search.titleStart)) == 0)
    {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}
} // namespace

int wmain (int argc, wchar_t** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "Usage: accessibility_probe WINDOW-TITLE-START [SECONDS] [--window-only]\n");
        return 2;
    }
    CoInitializeEx (nullptr, COINIT_MULTITHREADED);
    if (! uia::available())
    {
        std::fprintf (stderr, "This system's UI Automation has no client functions.\n");
        return 1;
    }

    const int seconds = argc > 2 ? _wtoi (argv[2]) : 30;
    const bool windowOnly = argc > 3 && std::wcscmp (argv[3], L"--window-only") == 0;
    Search search { argv[1], nullptr };
    for (int tenths = 0; search.found == nullptr && tenths < seconds * 10; ++tenths)
    {
        EnumWindows (matchTitle, reinterpret_cast<LPARAM> (&search));
        if (search.found == nullptr)
            Sleep (100);
    }
    if (search.found == nullptr)
    {
        std::fprintf (stderr, "No window's title starts with the given words.\n");
        return 1;
    }

    const auto root = uia::nodeOfWindow (search.found);
    if (root == nullptr)
    {
        std::fprintf (stderr, "The window gave UI Automation no node.\n");
        return 1;
    }
    const auto lines = windowOnly ? std::vector<uia::Line> { uia::lineOf (root) } : uia::treeOf (root);
    for (const auto& line : lines)
        std::printf ("%s\n", uia::textOf (line).c_str());
    uia::release (root);
    std::fflush (stdout);
    return 0;
}
