// Connected pieces of a triangle mesh: labelling faces by component, keeping or
// dropping components by size, clustering vertices by distance, and appending
// meshes into one. Component numbers come out largest first: component 0 has
// the most faces (vertices).
#pragma once

#include <vector>

#include "Mesh.h"

namespace meshkernel {

// Labels every face with its component, largest component first. With conn false
// faces join across an edge traversed in opposite directions; with conn true they
// join at any shared vertex. A mesh without vertices or faces leaves both lists
// exactly as passed.
void find_comps(Mesh* mesh, std::vector<int>& comps, std::vector<int>& compsizes, bool conn = false);

// Keeps only the faces of component `which`, then drops unused vertices.
void select_comp(Mesh* mesh, const std::vector<int>& comps, int which);

// Keeps, among the first total_largest components, those with at least min_size
// faces; removes the other faces, then unused vertices.
void select_big_comps(Mesh* mesh, const std::vector<int>& comps, const std::vector<int>& compsizes, int min_size,
                      int total_largest);

// Keeps, among the last total_smallest components, those from the first one with
// at most max_size faces onward; removes the other faces, then unused vertices.
void select_small_comps(Mesh* mesh, const std::vector<int>& comps, const std::vector<int>& compsizes, int max_size,
                        int total_smallest);

// Number of edge-connected components (0 without vertices or faces).
int countClusters(Mesh* mesh);

// With two or more components, removes every component of n faces or fewer.
// Unused vertices are dropped in every case. True when there were two or more.
bool keepClusterLargerThan(Mesh* mesh, int n);

// With two or more components, keeps those of at least (largest size - 1) faces.
bool keepLargerCluster(Mesh* mesh);

// With two or more components, removes every component as large as the largest.
bool keepSmallerClusters(Mesh* mesh);

// With more than n components, keeps those of at least (size of the n-th largest
// - 1) faces. n below 1 changes nothing (but unused vertices) and returns false.
bool keepLargerClusters(Mesh* mesh, int n);

// Labels every vertex with its single-linkage distance cluster (vertices closer
// than tol join), largest cluster first. The mesh is not changed.
void clusterVertices(Mesh* mesh, float tol, std::vector<int>& clusters, std::vector<int>& clustersizes);

// Appends every non-null source (positions, colours, confidences, faces, normals)
// to the destination; sources equal to the destination are skipped. With
// deleteSources the appended sources are deleted.
void catMeshes(Mesh* dest, const std::vector<Mesh*>& sources, bool deleteSources);
void catMeshes(Mesh* dest, Mesh* source, bool deleteSource);

}  // namespace meshkernel
