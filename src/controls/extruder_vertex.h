// A vertex as the extruder builds it: position and normal in vertex space
// (path x, path y negated, z along the extrusion) and texture coordinates.
#pragma once

namespace extrusion {

struct ExtruderVertex {
    double x, y, z;
    double nx, ny, nz;  // unit length, or zero where an edge had no length
    double u, v;
};

} // namespace extrusion
