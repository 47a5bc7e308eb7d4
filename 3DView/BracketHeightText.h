// The standard bracket heights as the height charts show them: millimetres with
// a decimal comma and no trailing zero ("5,5", "2"), the same in every language.
#pragma once

#include <QString>

#include "BracketHeights.h"

namespace bracketheights {

inline QString text(float millimetres)
{
    return QString::number(double(millimetres), 'g', 4).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The chart cell of an arch: row 0 to 4 (A to E), cell i in column i + 1, which
// stands for tooth 7 - i.
inline QString cellText(bool upper, int row, int cell) { return text(height(upper, row, 7 - cell)); }

}  // namespace bracketheights
