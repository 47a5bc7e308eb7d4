// The catalogue parts: expander screws (body, connector, handler points and
// collision sub-boxes per variant, all in one expander frame: millimetres,
// origin near the middle of the body, X along its long axis), the S6604 molar
// tube with its cut volume, the lettering glyphs, the default Delaire hook
// path and the order plate.
//
// Bodies, connectors, supports, tubes, glyphs and the plate are closed solids
// built from the compiled-in tables (PartTables.h). Handler points are meshes
// without faces: vertex i is where arm i attaches and normal i the direction
// in which it leaves (the order is part of the interface). A collision
// sub-box is (centre, half sizes), the half sizes measured along the placed
// body's reference axes.
//
// The flag of the turnable families (K5726, K5718, K5743, K5739) turns every
// piece by the quarter turn about Y (the screw serving as a distalizer). The
// flag of the K5537 parts keeps the tables as stored (true, left side) or
// reflects them across x = 0 (false, right side).
//
// The object has no state; make it on the stack around the calls. Every mesh
// returned is new and owned by the caller. Any thread may call.
#pragma once

#include <utility>
#include <vector>

#include "Mesh.h"
#include "Vec.h"

class QuarnelConstructor {
public:
    using SubBox = std::pair<meshkernel::point, meshkernel::point>;  // centre, half sizes
    using SubBoxes = std::vector<SubBox>;

    QuarnelConstructor() {}
    ~QuarnelConstructor() {}

    // ------------------------------------------------------------ K3282
    meshkernel::Mesh* K3282_08D();
    meshkernel::Mesh* K3282_10D();
    meshkernel::Mesh* K3282_12D();
    SubBoxes getCollisionSubBoxesK3282_08D(float margin);
    SubBoxes getCollisionSubBoxesK3282_10D(float margin);
    SubBoxes getCollisionSubBoxesK3282_12D(float margin);
    // The two halves of the connector joined: the negative-x half's vertices
    // first, then the positive-x half's (normals as each half computed them).
    meshkernel::Mesh* K3282_supp();
    meshkernel::Mesh* K3282_supp_YNeg();
    meshkernel::Mesh* K3282_supp_YPos();
    meshkernel::Mesh* K3282_handlers();

    meshkernel::Mesh* K3282_08D_5p();
    meshkernel::Mesh* K3282_10D_5p();
    meshkernel::Mesh* K3282_12D_5p();
    SubBoxes getCollisionSubBoxesK3282_08D_5p(float margin);
    SubBoxes getCollisionSubBoxesK3282_10D_5p(float margin);
    SubBoxes getCollisionSubBoxesK3282_12D_5p(float margin);
    meshkernel::Mesh* K3282_supp_5p();
    meshkernel::Mesh* K3282_handlers_5p();

    // ------------------------------------------------------------ K3296
    meshkernel::Mesh* K3296_08D();
    meshkernel::Mesh* K3296_10D();
    meshkernel::Mesh* K3296_12D();
    SubBoxes getCollisionSubBoxesK3296_08D(float margin);
    SubBoxes getCollisionSubBoxesK3296_10D(float margin);
    SubBoxes getCollisionSubBoxesK3296_12D(float margin);
    meshkernel::Mesh* K3296_supp();
    meshkernel::Mesh* K3296_handlers();

    // ------------------------------------------------------------ K3158
    meshkernel::Mesh* K3158_08D();
    meshkernel::Mesh* K3158_09D();
    meshkernel::Mesh* K3158_11D();
    meshkernel::Mesh* K3158_13D();
    SubBoxes getCollisionSubBoxesK3158_08D(float margin);
    SubBoxes getCollisionSubBoxesK3158_09D(float margin);
    SubBoxes getCollisionSubBoxesK3158_11D(float margin);
    SubBoxes getCollisionSubBoxesK3158_13D(float margin);
    meshkernel::Mesh* K3158_supp();
    meshkernel::Mesh* K3158_handlers();

