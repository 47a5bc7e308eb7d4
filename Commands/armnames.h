// The conventions that tie the arms step, the builders and the project file
// together: the names of arm curves and definitions (an additional arm's radius
// and distance live in its definition's name), the main arms each scheme
// requires, the arms exempt from the collision-colour check, the directions
// stored at an expander's handle points and the up vectors kept beside the
// control points of a TAD arm definition.
#pragma once

#include <QString>
#include <QStringList>

#include "Vec.h"

namespace meshkernel {
class Mesh;
}

namespace armnames {

QString armCurveName(int arm);                 // "arm_<k>"
QString armDefinitionPrefix(int arm);          // "arm_def<k>_"
QString armDefinitionName(int arm, int scheme);  // "arm_def<k>_<scheme>"
QString additionalArmCurveName(int n);         // "armAdd_<n>"
QString additionalArmDefinitionPrefix(int n);  // "armAdd_def_<n>_"
// "armAdd_def_<n>_<radius>_<distance>", the numbers as QString::arg writes a
// double (six significant digits: 0.5, 0.25, 0).
QString additionalArmDefinitionName(int n, double radius, double distance);
// The number of a name whose number starts after `skip` characters ("armAdd_12"
// with 7 gives 12); 0 when no number follows.
int numberAfter(const QString& name, int skip);

// The row of the arms page that shows main arm `arm`: on the lower arch the two
// anterior arms change places, and a scheme with one expander shows its side
// arms 4 and 5 in the optional rows 6 and 7.
int armRow(int arm, bool lowerArch, bool oneExpander);
// The caption of a row of the arms page ("Anterior right", ...), untranslated
// (context "MainWindow"); empty for a row that does not exist.
const char* armRowCaption(int row);

// The curves of the main arms that the scheme requires, in order.
QStringList requiredArms(int scheme);

// Expander e's handle points of a scheme get their leaving directions (the
// mesh's normals, two or four entries). With swapFirstTwo the first two points
// change places first (the lower-arch expander of scheme 28, once per design).
void setHandleDirections(meshkernel::Mesh* handles, int scheme, int expander, bool swapFirstTwo);
// Whether the scheme's handle points are swapped before the directions.
bool swapsHandlePoints(int scheme);

// Keeps a TAD arm definition's up vectors in step with an inserted (insert true,
// a new point before index) or removed control point, then recomputes its
// normals. Nothing without a mesh; the vectors only when the colour list has
// entries.
void fixDefArm(meshkernel::Mesh* definition, bool insert, int index);

}  // namespace armnames
