// Reads a window's UI Automation tree as a screen reader does, through the system's own client
// (CUIAutomation), and prints one line per element: its control type id and its name. The window is
// the first visible top-level window whose title starts with the text given.
// Usage: uia_probe.exe TITLE-START

// clang-format off
#include <initguid.h>
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>
// clang-format on

#include <cstdio>
#include <cwchar>

namespace
{
HWND found = nullptr;

BOOL CALLBACK lookAt (HWND window, LPARAM start)
{
    wchar_t title[512] {};
    GetWindowTextW (window, title, 512);
    const auto* wanted = reinterpret_cast<const wchar_t*> (start);
    if (IsWindowVisible (window) && wcsncmp (title, wanted, wcslen (wanted)) == 0)
    {
        found = window;
        return FALSE;
    }
    return TRUE;
}

void print (IUIAutomationElement* element)
{
    BSTR name = nullptr;
    CONTROLTYPEID type = 0;
    element->get_CurrentName (&name);
    element->get_CurrentControlType (&type);
    std::wprintf (L"%d %ls\n", (int) type, name != nullptr ? name : L"");
    SysFreeString (name);
}
} // namespace

int wmain (int argc, wchar_t* argv[])
{
    if (argc != 2)
        return 2;
    EnumWindows (lookAt, reinterpret_cast<LPARAM> (argv[1]));
    if (found == nullptr)
    {
        std::fwprintf (stderr, L"no window\n");
        return 3;
    }

    CoInitializeEx (nullptr, COINIT_MULTITHREADED);
    IUIAutomation* automation = nullptr;
    if (FAILED (CoCreateInstance (CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
            reinterpret_cast<void**> (&automation))))
    {
        std::fwprintf (stderr, L"no UI Automation client\n");
        return 4;
    }

    IUIAutomationElement* root = nullptr;
    IUIAutomationCondition* all = nullptr;
    IUIAutomationElementArray* elements = nullptr;
    if (FAILED (automation->ElementFromHandle (found, &root)) || root == nullptr
        || FAILED (automation->CreateTrueCondition (&all))
        || FAILED (root->FindAll (TreeScope_Subtree, all, &elements)) || elements == nullptr)
    {
        std::fwprintf (stderr, L"the window's elements could not be read\n");
        return 5;
    }

    int count = 0;
    elements->get_Length (&count);
    for (int i = 0; i < count; ++i)
    {
        IUIAutomationElement* element = nullptr;
        if (SUCCEEDED (elements->GetElement (i, &element)) && element != nullptr)
        {
            print (element);
            element->Release();
        }
    }
    std::fflush (stdout);
    return 0;
}
