#pragma once
// Where a window can go without covering others: the free place nearest to a
// window it belongs with.
#include <optional>
#include <vector>

#include <QRect>

/// The top-left corner of a rectangle of the given size that lies wholly
/// inside area and overlaps none of avoid, as near to near as can be (the gap
/// between the two first, then the distance of their centres); none when no
/// such place exists. All rectangles in the same coordinates, frames included.
std::optional<QPoint> ClearSpot(const QSize& size, const QRect& near, const std::vector<QRect>& avoid,
                                const QRect& area);
