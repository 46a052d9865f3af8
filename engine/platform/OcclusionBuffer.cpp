#include "engine/platform/OcclusionBuffer.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <limits>
#include <map>
#include <optional>

#include "engine/Mesh.h"

namespace engine {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

float Cross(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of the points, counter-clockwise (fewer than 3 points: what is left).
std::vector<glm::vec2> ConvexHull(std::vector<glm::vec2> points) {
    std::sort(points.begin(), points.end(), [](const glm::vec2& a, const glm::vec2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    if (points.size() < 3) return points;
    std::vector<glm::vec2> hull(points.size() * 2);
    size_t k = 0;
    for (const glm::vec2& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// The points of a row (at height y) that lie inside the counter-clockwise polygon: the
// samples from first to last, sample i at x = -1 + (i + 0.5) * 2 / samples; first > last when
// none.
std::pair<int, int> SamplesInside(const std::vector<glm::vec2>& polygon, float y, int samples) {
    float low = -kInfinity, high = kInfinity;
    for (size_t k = 0; k < polygon.size(); ++k) {
        const glm::vec2& a = polygon[k];
        const glm::vec2& b = polygon[(k + 1) % polygon.size()];
        const float ex = b.x - a.x, ey = b.y - a.y;
        // Inside is on the left: ex (y - a.y) - ey (x - a.x) >= 0.
        if (ey == 0) {
            if (ex * (y - a.y) < 0) return {1, 0};
            continue;
        }
        const float x = a.x + ex * (y - a.y) / ey;
        if (ey > 0)
            high = std::min(high, x);
        else
            low = std::max(low, x);
    }
    const float half = static_cast<float>(samples) / 2;
    const float first = std::ceil((std::max(low, -2.0f) + 1) * half - 0.5f);
    const float last = std::floor((std::min(high, 2.0f) + 1) * half - 0.5f);
    return {std::max(0, static_cast<int>(first)), std::min(samples - 1, static_cast<int>(last))};
}

// The box the triangles (by their first index) are the whole surface of, or nullopt.
std::optional<Box> BoxOf(const Mesh& mesh, const std::vector<uint32_t>& triangles) {
    if (triangles.size() < 12) return std::nullopt;
    Box box{glm::vec3(kInfinity), glm::vec3(-kInfinity)};
    for (const uint32_t t : triangles)
        for (int k = 0; k < 3; ++k) {
            box.low = glm::min(box.low, mesh.vertices[mesh.triangles[t + k]]);
            box.high = glm::max(box.high, mesh.vertices[mesh.triangles[t + k]]);
        }
    const glm::vec3 extent = box.high - box.low;
    if (extent.x <= 0 || extent.y <= 0 || extent.z <= 0) return std::nullopt;
    const float tolerance = 1e-4f * std::max({extent.x, extent.y, extent.z});
    double area[6] = {0, 0, 0, 0, 0, 0};
    for (const uint32_t t : triangles) {
        const glm::vec3 p[3] = {mesh.vertices[mesh.triangles[t]],
                                mesh.vertices[mesh.triangles[t + 1]],
                                mesh.vertices[mesh.triangles[t + 2]]};
        const glm::vec3 normal = glm::cross(p[1] - p[0], p[2] - p[0]);
        const float size = glm::length(normal);
        if (size <= tolerance * tolerance) continue;  // a sliver adds no surface
        int side = -1;
        for (int s = 0; s < 6 && side < 0; ++s) {
            const int axis = s / 2;
            const float plane = s % 2 ? box.high[axis] : box.low[axis];
            if (std::abs(p[0][axis] - plane) <= tolerance &&
                std::abs(p[1][axis] - plane) <= tolerance &&
                std::abs(p[2][axis] - plane) <= tolerance)
                side = s;
        }
        if (side < 0) return std::nullopt;
        // Wound to face out of the box, or it is a room seen from inside.
        if ((side % 2 ? normal[side / 2] : -normal[side / 2]) <= 0) return std::nullopt;
        area[side] += size / 2;
    }
    for (int s = 0; s < 6; ++s) {
        const int axis = s / 2;
        const double face = static_cast<double>(extent[(axis + 1) % 3]) * extent[(axis + 2) % 3];
        if (std::abs(area[s] - face) > face * 1e-3) return std::nullopt;
    }
    return box;
}

}  // namespace

std::vector<Box> SolidBoxesOf(const Mesh& mesh, uint32_t first, uint32_t count) {
    std::vector<Box> boxes;
    if (count % 3 != 0 || size_t{first} + count > mesh.triangles.size()) return boxes;
    for (uint32_t i = first; i < first + count; ++i)
        if (mesh.triangles[i] >= mesh.vertices.size()) return boxes;
    // Triangles are joined where they share a corner (within a tenth of a millimetre).
    std::map<std::array<int64_t, 3>, uint32_t> corners;
    std::vector<uint32_t> part(count / 3);
    for (uint32_t t = 0; t < part.size(); ++t) part[t] = t;
    auto root = [&](uint32_t t) {
        while (part[t] != t) t = part[t] = part[part[t]];
        return t;
    };
    for (uint32_t i = 0; i < count; ++i) {
        const glm::vec3 p = glm::round(mesh.vertices[mesh.triangles[first + i]] * 1e4f);
        const std::array<int64_t, 3> key{static_cast<int64_t>(p.x), static_cast<int64_t>(p.y),
                                         static_cast<int64_t>(p.z)};
        const auto [it, added] = corners.try_emplace(key, i / 3);
        if (!added) part[root(i / 3)] = root(it->second);
    }
    std::map<uint32_t, std::vector<uint32_t>> parts;  // first index of each triangle, by part
    for (uint32_t t = 0; t < part.size(); ++t) parts[root(t)].push_back(first + t * 3);
    for (const auto& [id, triangles] : parts)
        if (const std::optional<Box> box = BoxOf(mesh, triangles)) boxes.push_back(*box);
    return boxes;
}

void OcclusionBuffer::Begin(const glm::mat4& viewMatrix, const glm::mat4& projection) {
    const glm::mat4& p = projection;
    constexpr float kExact = 1e-6f;
    // x and y scaled and shifted, w the depth along -Z: what a perspective projection does.
    active = std::abs(p[2][3] + 1) < kExact && std::abs(p[3][3]) < kExact &&
             std::abs(p[0][3]) < kExact && std::abs(p[1][3]) < kExact &&
             std::abs(p[1][0]) < kExact && std::abs(p[0][1]) < kExact &&
             std::abs(p[3][0]) < kExact && std::abs(p[3][1]) < kExact && p[0][0] > 0 &&
             p[1][1] > 0 && p[2][2] != 1;
    view = viewMatrix;
    scaleX = p[0][0];
    scaleY = p[1][1];
    shiftX = p[2][0];
    shiftY = p[2][1];
    nearDepth = active ? p[3][2] / (p[2][2] - 1) : 0;
    if (!(nearDepth > 0) || !std::isfinite(nearDepth)) active = false;
    pixels.assign(static_cast<size_t>(kWidth) * kHeight, Pixel{});
}

std::array<glm::vec3, 8> OcclusionBuffer::ViewCorners(const Box& box,
                                                      const glm::mat4& model) const {
    const glm::mat4 toView = view * model;
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local(i & 1 ? box.high.x : box.low.x, i & 2 ? box.high.y : box.low.y,
                              i & 4 ? box.high.z : box.low.z);
        corners[i] = glm::vec3(toView * glm::vec4(local, 1));
    }
    return corners;
}

void OcclusionBuffer::AddBox(const Box& box, const glm::mat4& model) {
    if (!active) return;
    const std::array<glm::vec3, 8> corners = ViewCorners(box, model);
    glm::vec3 centre(0.0f);
    for (const glm::vec3& c : corners) centre += c / 8.0f;

    // The inverse depth along the view of each side the camera is outside of, as a linear
    // function of the screen: a ray that meets the box enters it at the nearest inverse depth
    // (the farthest point) of these.
    struct Side {
        float dx, dy, at0;
    };
    Side sides[6];
    int outside = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (int high = 0; high < 2; ++high) {
            const int base = high << axis;
            const int u = 1 << ((axis + 1) % 3), v = 1 << ((axis + 2) % 3);
            const glm::vec3 p0 = corners[base];
            glm::vec3 normal = glm::cross(corners[base | u] - p0, corners[base | v] - p0);
            if (glm::dot(normal, centre - p0) > 0) normal = -normal;
            const float c = glm::dot(normal, p0);  // the camera at 0 is outside when c < 0
            if (glm::dot(normal, normal) == 0) return;
            if (c >= 0) continue;
            sides[outside++] = {
                normal.x / (scaleX * c), normal.y / (scaleY * c),
                (normal.x * shiftX / scaleX + normal.y * shiftY / scaleY - normal.z) / c};
        }
    if (outside == 0) return;  // the camera is inside

    // The screen outline of the part in front of the near plane.
    std::vector<glm::vec2> outline;
    auto project = [&](const glm::vec3& p) {
        const float depth = -p.z;
        outline.emplace_back(scaleX * p.x / depth - shiftX, scaleY * p.y / depth - shiftY);
    };
    for (int i = 0; i < 8; ++i) {
        const bool front = -corners[i].z >= nearDepth;
        if (front) project(corners[i]);
        for (int bit = 1; bit < 8; bit <<= 1) {
            if (i & bit) continue;
            const int j = i | bit;
            if (front == (-corners[j].z >= nearDepth)) continue;
            const float t = (nearDepth + corners[i].z) / (corners[i].z - corners[j].z);
            project(corners[i] + (corners[j] - corners[i]) * t);
        }
    }
    const std::vector<glm::vec2> hull = ConvexHull(std::move(outline));
    if (hull.size() < 3) return;

    const float halfX = 1.0f / kWidth, halfY = 1.0f / kHeight;
    const float nearest = 1 / nearDepth;
    float bottom = kInfinity, top = -kInfinity;
    for (const glm::vec2& p : hull) {
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    auto row = [](float y) {
        return std::clamp(static_cast<int>(std::floor((y + 1) * kHeight / 2)), 0, kHeight - 1);
    };
    constexpr int kAcross = kWidth * kSamples;
    for (int r = row(bottom); r <= row(top); ++r) {
        std::pair<int, int> spans[kSamples];
        int first = kAcross, last = -1;
        // The pixels every sample row covers whole.
        int wholeFirst = 0, wholeLast = kWidth - 1;
        for (int s = 0; s < kSamples; ++s) {
            const float y = -1 + (static_cast<float>(r) + (s + 0.5f) / kSamples) * 2 * halfY;
            spans[s] = SamplesInside(hull, y, kAcross);
            wholeFirst = std::max(wholeFirst, (spans[s].first + kSamples - 1) / kSamples);
            wholeLast = std::min(wholeLast, (spans[s].second + 1) / kSamples - 1);
            if (spans[s].first > spans[s].second) continue;
            first = std::min(first, spans[s].first);
            last = std::max(last, spans[s].second);
        }
        const float y = -1 + (2 * static_cast<float>(r) + 1) * halfY;
        // Each side's inverse depth at the middle of the row's first pixel, and how far it runs
        // over half a pixel.
        float middle[6], step[6], spread[6];
        const float x0 = -1 + (2 * static_cast<float>(first / kSamples) + 1) * halfX;
        for (int k = 0; k < outside; ++k) {
            middle[k] = sides[k].dx * x0 + sides[k].dy * y + sides[k].at0;
            step[k] = sides[k].dx * 2 * halfX;
            spread[k] = std::abs(sides[k].dx) * halfX + std::abs(sides[k].dy) * halfY;
        }
        Pixel* line = &pixels[static_cast<size_t>(r) * kWidth];
        for (int column = first / kSamples; column <= last / kSamples; ++column) {
            float farthest = kInfinity, nearestBound = kInfinity;
            for (int k = 0; k < outside; ++k) {
                farthest = std::min(farthest, middle[k] - spread[k]);
                nearestBound = std::min(nearestBound, middle[k] + spread[k]);
                middle[k] += step[k];
            }
            // Where the box may start before the near plane the view sees through it.
            if (farthest <= 0 || nearestBound > nearest || farthest <= line[column].closed)
                continue;
            uint16_t mask = kAllSamples;
            if (column < wholeFirst || column > wholeLast) {
                mask = 0;
                for (int s = 0; s < kSamples; ++s) {
                    const int from = std::max(spans[s].first, column * kSamples);
                    const int to = std::min(spans[s].second, column * kSamples + kSamples - 1);
                    if (from > to) continue;
                    const int bits = ((1 << (to - from + 1)) - 1) << (from - column * kSamples);
                    mask = static_cast<uint16_t>(mask | bits << (s * kSamples));
                }
                if (mask == 0) continue;
            }
            Close(line[column], mask, farthest);
        }
    }
}

void OcclusionBuffer::Close(Pixel& pixel, uint16_t mask, float inverseDepth) {
    if (inverseDepth <= pixel.closed) return;  // no nearer than what closes it already
    if (mask == kAllSamples) {
        pixel.closed = inverseDepth;
    } else if (pixel.part == 0 || inverseDepth > pixel.partInverseDepth * kMuchNearer) {
        // Parts much farther away would close it only far away: start again from this one.
        pixel.part = mask;
        pixel.partInverseDepth = inverseDepth;
    } else if (inverseDepth * kMuchNearer >= pixel.partInverseDepth) {
        // Parts of boxes about as far away close it together, at the farthest of them.
        pixel.part = static_cast<uint16_t>(pixel.part | mask);
        pixel.partInverseDepth = std::min(pixel.partInverseDepth, inverseDepth);
        if (pixel.part == kAllSamples) pixel.closed = pixel.partInverseDepth;
    }
    if (pixel.part == kAllSamples || pixel.partInverseDepth <= pixel.closed) {
        pixel.part = 0;
        pixel.partInverseDepth = kInfinity;
    }
}

bool OcclusionBuffer::Hides(const Box& box, const glm::mat4& model) const {
    if (!active) return false;
    float nearestDepth = kInfinity;
    float left = kInfinity, right = -kInfinity, bottom = kInfinity, top = -kInfinity;
    for (const glm::vec3& c : ViewCorners(box, model)) {
        const float depth = -c.z;
        if (depth < nearDepth) return false;
        nearestDepth = std::min(nearestDepth, depth);
        const float x = scaleX * c.x / depth - shiftX, y = scaleY * c.y / depth - shiftY;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    if (right < -1 || left > 1 || top < -1 || bottom > 1) return false;
    auto pixel = [](float at, int size) {
        return std::clamp(static_cast<int>(std::floor((at + 1) * static_cast<float>(size) / 2)), 0,
                          size - 1);
    };
    // A hair nearer than its nearest corner, against rounding.
    const float threshold = 1 / nearestDepth * 1.001f;
    for (int row = pixel(bottom, kHeight); row <= pixel(top, kHeight); ++row)
        for (int column = pixel(left, kWidth); column <= pixel(right, kWidth); ++column)
            if (pixels[static_cast<size_t>(row) * kWidth + column].closed <= threshold)
                return false;
    return true;
}

}  // namespace engine
