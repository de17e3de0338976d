#include "engine/render/line_mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Points closer than this are one point.
constexpr float kMergeDistance = 1e-5f;
// Angle of one slice of a round join or cap: 24 slices to a full circle.
constexpr float kArcStep = kPi / 12.0f;
// Bends flatter than this (radians) need no join.
constexpr float kMinJoinAngle = 1e-3f;

bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
Vec2 LeftNormal(Vec2 d) { return {-d.y, d.x}; }
Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
float SafeWidth(float w) { return std::isfinite(w) && w > 0.0f ? w : 0.0f; }

class MeshWriter {
public:
    MeshWriter(const LineStyle& style, LineMesh& out)
        : style_(style), out_(out), feather_(SafeWidth(style.feather)) {}

    // Half widths of the solid core and of the faded rim at path fraction t.
    float Core(float t) const {
        const float half = HalfWidth(t);
        return feather_ > 0.0f ? std::max(half - feather_ * 0.5f, 0.0f) : half;
    }
    float Outer(float t) const {
        return feather_ > 0.0f ? HalfWidth(t) + feather_ * 0.5f : HalfWidth(t);
    }
    Color ColorAt(float t) const {
        const Color c = style_.gradient ? style_.gradient->Evaluate(t) : Color::White();
        return Multiply(c, style_.tint);
    }

    // A band from a (path fraction ta) to b (tb), across normal n. Its ends
    // carry the path point itself as a vertex, so the fans of joins and caps
    // meet it edge to edge (no T-junctions, which rasterisers show as cracks).
    void Band(Vec2 a, float ta, Vec2 b, float tb, Vec2 n) {
        const Color32 ca = Color32::From(ColorAt(ta)), cb = Color32::From(ColorAt(tb));
        const float coreA = Core(ta), coreB = Core(tb);
        const uint32_t a0 = Add(a + n * coreA, ca), am = Add(a, ca), a1 = Add(a - n * coreA, ca);
        const uint32_t b0 = Add(b + n * coreB, cb), bm = Add(b, cb), b1 = Add(b - n * coreB, cb);
        Quad(a0, b0, bm, am);
        Quad(am, bm, b1, a1);
        if (feather_ > 0.0f) {
            const float outA = Outer(ta), outB = Outer(tb);
            const uint32_t ao0 = Add(a + n * outA, Clear(ca)), ao1 = Add(a - n * outA, Clear(ca));
            const uint32_t bo0 = Add(b + n * outB, Clear(cb)), bo1 = Add(b - n * outB, Clear(cb));
            Quad(ao0, bo0, b0, a0);
            Quad(a1, b1, bo1, ao1);
        }
    }

    // A fan around `centre` from direction u0 to u1 (unit vectors), turning
    // `sweep` radians (counter-clockwise when positive): round joins and
    // caps. The end vertices use u0 and u1 exactly, as the bands do.
    void Fan(Vec2 centre, float t, Vec2 u0, Vec2 u1, float sweep) {
        const Color32 c = Color32::From(ColorAt(t));
        const float core = Core(t), outer = Outer(t);
        const int slices =
            std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / kArcStep - 1e-4f)));
        const float step = sweep / float(slices);
        const float cs = std::cos(step), sn = std::sin(step);
        const uint32_t hub = Add(centre, c);
        Vec2 u = u0;
        uint32_t prevCore = Add(centre + u * core, c);
        uint32_t prevOuter = feather_ > 0.0f ? Add(centre + u * outer, Clear(c)) : 0;
        for (int k = 1; k <= slices; ++k) {
            u = k == slices ? u1 : Vec2{u.x * cs - u.y * sn, u.x * sn + u.y * cs};
            const uint32_t curCore = Add(centre + u * core, c);
            Tri(hub, prevCore, curCore);
            if (feather_ > 0.0f) {
                const uint32_t curOuter = Add(centre + u * outer, Clear(c));
                Quad(prevOuter, curOuter, curCore, prevCore);
                prevOuter = curOuter;
            }
            prevCore = curCore;
        }
    }

private:
    float HalfWidth(float t) const {
        const float w = SafeWidth(style_.startWidth) +
                        (SafeWidth(style_.endWidth) - SafeWidth(style_.startWidth)) * t;
        return w * 0.5f;
    }
    static Color32 Clear(Color32 c) { return {c.r, c.g, c.b, 0}; }
    uint32_t Add(Vec2 p, Color32 c) {
        out_.vertices.push_back(Vertex{p, c, {0.0f, 0.0f}});
        return static_cast<uint32_t>(out_.vertices.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        out_.indices.push_back(a);
        out_.indices.push_back(b);
        out_.indices.push_back(c);
    }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }

    const LineStyle& style_;
    LineMesh& out_;
    float feather_;
};

}  // namespace

void BuildLineMesh(std::span<const Vec2> points, const LineStyle& style, LineMesh& out) {
    out.Clear();
    if (SafeWidth(style.startWidth) <= 0.0f && SafeWidth(style.endWidth) <= 0.0f) return;

    // Drop points that are not finite and merge repeats: every segment left
    // has a direction.
    thread_local std::vector<Vec2> path;
    thread_local std::vector<float> along;  // path fraction of each point
    path.clear();
    for (Vec2 p : points) {
        if (!Finite(p)) continue;
        if (!path.empty() && Vec2::Distance(p, path.back()) <= kMergeDistance) continue;
        path.push_back(p);
    }
    if (path.empty()) return;

    MeshWriter writer(style, out);
    if (path.size() == 1) {
        writer.Fan(path[0], 0.0f, {1.0f, 0.0f}, {1.0f, 0.0f}, 2.0f * kPi);
        return;
    }

    along.assign(path.size(), 0.0f);
    double total = 0.0;
    for (size_t i = 1; i < path.size(); ++i) {
        total += Vec2::Distance(path[i - 1], path[i]);
        along[i] = static_cast<float>(total);
    }
    for (float& s : along) s = static_cast<float>(s / total);

    const size_t last = path.size() - 1;
    auto direction = [&](size_t i) { return (path[i + 1] - path[i]).Normalized(); };

    // Start cap: half a disc from the left side round the back to the right.
    const Vec2 startSide = LeftNormal(direction(0));
    writer.Fan(path[0], 0.0f, startSide, -startSide, kPi);
    for (size_t i = 0; i < last; ++i) {
        const Vec2 d = direction(i);
        writer.Band(path[i], along[i], path[i + 1], along[i + 1], LeftNormal(d));
        if (i + 1 < last) {
            // Round join on the outer side of the bend: the arc between the
            // two bands' edges, turning with the direction. A full reversal
            // goes round the front.
            const Vec2 next = direction(i + 1);
            const float turn = std::atan2(Vec2::Cross(d, next), Vec2::Dot(d, next));
            if (std::fabs(turn) >= kMinJoinAngle) {
                const float outerSide = turn > 0.0f ? -1.0f : 1.0f;
                writer.Fan(path[i + 1], along[i + 1], LeftNormal(d) * outerSide,
                           LeftNormal(next) * outerSide, turn);
            }
        }
    }
    // End cap: from the right side round the front to the left.
    const Vec2 endSide = LeftNormal(direction(last - 1));
    writer.Fan(path[last], 1.0f, -endSide, endSide, kPi);
}

}  // namespace engine
