#include "AccessibilityTree.h"
#include "TestApp.h"

#include <iostream>

namespace mirtest
{
namespace
{
// The switch has no default, so a compiler that warns of unhandled enumerators points out a role
// added to JUCE later.
juce::String roleName (juce::AccessibilityRole role)
{
    using R = juce::AccessibilityRole;
    switch (role)
    {
        case R::button:
            return "button";
        case R::toggleButton:
            return "toggleButton";
        case R::radioButton:
            return "radioButton";
        case R::comboBox:
            return "comboBox";
        case R::image:
            return "image";
        case R::slider:
            return "slider";
        case R::label:
            return "label";
        case R::staticText:
            return "staticText";
        case R::editableText:
            return "editableText";
        case R::menuItem:
            return "menuItem";
        case R::menuBar:
            return "menuBar";
        case R::popupMenu:
            return "popupMenu";
        case R::table:
            return "table";
        case R::tableHeader:
            return "tableHeader";
        case R::column:
            return "column";
        case R::row:
            return "row";
        case R::cell:
            return "cell";
        case R::hyperlink:
            return "hyperlink";
        case R::list:
            return "list";
        case R::listItem:
            return "listItem";
        case R::tree:
            return "tree";
        case R::treeItem:
            return "treeItem";
        case R::progressBar:
            return "progressBar";
        case R::group:
            return "group";
        case R::dialogWindow:
            return "dialogWindow";
        case R::window:
            return "window";
        case R::scrollBar:
            return "scrollBar";
        case R::tooltip:
            return "tooltip";
        case R::splashScreen:
            return "splashScreen";
        case R::ignored:
            return "ignored";
        case R::unspecified:
            break;
    }
    return "unspecified";
}

// Role and title are written even when the title is empty, as in group "". The other parts appear
// only when the handler has them, in a fixed order, so that two trees can be compared as text.
juce::String lineOf (const juce::AccessibilityHandler& handler)
{
    juce::String line = roleName (handler.getRole()) + " \"" + handler.getTitle() + "\"";
    if (const auto description = handler.getDescription(); description.isNotEmpty())
        line << " description=\"" << description << "\"";
    // A handler without a value has no interface here. One that has an interface is printed even
    // if its text is empty, as value="".
    if (auto* value = handler.getValueInterface(); value != nullptr)
        line << " value=\"" << value->getCurrentValueAsString() << "\"";

    const auto state = handler.getCurrentState();
    juce::StringArray flags;
    if (state.isFocusable())
        flags.add ("focusable");
    if (state.isFocused())
        flags.add ("focused");
    if (state.isCheckable())
        flags.add ("checkable");
    if (state.isChecked())
        flags.add ("checked");
    if (! flags.isEmpty())
        line << " [" << flags.joinIntoString (" ") << "]";

    // Looks for these three actions only; others a handler offers, such as focus, leave no trace
    // in the line.
    juce::StringArray actions;
    using A = juce::AccessibilityActionType;
    for (const auto& [type, name] : { std::pair { A::press, "press" }, std::pair { A::toggle, "toggle" },
             std::pair { A::showMenu, "showMenu" } })
        if (handler.getActions().contains (type))
            actions.add (name);
    if (! actions.isEmpty())
        line << " {" << actions.joinIntoString (" ") << "}";
    return line;
}

// A child that is not showing is left out with everything below it. JUCE's getChildren already
// passes over ignored elements, but the root is printed whatever its role.
void addLines (const juce::AccessibilityHandler& handler, int depth, juce::StringArray& lines)
{
    lines.add (juce::String::repeatedString ("  ", depth) + lineOf (handler));
    for (const auto* child : handler.getChildren())
        if (child->getComponent().isShowing())
            addLines (*child, depth + 1, lines);
}
} // namespace

// Empty when the root has no handler, as when it is not in a window on the desktop.
juce::StringArray accessibilityTree (juce::Component& root)
{
    juce::StringArray lines;
    if (auto* handler = root.getAccessibilityHandler(); handler != nullptr)
        addLines (*handler, 0, lines);
    return lines;
}

void printAccessibility (const juce::File& catalogue)
{
    ShownApp shown (juce::JSON::parse (catalogue));
    auto& view = shown.view;
    view.model().rereadInstallRecords();
    view.layOutIfDue();

    for (const auto& line : accessibilityTree (view))
        std::cout << line << std::endl;
}
} // namespace mirtest
