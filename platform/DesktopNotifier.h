#pragma once

#include <juce_core/juce_core.h>

namespace mirapp::platform
{
/** Shows notifications through the desktop's own service: on Linux the freedesktop notification
    service on the session bus, on Windows a balloon of the notification area. A newer notice
    replaces the one still shown. Made, used and destroyed on the message thread; a desktop without
    the service shows nothing, and nothing else changes. */
class DesktopNotifier
{
public:
    /** onClicked is called on the message thread when the user clicks a notice of this notifier. */
    explicit DesktopNotifier (std::function<void()> onClicked);
    /** Returns at once, whatever the service is doing; nothing is called after it. */
    ~DesktopNotifier();

    /** Hands the notice to the service and returns at once. */
    void show (const juce::String& summary, const juce::String& body);

    /** The application's name as the notices give it. */
    static constexpr const char* applicationName = "Mirelund Audio";

    struct Native;

private:
    std::unique_ptr<Native> native;

    JUCE_DECLARE_NON_COPYABLE (DesktopNotifier)
};
} // namespace mirapp::platform
