#include "ui/StatusStrip.h"

#include "installer/PluginBundles.h"
#include "model/DownloadMeter.h"
#include "model/GridShape.h"
#include "platform/Platform.h"
#include "ui/Palette.h"

namespace mirapp
{
namespace
{
constexpr int margin = GridShape::sideMargin;

/** "Updating 1 of 3 · Aurora Reverb · 44 %": which step of the queue, on what, how far. */
juce::String barLabelOf (const SharedProgress& shared)
{
    const auto separator = DownloadMeter::separator();
    juce::String label = shared.verb;
    if (shared.steps > 1)
        label << " " << shared.step << " of " << shared.steps;
    if (label.isNotEmpty())
        label << separator;
    label << shared.subject;
    if (shared.fraction >= 0.0)
        label << separator << juce::roundToInt (juce::jlimit (0.0, 1.0, shared.fraction) * 100.0) << " %";
    return label;
}
} // namespace

StatusStrip::StatusStrip (StoreModel& storeModel)
    : model (storeModel)
{
    progressBar.setPercentageDisplay (false);                   // its label says what it shows
    setFocusContainerType (FocusContainerType::focusContainer); // the bar is the line's, for a screen reader
    addChildComponent (progressBar);
    model.addListener (this);
}

StatusStrip::~StatusStrip()
{
    stopTimer();
    model.removeListener (this);
}

void StatusStrip::resized()
{
    // Wide enough for its label ("Updating 1 of 3 · Aurora Reverb · 44 %").
    const int innerWidth = juce::jmax (0, getWidth() - 2 * margin);
    const int barWidth = juce::jmin (330, innerWidth / 2);
    progressBar.setBounds (margin + innerWidth - barWidth, 6, barWidth, juce::jmax (0, getHeight() - 12));
}

juce::String StatusStrip::statusLine() const
{
    if (const auto text = model.statusText(); text.isNotEmpty())
        return text;

    return "Mirelund Audio app " + StoreModel::runningVersion()
           + "  -  plug-ins in your DAW: " + bundleFormatsOn (platform::downloadKey()).joinIntoString (", ");
}

juce::Rectangle<int> StatusStrip::statusTextArea() const
{
    int width = juce::jmax (0, getWidth() - 2 * margin);
    if (progressBar.isVisible())
        width -= juce::jmin (progressBar.getWidth() + 16, width);
    return { margin, 0, width, getHeight() };
}

void StatusStrip::paint (juce::Graphics& g)
{
    g.fillAll (col::panel);
    g.setColour (col::outline);
    g.fillRect (0, 0, getWidth(), 1);

    g.setColour (model.statusIsError() ? col::red : col::textDim);
    g.setFont (uiFont (13.5f, false));
    g.drawFittedText (statusLine(), statusTextArea(), juce::Justification::centredLeft, 2, 1.0f);
}

std::unique_ptr<juce::AccessibilityHandler> StatusStrip::createAccessibilityHandler()
{
    // The status line as a screen reader reads it when asked: the words as they stand now.
    struct Line : juce::AccessibilityHandler
    {
        explicit Line (StatusStrip& s)
            : AccessibilityHandler (s, juce::AccessibilityRole::staticText)
            , strip (s)
        {
        }
        juce::String getTitle() const override { return strip.statusLine(); }
        StatusStrip& strip;
    };
    return std::make_unique<Line> (*this);
}

void StatusStrip::statusChanged()
{
    repaint();
    if (auto* reader = getAccessibilityHandler())
        reader->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
}

void StatusStrip::progressChanged()
{
    const auto& shared = model.sharedProgress();
    progress = shared.whole;
    progressBarText = barLabelOf (shared);
    progressBar.setTextToDisplay (progressBarText);
    progressBar.setTitle (progressBarText);
    progressBar.setVisible (shared.shown);
    if (! shared.shown)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (1000);
    // The bar draws itself; only the status text beside it changes its width or words.
    repaint();
}
} // namespace mirapp
