/*
 * Turns a product's catalogue entry and install state into the text shown for it. Each line or
 * reading is gathered as a list of the parts that are known and joined at the end, so a missing
 * day or size leaves no stray separator. Days go through one helper, which gives an empty string
 * for a month it cannot read, and nothing is kept between calls.
 */
#include "model/ProductFacts.h"

#include "model/DownloadMeter.h"
#include "store/Version.h"

#include <algorithm>
#include <vector>

namespace mirapp
{
juce::String dayInWords (const juce::String& isoDay)
{
    if (isoDay.isEmpty())
        return {};
    static const char* const months[] = { "January", "February", "March", "April", "May", "June", "July",
        "August", "September", "October", "November", "December" };
    // For "2026-11-20" characters 5 and 6 are "11", so the name is months[10]. Text without digits
    // there reads as 0, and the range check turns it away before it can index the table.
    const auto month = isoDay.substring (5, 7).getIntValue();
    if (month < 1 || month > 12)
        return {};
    // Going through a number drops the leading zero: "05" is shown as 5.
    return juce::String (isoDay.substring (8, 10).getIntValue()) + " " + months[month - 1] + " "
           + isoDay.substring (0, 4);
}

juce::String factsLineOf (const ProductState& state)
{
    const auto& product = state.product;
    juce::StringArray facts;
    if (const auto day = dayInWords (product.released); day.isNotEmpty())
        facts.add ("Released " + day);
    // A catalogue size of 0 or less counts as unknown and gives way to the operation's.
    if (const auto size = product.downloadSize > 0 ? product.downloadSize : state.operation.size; size > 0)
        facts.add (DownloadMeter::size (size) + " download");
    if (! product.formats.isEmpty())
        facts.add (product.formats.joinIntoString (", "));
    return facts.joinIntoString (DownloadMeter::separator());
}

WhatsNew whatsNewOf (const ProductState& state)
{
    const auto& product = state.product;
    const auto installed = state.installedVersion;
    const bool behind = installed.isNotEmpty() && isNewerVersion (product.version, installed);

    juce::StringArray parts;
    if (const auto notes = product.notes.trim(); notes.isNotEmpty())
        parts.add (behind ? product.version + "\n" + notes : notes);
    // What every version between the installed one and the offered one brought, newest first.
    if (behind)
    {
        std::vector<EarlierVersion> between;
        // Both ends are left out: with 1.2 installed and 1.4 offered, a history of 1.4, 1.3, 1.2
        // and 1.1 gives only 1.3. The offered version's notes are already in parts.
        for (const auto& earlier : product.history)
            if (isNewerVersion (earlier.version, installed)
                && isNewerVersion (product.version, earlier.version) && earlier.notes.trim().isNotEmpty())
                between.push_back (earlier);
        // Stable, so versions that rank equal keep the catalogue's order.
        std::stable_sort (between.begin(), between.end(),
            [] (const auto& a, const auto& b) { return isNewerVersion (a.version, b.version); });
        for (const auto& earlier : between)
            parts.add (earlier.version + "\n" + earlier.notes.trim());
    }

    return { behind ? installed : juce::String(), parts.joinIntoString ("\n\n") };
}

juce::String detailsTextOf (const Product& product)
{
    juce::StringArray parts;
    if (const auto description = product.description.trim(); description.isNotEmpty())
        parts.add (description);
    if (const auto notes = product.notes.trim(); notes.isNotEmpty())
        parts.add ("What's new in " + product.version + "\n" + notes);

    if (! product.history.isEmpty())
        parts.add ("Earlier versions");
    // Taken in the catalogue's order, unsorted; a version without notes still gets its heading.
    for (const auto& earlier : product.history)
    {
        juce::String head = earlier.version;
        if (const auto day = dayInWords (earlier.released); day.isNotEmpty())
            head << DownloadMeter::separator() << "Released " << day;
        const auto notes = earlier.notes.trim();
        parts.add (notes.isEmpty() ? head : head + "\n" + notes);
    }
    return parts.joinIntoString ("\n\n");
}
} // namespace mirapp
