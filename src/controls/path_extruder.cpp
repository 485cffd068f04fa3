#include "controls/path_extruder.h"

#include "utility/platform.h"
#include "utility/scope_guard.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <stdexcept>

namespace extrusion {
namespace {

// Where GLU sees the outline: centred on the origin, scaled by a power of
// two into [-1, 1] and rounded to a grid of 2^24 steps either way.
// - GLU multiplies coordinate differences and clamps beyond 1e150, so far
//   from 1 its products overflow or vanish (a tiny outline got no cap and
//   took seconds).
// - It places combined vertices with single-precision weights, so far from
//   the origin they land off the outline.
// - Its orientation tests on points that are nearly but not exactly
//   collinear can contradict each other, and Wine's GLU then fails an
//   assertion and aborts. On the grid its tests on the submitted points
//   are exact.
// Glyph outlines (whole or half units, under 2^23 across) reach GLU without
// rounding: centring, scaling and the grid are exact for them.
struct glu_frame {
    static constexpr int grid_bits = 24;
    double min_x, max_x, min_y, max_y;
    double centre_x;
    double centre_y;
    int exponent;

    glu_frame(double low_x, double high_x, double low_y, double high_y)
        : min_x(low_x), max_x(high_x), min_y(low_y), max_y(high_y), centre_x(min_x * 0.5 + max_x * 0.5),
          centre_y(min_y * 0.5 + max_y * 0.5), exponent(0)
    {
        const double reach = std::fmax(std::fmax(max_x - centre_x, centre_x - min_x),
                                       std::fmax(max_y - centre_y, centre_y - min_y));
        if (reach > 0.0) std::frexp(reach, &exponent);
    }
    double to_glu(double offset) const
    {
        return std::ldexp(std::round(std::ldexp(offset, grid_bits - exponent)), -grid_bits);
    }
    double to_x(double x) const { return to_glu(x - centre_x); }
    double to_y(double y) const { return to_glu(y - centre_y); }
    // Back from the grid, which can reach half a step past the outline (and
    // past the largest double): a combined vertex lies within the outline's bounds.
    double from_x(double x) const { return std::clamp(centre_x + std::ldexp(x, exponent), min_x, max_x); }
    double from_y(double y) const { return std::clamp(centre_y + std::ldexp(y, exponent), min_y, max_y); }
};

// What the tessellator's callbacks work on. Vertex data handed to GLU are
// indices into `vertices`, never pointers: combining appends to the list
// while GLU still holds earlier data.
struct tessellation {
    PathExtruder& extruder;
    glu_frame frame;
    // An exception must not unwind through GLU's frames; it is kept here
    // and thrown again once the tessellator has finished.
    std::exception_ptr failure;
};

void* index_datum(std::size_t index) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)); }

std::size_t datum_index(void* datum) { return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(datum)); }

void CALLBACK on_begin(GLenum, void*) {}

// Registered only so that GLU delivers independent triangles, never fans or strips.
void CALLBACK on_edge_flag(GLboolean, void*) {}

void CALLBACK on_vertex(void* vertex_data, void* polygon_data)
{
    auto& state = *static_cast<tessellation*>(polygon_data);
    if (state.failure) return;
    try {
        state.extruder.indices.push_back(datum_index(vertex_data));
    } catch (...) {
        state.failure = std::current_exception();
    }
}

void CALLBACK on_end(void*) {}

// A new vertex where edges cross or points merge; u, v are weighted from its
// neighbours. A neighbour GLU leaves out has weight 0 and a null datum
// (index 0), so summing all four is safe.
void CALLBACK on_combine(GLdouble coords[3], void* vertex_data[4], GLfloat weight[4], void** out_data,
                         void* polygon_data)
{
    auto& state = *static_cast<tessellation*>(polygon_data);
    *out_data = nullptr;
    if (state.failure) return;
    try {
        auto& vertices = state.extruder.vertices;
        ExtruderVertex v{state.frame.from_x(coords[0]), state.frame.from_y(coords[1]), 0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
        for (int k = 0; k < 4; ++k) {
            const ExtruderVertex& neighbour = vertices.at(datum_index(vertex_data[k]));
            v.u += weight[k] * neighbour.u;
            v.v += weight[k] * neighbour.v;
        }
        vertices.push_back(v);
        *out_data = index_datum(vertices.size() - 1);
    } catch (...) {
        state.failure = std::current_exception();
    }
}

// Tessellation errors are ignored: whatever triangles arrived are kept.
void CALLBACK on_error(GLenum, void*) {}

using glu_callback = void(CALLBACK*)();

template <class Function>
glu_callback as_glu_callback(Function* f)
{
    return reinterpret_cast<glu_callback>(f);
}

// (x - low) / (high - low), or 0 for an outline without extent on that axis.
double fraction(double x, double low, double high)
{
    if (!(high > low)) return 0.0;
    double offset = x - low, extent = high - low;
    // An extent beyond the largest double: halves keep the ratio.
    if (!std::isfinite(extent)) {
        offset = x * 0.5 - low * 0.5;
        extent = high * 0.5 - low * 0.5;
    }
    return offset / extent;
}

ExtruderVertex wall_copy(const ExtruderVertex& cap, const PathPoint& normal)
{
    ExtruderVertex v = cap;
    v.nx = normal.x;
    v.ny = normal.y;
    v.nz = 0.0;
    return v;
}

} // namespace

