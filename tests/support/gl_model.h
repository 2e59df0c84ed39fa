// The modelview arithmetic of fixed-function GL, for tests that replace GL
// with recording fakes and need to know where each shape would land.
#pragma once

#include <cmath>

namespace glmodel {

struct Mat {
    double m[16];  // column-major, as GL stores it
};

struct V3 {
    double x, y, z;
};

inline Mat identity() {
    Mat r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0;
    return r;
}

inline Mat mul(const Mat &a, const Mat &b) {
    Mat r{};
    for (int c = 0; c < 4; c++)
        for (int row = 0; row < 4; row++) {
            double s = 0;
            for (int k = 0; k < 4; k++) s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

inline Mat translation(double x, double y, double z) {
    Mat r = identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

inline Mat scaling(double x, double y, double z) {
    Mat r = identity();
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

// What glRotate multiplies by: `deg` degrees about the axis (x, y, z),
// normalised. A zero axis leaves the matrix alone, as Mesa does.
inline Mat rotation(double deg, double x, double y, double z) {
    double l = std::sqrt(x * x + y * y + z * z);
    if (l == 0) return identity();
    x /= l;
    y /= l;
    z /= l;
    double a = deg * M_PI / 180.0, c = std::cos(a), s = std::sin(a), t = 1 - c;
    Mat r = identity();
    r.m[0] = x * x * t + c;
    r.m[1] = y * x * t + z * s;
    r.m[2] = x * z * t - y * s;
    r.m[4] = x * y * t - z * s;
    r.m[5] = y * y * t + c;
    r.m[6] = y * z * t + x * s;
    r.m[8] = x * z * t + y * s;
    r.m[9] = y * z * t - x * s;
    r.m[10] = z * z * t + c;
    return r;
}

inline V3 transform(const Mat &m, V3 p) {
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12],
            m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

}  // namespace glmodel
