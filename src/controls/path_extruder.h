// Turns an outline into a closed triangle mesh: a front cap at z = 0
// triangulated by the GLU tessellator (odd winding, so counters and overlaps
// become holes), a back cap at z = depth with the opposite winding, and side
// walls along every contour.
//
// vertices: front cap (one per outline point, in outline order), then the
// vertices the tessellator combined, then the back twins of all of these,
// then the wall vertices. indices: front triangles, back triangles, walls.
#pragma once

#include "controls/extruder_vertex.h"
#include "controls/path_outline.h"

#include <cstdint>
#include <vector>

namespace extrusion {

class PathExtruder {
public:
    std::vector<ExtruderVertex> vertices;
    std::vector<std::uint64_t> indices;

    // An outline without points gives no vertices and no indices. Throws
    // std::runtime_error when the tessellator cannot be created.
    PathExtruder(const PathOutline& outline, float depth);
    virtual ~PathExtruder();

    PathExtruder(const PathExtruder&) = delete;
    PathExtruder& operator=(const PathExtruder&) = delete;
};

// A point is a sharp corner, with a wall pair for each of its two edges, when
// its corner cosine lies in [sharp_corner_cosine, 1]: edges meeting at about
// 135 degrees or less.
constexpr double sharp_corner_cosine = -0.7071068;

} // namespace extrusion
