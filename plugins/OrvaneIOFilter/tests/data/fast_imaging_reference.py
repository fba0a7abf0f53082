"""Reference of the intraoral enhancement's stages in numpy float32, written
from their formulas one element at a time where the order of operations
matters. Usage: fast_imaging_reference.py STAGE WIDTH HEIGHT ARGS... reads
input.f32 and writes output.f32 in the working folder."""
import math
import sys

import numpy as np

f32 = np.float32
FLT_MAX = f32(3.4028235e38)
FLT_MIN = f32(1.1754944e-38)


def minmax(v):
    return min(f32(v.min()), FLT_MAX), max(f32(v.max()), FLT_MIN)


def power(v, e):
    b = v.astype(f32).view(np.uint32)
    m = ((b & np.uint32(0x007FFFFF)) | np.uint32(0x3F800000)).view(f32)
    x = (((b & np.uint32(0x7F800000)) >> np.uint32(23)).astype(np.int32) - 127).astype(f32)
    p = (((f32(0.05965155) * m - f32(0.46572563)) * m + f32(1.4811665)) * m - f32(2.5207496)) * m + f32(2.8882704)
    l = p * (m - f32(1)) + x
    t = l * f32(e)
    t = np.minimum(t, f32(129.0))
    t = np.maximum(t, f32(-126.99999))
    i = np.rint(t - f32(0.5)).astype(f32)
    f = t - i
    scale = ((i.astype(np.int32) + 127).astype(np.uint32) << np.uint32(23)).view(f32)
    return ((((f32(0.07802452) * f + f32(0.22606716)) * f + f32(0.69583356)) * f + f32(0.9999252)) * scale).astype(f32)


def gamma(v, g):
    _, c = minmax(v)
    v = v * (f32(1) / c)
    v = power(v, f32(1) / f32(g))
    return v * c


def compress(v, low, high, black, white):
    mn, mx = minmax(v)
    if mx == mn:
        return v
    n = int(math.ceil(math.sqrt(float(v.size))))
    n = max(n, 256)
    rng = f32(mx - mn)
    pos = f32(n) * (v - mn) / rng + f32(0.5)
    idx = np.minimum(np.trunc(pos).astype(np.int64), n - 1)
    bins = np.bincount(idx, minlength=n)
    s = f32(0)
    for k in range(1, n - 2):
        s = f32(s + f32(bins[k]))
    L = int(s * f32(black))
    K = int(s * f32(white))
    w = f32(rng / f32(n))
    low_cut, total = f32(mn), 0
    for k in range(1, n):
        total += bins[k]
        if total >= L:
            break
        low_cut = f32(low_cut + w)
    high_cut, total = f32(mx), 0
    for k in range(n - 2, 0, -1):
        total += bins[k]
        if total >= K:
            break
        high_cut = f32(high_cut - w)
    if not high_cut > low_cut:
        return v
    span = f32(high_cut - low_cut)
    out = f32(f32(high) - f32(low))
    mid = f32(low) + (v - low_cut) / span * out
    return np.where(v < low_cut, f32(low), np.where(v > high_cut, f32(high), mid)).astype(f32)


def stretch(v, low, high):
    mn, mx = minmax(v)
    if mx == mn:
        return v
    return ((v - mn) * f32(f32(high) - f32(low)) / f32(mx - mn) + f32(low)).astype(f32)


def cross_median(plane):
    h, w = plane.shape
    out = plane.copy()
    if h < 3 or w < 3:
        return out
    stack = np.stack([plane[:-2, 1:-1], plane[1:-1, :-2], plane[1:-1, 1:-1], plane[1:-1, 2:], plane[2:, 1:-1]])
    out[1:-1, 1:-1] = np.sort(stack, axis=0)[2]
    return out


def clip_limit(f, xs, ys):
    if not f > 0:
        return 32768
    value = int(float(f) * xs * ys / 256 + 0.5)
    return value if value else 1


