#pragma once

namespace mirapp
{
/** How the product cards sit in a grid of a given width. */
struct GridShape
{
    static constexpr int cardHeight = 200, cardGap = 18, narrowestCard = 380, widestCard = 560;

    int columns, cardWidth, left, height;
};

/** As few columns as keep cards at most widestCard wide, unless that makes them narrower than
    narrowestCard; one column never grows past widestCard and is centred. height holds every row. */
GridShape gridShape (int width, int cards);
} // namespace mirapp
