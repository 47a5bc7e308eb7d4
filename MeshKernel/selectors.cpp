// Selection and neighbourhood operations on a mesh.
#include "selectors.h"

#include <algorithm>

namespace meshkernel {

std::vector<int> collectConnectedFaces(Mesh* mesh, int index, const std::vector<int>& faceList)
{
    std::vector<int> out;
    if (!mesh || index < 0 || size_t(index) >= faceList.size()) return out;
    const size_t nf = mesh->faces.size();
    std::vector<unsigned int>& flags = mesh->flags;
    const std::vector<Mesh::Face>& across = mesh->across_edge;
    auto inList = [&](int f) { return std::find(faceList.begin(), faceList.end(), f) != faceList.end(); };
    // A face is usable when it names an entry of the mark table.
    auto marked0 = [&](int f) { return f >= 0 && size_t(f) < flags.size() && flags[size_t(f)] == 0; };

    // The walk runs once per vertex in the cleaner: keep the stack's storage.
    thread_local std::vector<int> stack;
    stack.clear();
    stack.push_back(faceList[size_t(index)]);
    out.reserve(faceList.size());
    while (!stack.empty()) {
        const int f = stack.back();
        stack.pop_back();
        if (!marked0(f) || !inList(f)) continue;
        flags[size_t(f)] = 1;
        out.push_back(f);
        if (size_t(f) >= across.size() || size_t(f) >= nf) continue;
        for (int j = 0; j < 3; ++j) {
            const int c = across[size_t(f)][j];
            if (c >= 0 && marked0(c) && inList(c)) stack.push_back(c);
        }
    }
    return out;
}

}  // namespace meshkernel
