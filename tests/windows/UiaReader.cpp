/*
 * Reads accessibility trees through functions looked up by name in uiautomationcore.dll, so a
 * system without them is reported by available() instead of failing at load. A caller gets a root
 * from nodeOfWindow or nodeOfProvider, hands it to lineOf or treeOf, turns each line into text
 * with textOf, and gives the root to release at the end. Both root makers return nullptr unless
 * every function was found, which is why the code that takes a node calls the pointers unchecked.
 */
#include "UiaReader.h"

#include <oleauto.h>
#include <uiautomationcore.h>

namespace uia
{
namespace
{
// The layouts of UIAutomationCoreApi.h's condition and cache request.
struct Condition
{
    int type; // ConditionType_True
};

struct CacheRequest
{
    Condition* viewCondition;
    int scope; // TreeScope_Element
    int* properties;
    int propertyCount;
    int* patterns;
    int patternCount;
    int elementMode; // AutomationElementMode_Full
};

// UI Automation's own numbers for directions, handed to UiaNavigate as they are.
enum Direction
{
    nextSibling = 1,
    firstChild = 3
};

// IRawElementProviderSimple's id, which MinGW's libraries do not define.
constexpr GUID rawElementProviderSimple { 0xd6dd68d1, 0x86fd, 0x4332,
    { 0x86, 0x66, 0x9a, 0xbe, 0xde, 0xa2, 0xd2, 0x4c } };

constexpr int controlTypeProperty = 30003, nameProperty = 30005, helpTextProperty = 30013,
              fullDescriptionProperty = 30159;

using NodeFromHandle = HRESULT (WINAPI*) (HWND, Node*);
using NodeFromProvider = HRESULT (WINAPI*) (IRawElementProviderSimple*, Node*);
using GetPropertyValue = HRESULT (WINAPI*) (Node, int, VARIANT*);
using Navigate = HRESULT (WINAPI*) (Node, int, Condition*, CacheRequest*, SAFEARRAY**, BSTR*);
using NodeFromVariant = HRESULT (WINAPI*) (VARIANT*, Node*);
using NodeRelease = BOOL (WINAPI*) (Node);

// The cast through void* is how a FARPROC becomes its real type.
template <typename Function>
Function lookUp (HMODULE library, const char* name)
{
    // A missing library or function gives nullptr, which complete() later turns into false.
    return library == nullptr
               ? nullptr
               : reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (library, name)));
}

struct Functions
{
    // Members are initialised in the order declared, so the library must stay first: each lookup
    // below reads it. It is never freed, as the pointers lead into it.
    HMODULE library = LoadLibraryW (L"uiautomationcore.dll");
    NodeFromHandle nodeFromHandle = lookUp<NodeFromHandle> (library, "UiaNodeFromHandle");
    NodeFromProvider nodeFromProvider = lookUp<NodeFromProvider> (library, "UiaNodeFromProvider");
    GetPropertyValue getPropertyValue = lookUp<GetPropertyValue> (library, "UiaGetPropertyValue");
    Navigate navigate = lookUp<Navigate> (library, "UiaNavigate");
    NodeFromVariant nodeFromVariant = lookUp<NodeFromVariant> (library, "UiaHUiaNodeFromVariant");
    NodeRelease release = lookUp<NodeRelease> (library, "UiaNodeRelease");

    bool complete() const
    {
        return nodeFromHandle && nodeFromProvider && getPropertyValue && navigate && nodeFromVariant
               && release;
    }
};

const Functions& functions()
{
    // Looked up once, on the first call, and shared from then on.
    static const Functions found;
    return found;
}

std::string utf8 (const wchar_t* text, UINT length)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (length == 0)
        return {};
    // The first call only measures, the second writes. The size is in bytes and can exceed the
    // length: "é" is one wide character but two bytes.
    const int size = WideCharToMultiByte (CP_UTF8, 0, text, int (length), nullptr, 0, nullptr, nullptr);
    std::string out (size_t (size), '\0');
    WideCharToMultiByte (CP_UTF8, 0, text, int (length), out.data(), size, nullptr, nullptr);
    return out;
}

// A text property, empty when the node has none or its provider does not give it.
std::string textProperty (Node node, int property)
{
    VARIANT value;
    VariantInit (&value);
    std::string text;
    // The type is checked before the union is read, since a property a node lacks can come back as
    // another type. SysStringLen takes the stored length, so a NUL inside the text does not cut
    // it.
    if (SUCCEEDED (functions().getPropertyValue (node, property, &value)) && value.vt == VT_BSTR
        && value.bstrVal != nullptr)
        text = utf8 (value.bstrVal, SysStringLen (value.bstrVal));
    VariantClear (&value);
    return text;
}

int controlTypeOf (Node node)
{
    VARIANT value;
    VariantInit (&value);
    // Stays 0 when the type can't be read, which controlTypeName shows as "unknown".
    int type = 0;
    if (SUCCEEDED (functions().getPropertyValue (node, controlTypeProperty, &value)) && value.vt == VT_I4)
        type = value.lVal;
    VariantClear (&value);
    return type;
}

