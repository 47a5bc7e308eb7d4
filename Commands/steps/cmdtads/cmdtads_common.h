// What the TAD step's source files share: the names of the objects of a slot
// and the colours of the shells it shows.
#pragma once

#include <QColor>
#include <QLatin1String>
#include <QString>

namespace tadstep {

// "<base><slot>", e.g. "screw_2".
inline QString slotName(const char* base, int slot) { return QStringLiteral("%1%2").arg(QLatin1String(base)).arg(slot); }

// True when slot s lies in lo..hi.
inline bool in(int s, int lo, int hi) { return s >= lo && s <= hi; }

inline const QColor kScrewColour(0, 79, 159);
inline const QColor kRingColour(255, 191, 0);

}  // namespace tadstep
