// Notices as balloons of the notification area, which Windows 10 and later show as toasts. The icon
// they need belongs to a message-only window of the message thread, which hears the clicks.

#include "platform/DesktopNotifier.h"

#include <windows.h>

#include <shellapi.h>

namespace mirapp::platform
{
namespace
{
constexpr UINT trayMessage = WM_APP + 17;
constexpr UINT iconId = 1;
constexpr const wchar_t* windowClassName = L"MirelundAudioNotifier";

/** Copies the text into a fixed field of fieldChars UTF-16 units, cut to fit, always ended. */
template <size_t fieldChars>
void copyInto (wchar_t (&field)[fieldChars], const juce::String& text)
{
    text.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (field), sizeof (field));
    field[fieldChars - 1] = 0;
}
} // namespace

struct DesktopNotifier::Native
{
    std::function<void()> onClicked;
    HWND window = nullptr;
    NOTIFYICONDATAW icon {};
    bool added = false;
    const UINT taskbarCreated = RegisterWindowMessageW (L"TaskbarCreated");

    bool addIcon()
    {
        icon.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
        added = Shell_NotifyIconW (NIM_ADD, &icon) != FALSE;
        if (added)
        {
            icon.uVersion = NOTIFYICON_VERSION_4;
            Shell_NotifyIconW (NIM_SETVERSION, &icon);
        }
        return added;
    }

    static LRESULT CALLBACK windowProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* native = reinterpret_cast<Native*> (GetWindowLongPtrW (window, GWLP_USERDATA));
        if (native == nullptr)
            return DefWindowProcW (window, message, wParam, lParam);

        if (message == trayMessage)
        {
            // Version 4 puts the event in the low word; earlier versions send it whole.
            switch (LOWORD (lParam))
            {
                case NIN_BALLOONUSERCLICK:
                case NIN_SELECT:
                case NIN_KEYSELECT:
                case WM_LBUTTONUP:
                    if (native->onClicked)
                        native->onClicked();
                    break;
                default:
                    break;
            }
            return 0;
        }
        // Explorer started again: the notification area has forgotten the icon.
        if (message == native->taskbarCreated && native->added)
            native->addIcon();
        return DefWindowProcW (window, message, wParam, lParam);
    }
};

DesktopNotifier::DesktopNotifier (std::function<void()> onClicked)
    : native (std::make_unique<Native>())
{
    native->onClicked = std::move (onClicked);
    const auto module = GetModuleHandleW (nullptr);

    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof (windowClass);
    windowClass.lpfnWndProc = Native::windowProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = windowClassName;
    RegisterClassExW (&windowClass); // fails harmlessly when an earlier notifier registered it

    native->window =
        CreateWindowExW (0, windowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    if (native->window == nullptr)
        return;
    SetWindowLongPtrW (native->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (native.get()));

    auto& icon = native->icon;
    icon.cbSize = sizeof (icon);
    icon.hWnd = native->window;
    icon.uID = iconId;
    icon.uCallbackMessage = trayMessage;
    // The program's own icon, which the build puts in its resources under this name.
    icon.hIcon = static_cast<HICON> (LoadImageW (module, L"IDI_ICON1", IMAGE_ICON,
        GetSystemMetrics (SM_CXSMICON), GetSystemMetrics (SM_CYSMICON), 0));
    if (icon.hIcon == nullptr)
        icon.hIcon = LoadIconW (nullptr, reinterpret_cast<LPCWSTR> (IDI_APPLICATION));
    copyInto (icon.szTip, applicationName);
}

DesktopNotifier::~DesktopNotifier()
{
    if (native->added)
        Shell_NotifyIconW (NIM_DELETE, &native->icon);
    if (native->window != nullptr)
    {
        SetWindowLongPtrW (native->window, GWLP_USERDATA, 0);
        DestroyWindow (native->window);
    }
}

void DesktopNotifier::show (const juce::String& summary, const juce::String& body)
{
    if (native->window == nullptr || (! native->added && ! native->addIcon()))
        return;

    auto& icon = native->icon;
    icon.uFlags = NIF_INFO;
    icon.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
    icon.hBalloonIcon = icon.hIcon;
    copyInto (icon.szInfoTitle, summary);
    copyInto (icon.szInfo, body.isNotEmpty() ? body : summary);
    Shell_NotifyIconW (NIM_MODIFY, &icon);
}
} // namespace mirapp::platform
