#include "utility/plane_geometry.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr double kQuarterTurn = kOSPFullTurn / 4;

double AngleFromCosine(double dot, double cross, double lengthProduct, bool anyZeroLength)
{
    double angle = kQuarterTurn;
    if (!anyZeroLength) {
        double cosine = dot / lengthProduct;
        angle = (cosine < -1.0 || cosine > 1.0) ? 0.0 : std::acos(cosine);
    }
    return cross > 0 ? kOSPFullTurn - angle : angle;
}

tagOSPLine3D MakeLine(const OSPPoint3D& from, const OSPPoint3D& to)
{
    return {from.x, from.y, from.z, to.x - from.x, to.y - from.y, to.z - from.z, 1.0};
}

}  // namespace

double OSPAngleBetweenVectors(const COSPRealPoint& a, const COSPRealPoint& b, const COSPRealPoint& o)
{
    const double ux = a.x - o.x, uy = a.y - o.y;
    const double vx = b.x - o.x, vy = b.y - o.y;
    const double lengthU = std::sqrt(ux * ux + uy * uy);
    const double lengthV = std::sqrt(vx * vx + vy * vy);
    return AngleFromCosine(ux * vx + uy * vy, ux * vy - uy * vx, lengthU * lengthV, lengthU == 0 || lengthV == 0);
}

double OSPAngleBetweenPoints(const POINT& a, const POINT& b, const POINT& o)
{
    const long long ux = a.x - o.x, uy = a.y - o.y;
    const long long vx = b.x - o.x, vy = b.y - o.y;
    const float lengthU = std::sqrt(static_cast<float>(ux * ux + uy * uy));
    const float lengthV = std::sqrt(static_cast<float>(vx * vx + vy * vy));
    const float product = lengthU * lengthV;
    return AngleFromCosine(static_cast<double>(ux * vx + uy * vy), static_cast<double>(ux * vy - uy * vx), product,
                           lengthU == 0 || lengthV == 0);
}

void OSPRotatePoint(double angle, POINT& point, const POINT& centre)
{
    const double dx = point.x - centre.x, dy = point.y - centre.y;
    const double c = std::cos(angle), s = std::sin(angle);
    point.x = centre.x + static_cast<LONG>(std::trunc(dx * c - dy * s + 0.5));
    point.y = centre.y + static_cast<LONG>(std::trunc(dx * s + dy * c + 0.5));
}

void OSPRotateRealPoint(double angle, COSPRealPoint& point, const COSPRealPoint& centre)
{
    const double dx = point.x - centre.x, dy = point.y - centre.y;
    const double c = std::cos(angle), s = std::sin(angle);
    point.x = centre.x + dx * c - dy * s;
    point.y = centre.y + dx * s + dy * c;
}

void OSPRotateVector(double angle, COSPRealPoint& vector)
{
    const double phi = OSPAngleBetweenVectors(COSPRealPoint(1, 0), vector, COSPRealPoint(0, 0));
    const double r = std::sqrt(static_cast<float>(vector.x * vector.x + vector.y * vector.y));
    vector.x = r * std::cos(phi + angle);
    vector.y = r * std::sin(phi + angle);
}

double OSPClosestLineParameter(const tagOSPLine3D& line1, const tagOSPLine3D& line2)
{
    // n = D1 x D2
    const double nx = line1.directionY * line2.directionZ - line1.directionZ * line2.directionY;
    const double ny = line1.directionZ * line2.directionX - line1.directionX * line2.directionZ;
    const double nz = line1.directionX * line2.directionY - line1.directionY * line2.directionX;
    const double lengthSquared = nx * nx + ny * ny + nz * nz;
    if (lengthSquared == 0)
        return DBL_MAX;
    // ((P2 - P1) x D2) . n
    const double px = line2.originX - line1.originX;
    const double py = line2.originY - line1.originY;
    const double pz = line2.originZ - line1.originZ;
    const double cx = py * line2.directionZ - pz * line2.directionY;
    const double cy = pz * line2.directionX - px * line2.directionZ;
    const double cz = px * line2.directionY - py * line2.directionX;
    return (cx * nx + cy * ny + cz * nz) / lengthSquared;
}

OSPPoint3D OSPLinePointAt(const tagOSPLine3D& line, double t)
{
    return {line.originX + t * line.directionX, line.originY + t * line.directionY, line.originZ + t * line.directionZ};
}

tagOSPLine3D OSPExtendLine(const tagOSPLine3D& line, double a, double b)
{
    return MakeLine(OSPLinePointAt(line, 1 - a), OSPLinePointAt(line, b));
}

tagOSPLine3D OSPLineFromPoints(const COSPRealPoint& p, const COSPRealPoint& q, double a, double b)
{
    return OSPExtendLine(MakeLine({p.x, p.y, 0}, {q.x, q.y, 0}), a, b);
}
