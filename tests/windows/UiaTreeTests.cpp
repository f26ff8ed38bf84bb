// The app's accessibility tree as Windows' UI Automation reads it: the nodes, their order, names,
// descriptions and control types are those the view's components give.

#include "TestApp.h"
#include "UiaReader.h"

#include <gtest/gtest.h>

namespace
{
// The control type UI Automation gives each role the app uses.
juce::String controlTypeOf (juce::AccessibilityRole role)
{
    using Role = juce::AccessibilityRole;
    const std::pair<Role, const char*> types[] = {
        { Role::window, "window" },
        { Role::dialogWindow, "window" },
        { Role::group, "group" },
        { Role::list, "list" },
        { Role::listItem, "listItem" },
        { Role::button, "button" },
        { Role::toggleButton, "checkBox" },
        { Role::radioButton, "radioButton" },
        { Role::editableText, "editableText" },
        { Role::label, "staticText" },
        { Role::staticText, "staticText" },
        { Role::hyperlink, "hyperlink" },
        { Role::image, "image" },
        { Role::progressBar, "progressBar" },
        { Role::scrollBar, "scrollBar" },
        { Role::comboBox, "comboBox" },
    };
    for (const auto& [known, type] : types)
        if (known == role)
            return type;
    return "a role this table does not know (" + juce::String (static_cast<int> (role)) + ")";
}

void addExpected (const juce::AccessibilityHandler& handler, int depth, juce::StringArray& lines)
{
    const auto description =
        handler.getDescription().isNotEmpty() ? handler.getDescription() : handler.getHelp();
    // UI Automation names the control type by its number; the test compares names.
    auto text = juce::String::repeatedString ("  ", depth) + controlTypeOf (handler.getRole()) + " \""
                + handler.getTitle() + "\"";
    if (description.isNotEmpty())
        text << " description=\"" << description << "\"";
    lines.add (text);
    for (auto* child : handler.getChildren())
        addExpected (*child, depth + 1, lines);
}

juce::StringArray uiaLines (const std::vector<uia::Line>& lines)
{
    juce::StringArray texts;
    for (const auto& line : lines)
        texts.add (juce::String::fromUTF8 (uia::textOf (line).c_str()));
    return texts;
}
} // namespace

TEST (WindowsAccessibility, UIAutomationReadsTheTreeTheViewsComponentsGive)
{
    ASSERT_TRUE (uia::available()) << "this system's UI Automation has no client functions";

    mirtest::ShownApp shown (juce::JSON::parse (R"({"products": [
        {"id": "reverb", "name": "Aurora Reverb", "version": "1.4.2", "description": "A hall in a box.",
         "downloads": {"windows": "https://cdn.example.com/reverb.zip"}},
        {"id": "delay", "name": "Tape Delay", "version": "2.0", "description": "Echoes of old machines.",
         "downloads": {"linux": "https://cdn.example.com/delay.tar"}}]})"));
    auto& view = shown.view;

    auto* handler = view.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    // The window's own node is reached from outside by the probe program. Below it, each region
    // is read from its own element: Wine's node for a window's element waits on this thread.
    juce::StringArray expected, read;
    for (auto* region : handler->getChildren())
    {
        addExpected (*region, 0, expected);
        // JUCE's element for a handler is a COM object whose first interface is its
        // IRawElementProviderSimple; UI Automation is asked for the node of that provider.
        const auto node =
            uia::nodeOfProvider (reinterpret_cast<IUnknown*> (region->getNativeImplementation()));
        ASSERT_NE (node, nullptr) << region->getTitle();
        read.addArray (uiaLines (uia::treeOf (node)));
        uia::release (node);
    }

    EXPECT_EQ (read.joinIntoString ("\n"), expected.joinIntoString ("\n"));
    // What a reader needs of a card came through, not only an empty tree on both sides.
    for (const auto* needed :
        { R"(list "Plug-ins")", R"(listItem "Aurora Reverb")", R"(button "Install Aurora Reverb")",
            R"(button "More for Aurora Reverb")", R"(listItem "Tape Delay")" })
        EXPECT_TRUE (read.joinIntoString ("\n").contains (needed)) << needed << " is not in\n"
                                                                   << read.joinIntoString ("\n");
}
