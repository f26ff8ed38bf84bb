#pragma once

namespace mirapp
{
/** How the product cards sit in a grid of a given width. */
struct GridShape
{
    static constexpr int cardHeight = 200, cardGap = 18, narrowestCard = 380, widestCard = 560;
    // The view's side margin, where the header's rows begin and end.
    static constexpr int sideMargin = 24;

    int columns, cardWidth, left, height;
};

/** As few columns as keep cards at most widestCard wide, unless that makes them narrower than
    narrowestCard, centred. A single column (a narrow window) lines up with the header's rows: from
    one side margin to the other. height holds every row. */
GridShape gridShape (int width, int cards);
} // namespace mirapp
