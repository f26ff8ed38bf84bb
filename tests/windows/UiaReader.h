#pragma once

// What a screen reader reads of a window, through UI Automation's core client functions. MinGW's
// headers declare none of the client side and it has no import library for it, so the functions
// are looked up in the system's UIAutomationCore. Needs no JUCE: the probe program uses it too.
#include <windows.h>

#include <string>
#include <vector>

namespace uia
{
struct Node__;
using Node = Node__*;

/** One node as UI Automation gives it: its depth below the first, its control type's id (50000
    and up) and its name and description (help text when it gives no full description). */
struct Line
{
    int depth = 0;
    int controlType = 0;
    std::string name, description;
};

/** Whether this system's UI Automation core has the client functions used here. */
bool available();

/** The node of a window, as another process asks for it; nullptr when it gives none. */
Node nodeOfWindow (HWND window);

/** The node of an element provider of this process (an IRawElementProviderSimple or anything
    that answers for one); nullptr when it gives none. */
Node nodeOfProvider (IUnknown* provider);

void release (Node node);

/** The node and every node below it, depth first in UI Automation's own order, at most
    maxNodes of them. */
std::vector<Line> treeOf (Node root, int maxNodes = 5000);

/** The node alone. */
Line lineOf (Node node, int depth = 0);

/** The control type's name as the app's printed tree names roles: 50007 is "listItem". */
const char* controlTypeName (int controlType);

/** "  listItem "Aurora Reverb" description="..."", indented two spaces a level. */
std::string textOf (const Line& line);
} // namespace uia