def equalize(plane, nx, ny, f):
    h, w = plane.shape
    M = 0xFFFFFFFF
    grey = (np.trunc(f32(255) * plane).astype(np.int64) & 0xFF).astype(np.int64)
    xs, ys = w // nx, h // ny
    L = clip_limit(f32(f), xs, ys)
    maps = {}
    for ry in range(ny):
        for rx in range(nx):
            x0, x1 = min(rx * xs, w - 1), min((rx + 1) * xs, w - 1)
            y0, y1 = min(ry * ys, h - 1), min((ry + 1) * ys, h - 1)
            region = grey[y0:y1 + 1, x0:x1 + 1]
            hist = [int(c) for c in np.bincount(region.ravel(), minlength=256)]
            count = region.size
            excess = sum(b - L for b in hist if b > L) & M
            inc = excess // 256
            upper = (L - inc) & M
            for i in range(256):
                if hist[i] > L:
                    hist[i] = L
                elif hist[i] > upper:
                    excess = (excess - (hist[i] - upper)) & M
                    hist[i] = L
                else:
                    excess = (excess - inc) & M
                    hist[i] += inc
            while excess:
                before = excess
                for start in range(256):
                    if not excess:
                        break
                    step = max(256 // excess, 1)
                    i = start
                    while i < 256 and excess:
                        if hist[i] < L:
                            hist[i] += 1
                            excess -= 1
                        i += step
                if excess == before:
                    break
            s = f32(255) / f32(count)
            c, table = 0, []
            for k in range(256):
                c += hist[k]
                value = f32(f32(c) * s)
                table.append(255 if value > 255 else int(value))
            maps[(rx, ry)] = table

    def band(i, n, size):
        if i == 0:
            return 0, 0, size // 2
        if i == n - 1:
            return n - 2, n - 2, size // 2
        return i - 1, i, size

    for yb in range(ny):
        yu, ybot, suby = band(yb, ny, ys)
        for xb in range(nx):
            xl, xr, subx = band(xb, nx, xs)
            lu, ru, lb, rb = maps[(xl, yu)], maps[(xr, yu)], maps[(xl, ybot)], maps[(xr, ybot)]
            x0, x1 = min(xb * xs, w - 1), min((xb + 1) * xs, w - 1)
            y0, y1 = min(yb * ys, h - 1), min((yb + 1) * ys, h - 1)
            norm = min((subx * suby) & M, ((x1 - x0) * (y1 - y0)) & M)
            j = 0
            while j < ys and y0 + j <= y1:
                yinv = (suby - j) & M
                i = 0
                while i < xs and x0 + i <= x1:
                    xinv = (subx - i) & M
                    g = grey[y0 + j, x0 + i]
                    t = (yinv * ((xinv * lu[g] + i * ru[g]) & M) + j * ((xinv * lb[g] + i * rb[g]) & M)) & M
                    if (norm & (norm - 1)) == 0:
                        value = t >> (norm.bit_length() - 1) if norm > 1 else t
                    else:
                        value = t // norm
                    grey[y0 + j, x0 + i] = value & 0xFF
                    i += 1
                j += 1
    out = (grey.astype(f32) / f32(255)).astype(f32)
    return stretch(out.ravel(), 0, 1).reshape(plane.shape)


def pad(plane, p):
    return np.pad(plane, p, mode="edge")


def convolve_rows(rows, kernel, count):
    n = len(kernel)
    acc = np.zeros((rows.shape[0], count), f32)
    for t in range(n):
        acc = (acc + rows[:, t:t + count] * kernel[n - 1 - t]).astype(f32)
    return acc


def separable(plane, kernel):
    h, w = plane.shape
    p = len(kernel) // 2
    padded = pad(plane, p)
    horizontal = convolve_rows(padded[p:p + h, :], kernel, w)
    return horizontal, padded


def enhance_definition(plane, n, factor):
    h, w = plane.shape
    scale = factor / (2.0 * n - 1.0) if factor != 0 else 1.0
    a = f32(-scale)
    kernel = np.zeros(n, f32)
    for i in range(n):
        d = f32(abs(i - n * 0.5))
        kernel[i] = f32(0) if d == 0 else f32(float(a) / float(d) + i / 5000.0)
    kernel[n // 2] = 0
    s = f32(0)
    for value in kernel:
        s = f32(s + value)
    centre = f32(-s)
    kernel = (kernel - f32(0.1 / n)).astype(f32)
    kernel[n // 2] = f32(centre + f32(0.1))
    p = n // 2
    padded = pad(plane, p)
    horizontal = convolve_rows(padded[p:p + h, :], kernel, w)
    vertical = convolve_rows(padded[:, p:p + w].T.copy(), kernel, h).T
    out = (plane + (vertical + horizontal).astype(f32)).astype(f32)
    return np.clip(out, f32(0), f32(1))


def adjust_noise(plane, n):
    h, w = plane.shape
    sigma = 2.0 * n / math.pi
    kernel = np.zeros(n, f32)
    s = f32(0)
    for i in range(n):
        d = float(i - n // 2)
        kernel[i] = f32(math.exp(-(d * d) / (2.0 * sigma * sigma)))
        s = f32(s + kernel[i])
    kernel = (kernel * (f32(1) / s)).astype(f32)
    p = n // 2
    padded = pad(plane, p)
    plane = convolve_rows(padded[p:p + h, :], kernel, w)
    padded = pad(plane, p)
    return convolve_rows(padded[:, p:p + w].T.copy(), kernel, h).T.copy()


def post_sharpen(plane, c, x):
    h, w = plane.shape
    q = float(f32(x)) / 100.0
    s = f32(-1 - q)
    kernel = np.zeros((c, c), f32)
    for r in range(c):
        for j in range(c):
            d = f32(math.sqrt((r - c * 0.5) ** 2 + (j - c * 0.5) ** 2))
            kernel[r, j] = f32(0) if d == 0 else f32(s / d)
    kernel[c // 2, c // 2] = 0
    total = f32(0)
    for value in kernel.ravel():
        total = f32(total + value)
    p2 = f32(2.0 ** float(f32(q)))
    kernel[c // 2, c // 2] = f32(f32(-total * f32(2)) / p2)
    total = f32(0)
    for value in kernel.ravel():
        total = f32(total + value)
    if q >= 1 or not total > 0:
        return plane
    kernel = (kernel / total).astype(f32)
    p = c // 2
    padded = pad(plane, p)
    acc = np.zeros((h, w), f32)
    for r in range(c):
        for j in range(c):
            oy, ox = c - 1 - r, c - 1 - j
            acc = (acc + kernel[r, j] * padded[oy:oy + h, ox:ox + w]).astype(f32)
    return np.clip(acc, f32(0), f32(1))


def main():
    stage, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    args = [float(a) for a in sys.argv[4:]]
    plane = np.fromfile("input.f32", dtype=f32).reshape(h, w)
    flat = plane.ravel()
    if stage == "power":
        out = power(flat, args[0])
    elif stage == "gamma":
        out = gamma(flat, args[0])
    elif stage == "compress":
        out = compress(flat, 0, 1, f32(args[0]), f32(args[1]))
    elif stage == "stretch":
        out = stretch(flat, args[0], args[1])
    elif stage == "median":
        out = cross_median(plane)
    elif stage == "equalize":
        out = equalize(plane, int(args[0]), int(args[1]), args[2])
    elif stage == "definition":
        out = enhance_definition(plane, int(args[0]), args[1])
    elif stage == "noise":
        out = adjust_noise(plane, int(args[0]))
    elif stage == "sharpen":
        out = post_sharpen(plane, int(args[0]), args[1])
    else:
        sys.exit("unknown stage " + stage)
    np.asarray(out, dtype=f32).tofile("output.f32")


if __name__ == "__main__":
    main()
