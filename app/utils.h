// Small helpers shared by the start-up code, the main window and the command
// pages: file and resource paths, random identifiers, layout switches for hidden
// widgets and evenly spaced points along a segment. No state of their own.
#pragma once

#include <QString>
#include <vector>

#include "Vec.h"

class QWidget;

// The path itself when it names an existing file (not a folder); otherwise empty.
QString existingFilePath(QString path);

// The application's resource folder is "Resources" beside the folder of the
// executable (<executable folder>/../Resources); on macOS that is the bundle's
// Contents/Resources. A missing folder on the way is skipped.
// Absolute path of <resource folder>/<folder>/<file>; the file need not exist.
QString getResourceFilePath(QString folder, QString file);
// Absolute path of <resource folder>/<folder>.
QString getResourceDirPath(QString folder);

// Six characters from A-Z, a-z and 0-9, drawn from the system's secure generator.
QString generateRandomId();

// A hidden widget keeps its place in the layout (set) or gives it back (clear).
void setRetainSizeWhenHidden(QWidget* widget);
void clearRetainSizeWhenHidden(QWidget* widget);

// Points from `from` toward `to` dividing the segment into m = trunc(|to - from| / spacing)
// equal parts: indices 0..m with `withEnd`, 0..m-1 without. A segment shorter than
// the spacing gives nothing without the end, and `from` then `to` with it (only
// `from` when both coincide). A spacing that is not a positive finite number
// counts as the whole segment.
std::vector<meshkernel::point> pointsOnSegment(bool withEnd, meshkernel::point from, meshkernel::point to,
                                               float spacing);

// ---- curve helpers join here ----
