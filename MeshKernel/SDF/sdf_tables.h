// Marching-cubes tables (see sdf_render.h for the corner and edge numbering).
#pragma once

namespace sdf_tables {

// Edge mask of each cube index: bit e set when edge e's two corners differ.
extern const int edgeTable[256];
// Up to five triangles per cube index as triples of edge numbers, ended by -1.
extern const signed char triTable[256][16];
// Corner offsets (x, y, z) and the corner pair of each edge.
inline constexpr int cornerOffset[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                           {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
inline constexpr int edgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                           {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

}  // namespace sdf_tables