// The node in the given direction from this one, or nullptr.
Node step (Node from, Direction direction)
{
    Condition all { 0 };
    // Asks for the element alone, with no properties or patterns fetched along; textProperty and
    // controlTypeOf ask for those one at a time.
    CacheRequest request { &all, 1, nullptr, 0, nullptr, 0, 1 };
    SAFEARRAY* data = nullptr;
    BSTR structure = nullptr;
    Node found = nullptr;
    if (SUCCEEDED (functions().navigate (from, direction, &all, &request, &data, &structure))
        && data != nullptr)
    {
        // The answer is a two-dimensional array, so it takes two indices; the node reached is its
        // first element. With no node that way, found stays nullptr.
        LONG indices[2] = { 0, 0 };
        VARIANT element;
        VariantInit (&element);
        if (SUCCEEDED (SafeArrayGetElement (data, indices, &element)))
            functions().nodeFromVariant (&element, &found);
        // The array, the element copied out of it and the structure string all belong to this
        // function and are freed on every path; SysFreeString accepts nullptr.
        VariantClear (&element);
    }
    if (data != nullptr)
        SafeArrayDestroy (data);
    SysFreeString (structure);
    return found;
}

// Adds the node, then its children, depth first, so lines come out in reading order with parents
// before children. The node passed in is left for its owner to release.
void addTree (Node node, int depth, int maxNodes, std::vector<Line>& lines)
{
    // maxNodes bounds the whole list, not one level. Depth 64 is still read and 65 is not, which
    // bounds the recursion.
    if (int (lines.size()) >= maxNodes || depth > 64)
        return;
    lines.push_back (lineOf (node, depth));
    for (auto child = step (node, firstChild); child != nullptr;)
    {
        addTree (child, depth + 1, maxNodes, lines);
        // The sibling is found from the child, so this must come before the child is released.
        const auto next = step (child, nextSibling);
        release (child);
        child = next;
    }
}
} // namespace

bool available()
{
    return functions().complete();
}

// The caller owns the node and must pass it to release; nullptr means there is none.
Node nodeOfWindow (HWND window)
{
    Node node = nullptr;
    if (available() && FAILED (functions().nodeFromHandle (window, &node)))
        node = nullptr;
    return node;
}

Node nodeOfProvider (IUnknown* provider)
{
    IRawElementProviderSimple* simple = nullptr;
    if (! available() || provider == nullptr
        || FAILED (provider->QueryInterface (rawElementProviderSimple, reinterpret_cast<void**> (&simple))))
        return nullptr;
    Node node = nullptr;
    if (FAILED (functions().nodeFromProvider (simple, &node)))
        node = nullptr;
    // Gives back only the reference QueryInterface added; the caller's own on provider is
    // untouched.
    simple->Release();
    return node;
}

void release (Node node)
{
    // A node can only exist if the functions were found, so nullptr is the one case to guard.
    if (node != nullptr)
        functions().release (node);
}

Line lineOf (Node node, int depth)
{
    Line line { depth, controlTypeOf (node), textProperty (node, nameProperty),
        textProperty (node, fullDescriptionProperty) };
    // The help text stands in when a node has no full description.
    if (line.description.empty())
        line.description = textProperty (node, helpTextProperty);
    return line;
}

std::vector<Line> treeOf (Node root, int maxNodes)
{
    std::vector<Line> lines;
    addTree (root, 0, maxNodes, lines);
    return lines;
}

const char* controlTypeName (int controlType)
{
    // In the order of the control type ids, which run on from 50000, so entries must not be moved
    // or left out: 50007 gives index 7, "listItem".
    static const char* const names[] = { "button", "calendar", "checkBox", "comboBox", "editableText",
        "hyperlink", "image", "listItem", "list", "menu", "menuBar", "menuItem", "progressBar", "radioButton",
        "scrollBar", "slider", "spinner", "statusBar", "tab", "tabItem", "staticText", "toolBar", "tooltip",
        "tree", "treeItem", "custom", "group", "thumb", "dataGrid", "dataItem", "document", "splitButton",
        "window", "pane", "header", "headerItem", "table", "titleBar", "separator" };
    // An id below 50000, such as the 0 of a failed read, gives a negative index, hence the check
    // at both ends.
    const auto index = controlType - 50000;
    return index >= 0 && index < int (std::size (names)) ? names[index] : "unknown";
}

std::string textOf (const Line& line)
{
    // Two spaces a level: a line at depth 2 starts with four. Quotes inside a name are not
    // escaped.
    auto text = std::string (size_t (line.depth) * 2, ' ') + controlTypeName (line.controlType) + " \""
                + line.name + "\"";
    if (! line.description.empty())
        text += " description=\"" + line.description + "\"";
    return text;
}
} // namespace uia
