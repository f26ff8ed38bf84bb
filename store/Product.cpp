#include "store/Product.h"

#include "store/Picture.h"

namespace mirapp
{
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
    return product;
}

juce::String releasedDate (const juce::var& entry)
{
    const auto& value = entry["released"];
    if (! value.isString())
        return {};

    const auto text = value.toString();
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
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int daysIn[] = { 31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12 || day < 1 || day > daysIn[month - 1])
        return {};
    return text.substring (0, 10);
}
} // namespace mirapp
