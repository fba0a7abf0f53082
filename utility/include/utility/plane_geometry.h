// Plane and space geometry of the annotation and measurement labels. Angles
// are radians; plane points have the y axis pointing down, so the rotations
// (x' = x cos t - y sin t, y' = x sin t + y cos t) turn clockwise on screen
// for a positive angle.
#pragma once

#include "platform/win_types.h"
#include "utility/real_geometry.h"

constexpr double kOSPFullTurn = 6.283185307179586;

// Points of the line are origin + t * direction. Every line built here has
// the seventh value 1.0; nothing here reads it.
struct tagOSPLine3D {
    double originX, originY, originZ;
    double directionX, directionY, directionZ;
    double weight;
};
static_assert(sizeof(tagOSPLine3D) == 56);

struct OSPPoint3D {
    double x, y, z;
};

// Angle in [0, 2 pi) from A - O to B - O: acos of the normalised dot product
// (0 when rounding leaves -1..1, pi/2 when a vector has no length), taken as
// 2 pi - a when the cross product is positive.
double OSPAngleBetweenVectors(const COSPRealPoint& a, const COSPRealPoint& b, const COSPRealPoint& o);
// The same on integer points: integer products, the product of the lengths
// in single precision.
double OSPAngleBetweenPoints(const POINT& a, const POINT& b, const POINT& o);
// Rotates about the centre, each coordinate rounded by + 0.5 and truncation
// toward zero.
void OSPRotatePoint(double angle, POINT& point, const POINT& centre);
void OSPRotateRealPoint(double angle, COSPRealPoint& point, const COSPRealPoint& centre);
// Keeps the length (single precision) and turns the vector's
// OSPAngleBetweenVectors angle from the x axis by angle: the vector is
// mirrored in the x axis and then rotated. Negate y afterwards for a plain
// rotation.
void OSPRotateVector(double angle, COSPRealPoint& vector);

// Parameter on line 1 of its point closest to line 2; the largest double for
// parallel lines.
double OSPClosestLineParameter(const tagOSPLine3D& line1, const tagOSPLine3D& line2);
OSPPoint3D OSPLinePointAt(const tagOSPLine3D& line, double t);
// The line from the point at parameter 1 - a to the point at parameter b.
tagOSPLine3D OSPExtendLine(const tagOSPLine3D& line, double a, double b);
// OSPExtendLine of the line from P towards Q (z = 0).
tagOSPLine3D OSPLineFromPoints(const COSPRealPoint& p, const COSPRealPoint& q, double a, double b);
