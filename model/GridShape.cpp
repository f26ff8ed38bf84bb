/*
 * Picks the number of columns first, then derives card width, left offset and total height from
 * it, in whole numbers throughout.
 */
#include "model/GridShape.h"

#include <algorithm>

namespace mirapp
{
GridShape gridShape (int width, int cards)
{
    constexpr auto gap = GridShape::cardGap, widest = GridShape::widestCard;
    const int room = std::max (0, width - gap);
    int columns = std::max (1, (room + widest + gap - 1) / (widest + gap));
    // Width 1200 leaves room 1182 and gives three columns, but their cards would be 376 wide,
    // under 380, so it becomes two columns of 560 with left at 13.
    if (columns > 1 && room / columns - gap < GridShape::narrowestCard)
        --columns;

    if (columns == 1)
    {
        const int margin = std::min (GridShape::sideMargin, width / 2);
        const int rows = cards;
        return { 1, width - 2 * margin, margin - gap, gap + (GridShape::cardHeight + gap) * rows };
    }

    const int cardWidth = std::max (0, std::min (widest, room / columns - gap));
    const int used = columns * (cardWidth + gap) + gap;
    const int rows = (cards + columns - 1) / columns;
    return { columns, cardWidth, std::max (0, (width - used) / 2),
        gap + (GridShape::cardHeight + gap) * rows };
}
} // namespace mirapp