    meshkernel::Mesh* K3158D08();
    meshkernel::Mesh* K3158D09();
    meshkernel::Mesh* K3158D11();
    meshkernel::Mesh* K3158D13();
    SubBoxes getCollisionSubBoxesK3158D08(float margin);
    SubBoxes getCollisionSubBoxesK3158D09(float margin);
    SubBoxes getCollisionSubBoxesK3158D11(float margin);
    SubBoxes getCollisionSubBoxesK3158D13(float margin);
    meshkernel::Mesh* K3158D_supp();
    meshkernel::Mesh* K3158D_handlers();

    // ------------------------------------------------------------ turnable families
    meshkernel::Mesh* K5726_06D(bool turned);
    meshkernel::Mesh* K5726_09D(bool turned);
    SubBoxes getCollisionSubBoxesK5726_06D(float margin, bool turned);
    SubBoxes getCollisionSubBoxesK5726_09D(float margin, bool turned);
    meshkernel::Mesh* K5726_06D_supp(bool turned);
    meshkernel::Mesh* K5726_09D_supp(bool turned);
    meshkernel::Mesh* K5726_06D_handlers(bool turned);
    meshkernel::Mesh* K5726_09D_handlers(bool turned);

    meshkernel::Mesh* K5718_06D(bool turned);
    meshkernel::Mesh* K5718_09D(bool turned);
    SubBoxes getCollisionSubBoxesK5718_06D(float margin, bool turned);
    SubBoxes getCollisionSubBoxesK5718_09D(float margin, bool turned);
    meshkernel::Mesh* K5718_06D_supp(bool turned);
    meshkernel::Mesh* K5718_09D_supp(bool turned);
    meshkernel::Mesh* K5718_06D_handlers(bool turned);
    meshkernel::Mesh* K5718_09D_handlers(bool turned);

    meshkernel::Mesh* K5743_06D(bool turned);
    meshkernel::Mesh* K5743_09D(bool turned);
    SubBoxes getCollisionSubBoxesK5743_06D(float margin, bool turned);
    SubBoxes getCollisionSubBoxesK5743_09D(float margin, bool turned);
    meshkernel::Mesh* K5743_06D_supp(bool turned);
    meshkernel::Mesh* K5743_09D_supp(bool turned);
    meshkernel::Mesh* K5743_06D_handlers(bool turned);
    meshkernel::Mesh* K5743_09D_handlers(bool turned);

    meshkernel::Mesh* K5739_06D(bool turned);
    meshkernel::Mesh* K5739_09D(bool turned);
    SubBoxes getCollisionSubBoxesK5739_06D(float margin, bool turned);
    SubBoxes getCollisionSubBoxesK5739_09D(float margin, bool turned);
    meshkernel::Mesh* K5739_06D_supp(bool turned);
    meshkernel::Mesh* K5739_09D_supp(bool turned);
    meshkernel::Mesh* K5739_06D_handlers(bool turned);
    meshkernel::Mesh* K5739_09D_handlers(bool turned);

    // ------------------------------------------------------------ K3349 (margin not used)
    meshkernel::Mesh* K3349_10D();
    meshkernel::Mesh* K3349_14D();
    meshkernel::Mesh* K3349_18D();
    SubBoxes getCollisionSubBoxesK3349_10D(float margin);
    SubBoxes getCollisionSubBoxesK3349_14D(float margin);
    SubBoxes getCollisionSubBoxesK3349_18D(float margin);
    meshkernel::Mesh* K3349_10D_supp();
    meshkernel::Mesh* K3349_14D_supp();
    meshkernel::Mesh* K3349_18D_supp();
    meshkernel::Mesh* K3349_10D_handlers();
    meshkernel::Mesh* K3349_14D_handlers();
    meshkernel::Mesh* K3349_18D_handlers();

