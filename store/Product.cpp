/*
 * Builds a Product from one catalogue entry. productFrom reads the fields one by one, and a value
 * of the wrong kind or outside its limits comes out empty, 0 or left out without rejecting the
 * product, so a caller must check for itself the fields it depends on, the id among them. Download
 * size and install method are both picked by platform::downloadKey, which keeps them to the same
 * system.
 */
#include "store/Product.h"

#include "platform/Platform.h"
#include "store/Picture.h"
#include "transfer/Downloader.h"

namespace mirapp
{
namespace
{
juce::int64 downloadSizeOf (const juce::var& entry)
{
    // A size no download may have is no size at all.
    const auto& value = entry["size"][juce::Identifier (platform::downloadKey())];
    // Only whole numbers count; a string or a fraction would otherwise be converted by the cast
    // below.
    if (! value.isInt() && ! value.isInt64())
        return 0;
    const auto bytes = (juce::int64) value;
    return bytes > 0 && bytes <= maxDownloadBytes ? bytes : 0;
}

juce::StringArray formatsOf (const juce::var& entry)
{
    juce::StringArray formats;
    // Blank and repeated formats take up none of the places. The comparison is case-sensitive, so
    // "VST3" and "vst3" are two formats.
    if (const auto* list = entry["formats"].getArray())
        for (const auto& item : *list)
            if (const auto format = shownText (item, detailLimit::formatCharacters).trim();
                format.isNotEmpty())
                if (formats.size() < detailLimit::formats)
                    formats.addIfNotAlreadyThere (format);
    return formats;
}

juce::Array<ProductLink> linksOf (const juce::var& entry)
{
    juce::Array<ProductLink> links;
    const auto& given = entry["links"];
    const std::pair<const char*, const char*> kinds[] = { { "homepage", "Homepage" }, { "manual", "Manual" },
        { "support", "Support" } };
    // Walking the table instead of the entry fixes the order of the links and ignores members of
    // other names.
    for (const auto& [member, label] : kinds)
        if (const auto address = webAddress (given[member], false); address.isNotEmpty())
            links.add ({ label, address });
    return links;
}

juce::Array<EarlierVersion> historyOf (const juce::var& entry)
{
    // All earlier notes together are held to what one version's notes may be.
    juce::Array<EarlierVersion> history;
    // What one version's notes use is taken off what the next may have: were the limit 1000, notes
    // of 700 would leave 300. Running out does not end the loop, so later versions still keep
    // their number and date.
    auto notesLeft = textLimit::notes;
    if (const auto* list = entry["history"].getArray())
        for (const auto& item : *list)
        {
            // Counts the versions kept, not the items read, so items without a version do not use
            // up the limit.
            if (history.size() == detailLimit::history)
                break;
            const auto version = shownText (item[key::version], textLimit::version).trim();
            if (version.isEmpty())
                continue;
            const auto notes = shownText (item[key::notes], notesLeft, true);
            notesLeft -= notes.length();
            history.add ({ version, releasedDate (item), notes });
        }
    return history;
}
} // namespace

Product productFrom (const juce::var& entry)
{
    Product product;
    // A number serves as an id as its digits; any other kind of value is no id at all.
    if (const auto& id = entry[key::id]; id.isString() || id.isInt() || id.isInt64())
        product.id = id.toString();
    product.name = shownText (entry[key::name], textLimit::name);
    product.version = shownText (entry[key::version], textLimit::version);
    product.description = shownText (entry[key::description], textLimit::description, true);
    product.notes = shownText (entry[key::notes], textLimit::notes, true);
    product.released = releasedDate (entry);
    product.pictureUrl = pictureAddress (entry);
    product.download = { downloadAddress (entry), expectedChecksum (entry) };
    // Has to come before userInstall, whose default depends on the method's type.
    product.method = installMethodOf (entry, platform::downloadKey());
    // Bundles the app places itself have standard folders for the user alone, unless the vendor
    // says they are for everyone only.
    const auto& userInstall = entry["userInstall"];
    // A boolean in the entry wins either way, so false holds even for bundles; any other kind of
    // value, such as the string "true", counts as not given.
    product.userInstall =
        userInstall.isBool() ? (bool) userInstall : product.method.type == InstallerType::bundles;
    product.downloadSize = downloadSizeOf (entry);
    product.formats = formatsOf (entry);
    product.links = linksOf (entry);
    product.history = historyOf (entry);
    return product;
}

juce::String releasedDate (const juce::var& entry)
{
    const auto& value = entry["released"];
    if (! value.isString())
        return {};

    const auto text = value.toString();
    // "2024-05-01T12:00" passes and "2024-05-011" does not. What follows the separator is not
    // checked, as it is cut off at the end.
    if (text.length() < 10 || (text.length() > 10 && text[10] != 'T' && text[10] != ' '))
        return {};

    for (int i = 0; i < 10; ++i)
    {
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != '-' : ! juce::CharacterFunctions::isDigit (text[i]))
            return {};
    }

    // Only a day the calendar has: "2026-02-30" would otherwise sort as a real date.
    const auto year = text.substring (0, 4).getIntValue(), month = text.substring (5, 7).getIntValue(),
               day = text.substring (8, 10).getIntValue();
    // By this rule 2024 and 2000 are leap years and 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int daysIn[] = { 31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month is tested first because daysIn[month - 1] would read outside the table for month 0
    // or 13.
    if (month < 1 || month > 12 || day < 1 || day > daysIn[month - 1])
        return {};
    // Without the time, releases of the same day compare equal, and the dates sort correctly as
    // plain text.
    return text.substring (0, 10);
}
} // namespace mirapp