PathExtruder::PathExtruder(const PathOutline& outline, float depth)
{
    // Front-cap vertices with planar texture coordinates over the bounds.
    bool any_point = false;
    double min_x = 0.0, max_x = 0.0, min_y = 0.0, max_y = 0.0;
    for (const PathContour& contour : outline.contours) {
        for (const PathPoint& p : contour.points) {
            const double x = p.x, y = -p.y;
            if (!any_point) {
                min_x = max_x = x;
                min_y = max_y = y;
                any_point = true;
            }
            if (x < min_x) min_x = x;
            if (x > max_x) max_x = x;
            if (y < min_y) min_y = y;
            if (y > max_y) max_y = y;
        }
    }
    if (!any_point) return;

    std::size_t point_count = 0;
    for (const PathContour& contour : outline.contours) point_count += contour.size();
    vertices.reserve(point_count * 2);
    for (const PathContour& contour : outline.contours) {
        for (const PathPoint& p : contour.points) {
            const double x = p.x, y = -p.y;
            vertices.push_back({x, y, 0.0, 0.0, 0.0, 1.0, fraction(x, min_x, max_x), 1.0 - fraction(y, min_y, max_y)});
        }
    }

    // Front cap: GLU's default odd winding rule, no normal given.
    {
        GLUtesselator* tess = ::gluNewTess();
        if (tess == nullptr) throw std::runtime_error("Creation of tesselation object failed.");
        utility::scope_guard delete_tess(::gluDeleteTess, tess);

        ::gluTessCallback(tess, GLU_TESS_BEGIN_DATA, as_glu_callback(&on_begin));
        ::gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, as_glu_callback(&on_edge_flag));
        ::gluTessCallback(tess, GLU_TESS_VERTEX_DATA, as_glu_callback(&on_vertex));
        ::gluTessCallback(tess, GLU_TESS_END_DATA, as_glu_callback(&on_end));
        ::gluTessCallback(tess, GLU_TESS_COMBINE_DATA, as_glu_callback(&on_combine));
        ::gluTessCallback(tess, GLU_TESS_ERROR_DATA, as_glu_callback(&on_error));

        tessellation state{*this, glu_frame(min_x, max_x, min_y, max_y), nullptr};
        ::gluTessBeginPolygon(tess, &state);
        std::size_t index = 0;
        for (const PathContour& contour : outline.contours) {
            ::gluTessBeginContour(tess);
            for (std::size_t m = 0; m < contour.size(); ++m, ++index) {
                // GLU copies the position when it is submitted.
                const ExtruderVertex& v = vertices[index];
                GLdouble position[3] = {state.frame.to_x(v.x), state.frame.to_y(v.y), 0.0};
                ::gluTessVertex(tess, position, index_datum(index));
            }
            ::gluTessEndContour(tess);
        }
        ::gluTessEndPolygon(tess);
        if (state.failure) std::rethrow_exception(state.failure);
    }
    // Only whole triangles count, should an error have cut one short.
    indices.resize(indices.size() - indices.size() % 3);

    // Back cap: twins of the front and combined vertices, opposite winding.
    const std::size_t n = vertices.size();
    const std::size_t front_indices = indices.size();
    vertices.reserve(n * 2 + point_count * 4);
    for (std::size_t i = 0; i < n; ++i) {
        ExtruderVertex v = vertices[i];
        v.z += depth;
        v.nz = -v.nz;
        vertices.push_back(v);
    }
    indices.reserve(front_indices * 2 + point_count * 6);
    for (std::size_t t = 0; t < front_indices; t += 3) {
        const std::uint64_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        indices.push_back(a + n);
        indices.push_back(c + n);
        indices.push_back(b + n);
    }

    // Side walls. A sharp corner gets a pair for the arriving edge and one
    // for the leaving edge; a smooth point shares one averaged pair.
    std::size_t h = 0;
    for (const PathContour& contour : outline.contours) {
        const std::size_t base = vertices.size();
        const auto k = static_cast<std::ptrdiff_t>(contour.size());
        for (std::ptrdiff_t m = 0; m < k; ++m, ++h) {
            const double c = contour.corner_cosine(m);
            const bool sharp = c >= sharp_corner_cosine && c <= 1.0;
            PathPoint leaving;
            if (sharp) {
                const PathPoint e_in = direction(contour[m - 1], contour[m]);
                const PathPoint arriving{e_in.y, e_in.x};
                vertices.push_back(wall_copy(vertices[h], arriving));
                vertices.push_back(wall_copy(vertices[n + h], arriving));
                const PathPoint e_out = direction(contour[m], contour[m + 1]);
                leaving = {e_out.y, e_out.x};
            } else {
                leaving = contour.smooth_normal(m);
            }
            vertices.push_back(wall_copy(vertices[h], leaving));
            vertices.push_back(wall_copy(vertices[n + h], leaving));

            const std::uint64_t o = vertices.size();
            const std::uint64_t next = m < k - 1 ? o : base;
            for (std::uint64_t i : {o - 2, o - 1, next, next, o - 1, next + 1}) indices.push_back(i);
        }
    }
}

PathExtruder::~PathExtruder() = default;

} // namespace extrusion