    meshkernel::Mesh* K3349_10D_4p();
    meshkernel::Mesh* K3349_14D_4p();
    meshkernel::Mesh* K3349_18D_4p();
    SubBoxes getCollisionSubBoxesK3349_10D_4p(float margin);
    SubBoxes getCollisionSubBoxesK3349_14D_4p(float margin);
    SubBoxes getCollisionSubBoxesK3349_18D_4p(float margin);
    meshkernel::Mesh* K3349_10D_supp_4p();
    meshkernel::Mesh* K3349_14D_supp_4p();
    meshkernel::Mesh* K3349_18D_supp_4p();
    meshkernel::Mesh* K3349_10D_handlers_4p();
    meshkernel::Mesh* K3349_14D_handlers_4p();
    meshkernel::Mesh* K3349_18D_handlers_4p();

    // ------------------------------------------------------------ two-point families
    meshkernel::Mesh* K3164_08D();
    meshkernel::Mesh* K3164_11D();
    SubBoxes getCollisionSubBoxesK3164_08D(float margin);
    SubBoxes getCollisionSubBoxesK3164_11D(float margin);
    meshkernel::Mesh* K3164_supp();
    meshkernel::Mesh* K3164_handlers();

    meshkernel::Mesh* K3177_08D();
    meshkernel::Mesh* K3177_11D();
    SubBoxes getCollisionSubBoxesK3177_08D(float margin);
    SubBoxes getCollisionSubBoxesK3177_11D(float margin);
    meshkernel::Mesh* K3177_supp();
    meshkernel::Mesh* K3177_handlers();

    meshkernel::Mesh* K4465_08D();
    meshkernel::Mesh* K4465_11D();
    meshkernel::Mesh* K4465_13D();
    SubBoxes getCollisionSubBoxesK4465_08D(float margin);
    SubBoxes getCollisionSubBoxesK4465_11D(float margin);
    SubBoxes getCollisionSubBoxesK4465_13D(float margin);
    meshkernel::Mesh* K4465_supp();
    meshkernel::Mesh* K4465_handlers();

    // ------------------------------------------------------------ K5541 (margin not used)
    meshkernel::Mesh* K5541_6D();
    meshkernel::Mesh* K5541_9D();
    SubBoxes getCollisionSubBoxesK5541_06D(float margin);
    SubBoxes getCollisionSubBoxesK5541_09D(float margin);
    meshkernel::Mesh* K5541_6D_supp();
    meshkernel::Mesh* K5541_9D_supp();
    meshkernel::Mesh* K5541_6D_handlers();
    meshkernel::Mesh* K5541_9D_handlers();

    // ------------------------------------------------------------ K5537 (margin not used)
    meshkernel::Mesh* K5537_6D(bool leftSide);
    SubBoxes getCollisionSubBoxesK5537_6D(float margin);
    meshkernel::Mesh* K5537_6D_supp(bool leftSide);
    meshkernel::Mesh* K5537_6D_supports(bool leftSide);
    meshkernel::Mesh* K5537_6D_handlers();

    // ------------------------------------------------------------ tubes
    // The S6604 tube and its cut volume, turned by the quarter turn about Z
    // (geometry only). The _13 variants are the same tables reflected in y
    // before the turn, so they come out as the _12 meshes reflected across
    // x = 0.
    meshkernel::Mesh* S6604_12();
    meshkernel::Mesh* S6604_13();
    meshkernel::Mesh* S6604_12_cut();
    meshkernel::Mesh* S6604_13_cut();

    // ------------------------------------------------------------ lettering, hook, plate
    // Closed glyph of one UTF-16 code unit: outline in the XZ plane (+X right,
    // +Z up), extruded through y from -0.75 to 0, centred about x = 0. Codes
    // 33 to 125, 8482 (trade mark sign) and 9888 (warning sign); 123 and 125
    // give the glyphs of 91 and 93. Null for every other code (the space,
    // 126, control codes).
    meshkernel::Mesh* charModel(int code);
    // The default Delaire hook path: 12 points in the plane y = 0, no faces,
    // no normals.
    meshkernel::Mesh* DelaireHook();
    // The order plate onto which the ordering export merges the model tag.
    meshkernel::Mesh* pyrelleModel();
};
