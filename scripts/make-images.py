#!/usr/bin/python3
"""Draws the four embedded pictures into resources/images/. The build does not run this: it
embeds the committed files.

  backdrop.jpg          1536 x 1024 progressive JPEG: a warm night landscape, misty hills with
                        an amber glow on the horizon, the dim edge of a large planet upper right
  orbit-field.jpg       768 x 768 progressive JPEG: a spiral of orange and pink star dust on
                        black around a bright core
  knob-body.png         512 x 512 PNG with alpha: a dark brushed metal disc with a thin bronze
  knob-body-small.png   256 x 256 rim, seen from above, filling 0.75 of the picture

Needs Debian's python3-pil and python3-numpy; run with Debian's own /usr/bin/python3. Every
random draw is seeded, so a rerun gives the same pictures.
"""

import os
import sys

import numpy as np
from PIL import Image

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images")


def blur(img, sigma):
    """Gaussian blur of an H x W (x C) float array through the FFT (wraps at the edges)."""
    h, w = img.shape[:2]
    fy = np.fft.fftfreq(h)[:, None]
    fx = np.fft.fftfreq(w)[None, :]
    kernel = np.exp(-2.0 * (np.pi * sigma) ** 2 * (fx * fx + fy * fy))
    if img.ndim == 3:
        kernel = kernel[:, :, None]
        return np.real(np.fft.ifft2(np.fft.fft2(img, axes=(0, 1)) * kernel, axes=(0, 1)))
    return np.real(np.fft.ifft2(np.fft.fft2(img) * kernel))


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def fractal_line(rng, n, octaves, base_period, roughness=0.5):
    """A 1-D fractal profile of n samples in about [-1, 1]."""
    x = np.arange(n, dtype=np.float64)
    y = np.zeros(n)
    amp, period, total = 1.0, base_period, 0.0
    for _ in range(octaves):
        knots = rng.uniform(-1.0, 1.0, int(n / period) + 3)
        pos = x / period
        i = np.floor(pos).astype(int)
        t = pos - i
        t = t * t * (3 - 2 * t)
        y += amp * (knots[i] * (1 - t) + knots[i + 1] * t)
        total += amp
        amp *= roughness
        period /= 2.0
    return y / total


def splat(acc, xs, ys, colours):
    """Adds coloured points to acc (H x W x 3) with bilinear weights."""
    h, w = acc.shape[:2]
    x0 = np.floor(xs).astype(int)
    y0 = np.floor(ys).astype(int)
    fx = xs - x0
    fy = ys - y0
    for dx, dy, wgt in ((0, 0, (1 - fx) * (1 - fy)), (1, 0, fx * (1 - fy)),
                        (0, 1, (1 - fx) * fy), (1, 1, fx * fy)):
        xi, yi = x0 + dx, y0 + dy
        ok = (xi >= 0) & (xi < w) & (yi >= 0) & (yi < h)
        for c in range(3):
            np.add.at(acc[:, :, c], (yi[ok], xi[ok]), colours[ok, c] * wgt[ok])


def to_rgb8(img):
    return Image.fromarray(np.clip(img * 255.0 + 0.5, 0, 255).astype(np.uint8), "RGB")


def save_jpeg(img, name):
    to_rgb8(img).save(os.path.join(OUT, name), "JPEG", quality=86, progressive=True,
                      optimize=True, subsampling="4:2:0")


def backdrop(w=1536, h=1024):
    rng = np.random.default_rng(1536)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    v = yy / h
    horizon = 0.70

    # Sky: deep umber at the zenith warming towards the horizon, with an amber glow over it.
    top = np.array([0.035, 0.024, 0.020])
    low = np.array([0.20, 0.115, 0.060])
    t = smoothstep(0.0, horizon + 0.05, v)[:, :, None] ** 1.6
    sky = top * (1 - t) + low * t
    glow_x = np.exp(-((xx / w - 0.42) / 0.45) ** 2)
    glow = np.exp(-((v - horizon) / 0.09) ** 2) * (0.45 + 0.55 * glow_x)
    sky += glow[:, :, None] * np.array([0.42, 0.22, 0.075])
    sky += (np.exp(-((v - horizon) / 0.025) ** 2) * glow_x)[:, :, None] * np.array([0.25, 0.14, 0.05])

    # Faint stars, fewer towards the horizon glow.
    stars = np.zeros((h, w, 3))
    n = 1400
    sx = rng.uniform(0, w, n)
    sy = (rng.uniform(0, 1, n) ** 1.5) * h * horizon
    bright = rng.uniform(0.05, 0.5, n) ** 2.2 * (1 - sy / (h * horizon)) ** 0.7
    tint = np.stack([np.ones(n), rng.uniform(0.82, 0.95, n), rng.uniform(0.62, 0.85, n)], 1)
    splat(stars, sx, sy, tint * bright[:, None] * 3.0)
    stars = stars + blur(stars, 1.2) * 1.6

    # The planet: a huge disc whose centre lies beyond the top right corner.
    pcx, pcy, pr = w * 1.06, -h * 0.52, w * 0.64
    d = np.hypot(xx - pcx, yy - pcy)
    inside = smoothstep(pr + 1.5, pr - 1.5, d)
    # Light from the lower left: the limb facing the horizon is lit, the rest fades to night.
    nx, ny = (xx - pcx) / pr, (yy - pcy) / pr
    lit = np.clip(-(nx * 0.55) + ny * 0.83, 0, 1)
    bands = 0.5 + 0.5 * np.sin(ny * 38.0 + 2.0 * np.sin(nx * 5.0)) * 0.5 \
        + 0.25 * fractal_line(rng, 4 * h + 1, 5, 60.0)[np.clip(((ny + 1.0) * 2 * h).astype(int), 0, 4 * h)]
    surface = np.array([0.16, 0.095, 0.065])[None, None, :] * (0.25 + 1.1 * lit[:, :, None] ** 2.2) \
        * (0.8 + 0.3 * bands[:, :, None])
    rim_dist = pr - d
    limb = np.exp(-np.clip(rim_dist, 0, None) / 6.0) * inside * lit ** 0.8 * 0.42
    atmosphere = np.exp(-np.clip(-rim_dist, 0, None) / 20.0) * (1 - inside) * lit ** 1.2
    planet_light = limb[:, :, None] * np.array([0.85, 0.50, 0.25]) \
        + atmosphere[:, :, None] * np.array([0.30, 0.16, 0.07])
    img = sky * (1 - inside[:, :, None]) + surface * inside[:, :, None] + planet_light
    img += stars * (1 - inside[:, :, None])

    # Hills: far ridges pale with haze, near ones dark; mist pools in each valley.
    haze = np.array([0.30, 0.17, 0.085])
    layers = [(0.700, 0.030, 0.80, 420.0), (0.745, 0.045, 0.55, 360.0),
              (0.800, 0.055, 0.32, 300.0), (0.870, 0.060, 0.12, 260.0)]
    for i, (base, amp, haziness, period) in enumerate(layers):
        ridge = base * h - amp * h * (0.6 + fractal_line(rng, w, 6, period, 0.48))
        edge = smoothstep(ridge[None, :] - 1.0, ridge[None, :] + 1.0, yy)
        depth = np.clip((yy - ridge[None, :]) / (0.25 * h), 0, 1)
        ground = np.array([0.020, 0.013, 0.010]) * (1 + 0.5 * (1 - depth[:, :, None]))
        colour = ground * (1 - haziness) + haze * haziness * (1 - 0.55 * depth[:, :, None]) \
            * (0.5 + 0.5 * glow_x[:, :, None])
        img = img * (1 - edge[:, :, None]) + colour * edge[:, :, None]
        mist = np.exp(-((yy - (ridge[None, :] + 0.018 * h)) / (0.022 * h)) ** 2) \
            * (0.35 - 0.06 * i) * (0.55 + 0.45 * glow_x)
        img += mist[:, :, None] * haze * 0.9

    # A low drift of fog along the bottom edge and a soft vignette.
    fog = smoothstep(0.84, 1.0, v) * (0.7 + 0.3 * fractal_line(rng, w, 4, 300.0)[None, :])
    img += fog[:, :, None] * np.array([0.10, 0.06, 0.035])
    vign = 1 - 0.45 * (((xx / w - 0.5) * 1.2) ** 2 + ((v - 0.45) * 1.1) ** 2)
    img *= vign[:, :, None]
    img += rng.normal(0, 0.004, img.shape)  # grain, against banding
    save_jpeg(img, "backdrop.jpg")


def orbit_field(size=768):
    rng = np.random.default_rng(768)
    c = size / 2.0
    acc = np.zeros((size, size, 3))

    # Two logarithmic arms of star dust, scattered wider the further out they reach.
    arms, n = 2, 260000
    arm = rng.integers(0, arms, n)
    t = rng.uniform(0, 1, n) ** 0.8
    theta = t * 3.4 * np.pi + arm * (2 * np.pi / arms)
    r = 12.0 * np.exp(0.300 * t * 3.4 * np.pi)
    scatter = 4.0 + 0.16 * r
    theta += rng.normal(0, 1, n) * scatter / np.maximum(r, 1) * 0.8
    r += rng.normal(0, 1, n) * scatter * 0.6
    xs = c + r * np.cos(theta)
    ys = c + r * np.sin(theta) * 0.96
    # Warm gold near the core, orange through the arms, pink at their ends.
    k = np.clip(r / (0.48 * size), 0, 1)[:, None]
    gold = np.array([1.0, 0.78, 0.45])
    orange = np.array([1.0, 0.48, 0.18])
    pink = np.array([1.0, 0.36, 0.62])
    col = np.where(k < 0.3, gold + (orange - gold) * (k / 0.3), orange + (pink - orange) * np.clip((k - 0.3) / 0.4, 0, 1))
    bright = rng.uniform(0.2, 1.0, n) ** 3 * (1.2 - 0.9 * k[:, 0])
    splat(acc, xs, ys, col * bright[:, None] * 0.16)

    # A haze of finer dust everywhere, and a few brighter stars.
    m = 40000
    hr = np.abs(rng.normal(0, 0.3 * size, m))
    ht = rng.uniform(0, 2 * np.pi, m)
    hk = np.clip(hr / (0.5 * size), 0, 1)[:, None]
    splat(acc, c + hr * np.cos(ht), c + hr * np.sin(ht),
          (orange * (1 - hk) + pink * hk) * rng.uniform(0, 0.12, m)[:, None])
    q = 260
    splat(acc, rng.uniform(0, size, q), rng.uniform(0, size, q),
          np.tile([1.0, 0.9, 0.8], (q, 1)) * rng.uniform(0.3, 1.4, q)[:, None])

    img = acc + 0.9 * blur(acc, 1.6) + 1.4 * blur(acc, 7.0) + 1.2 * blur(acc, 22.0)

    # The bright core.
    yy, xx = np.mgrid[0:size, 0:size].astype(np.float64)
    d = np.hypot(xx - c, yy - c)
    img += np.exp(-(d / 9.0) ** 2)[:, :, None] * np.array([3.0, 2.6, 2.0])
    img += np.exp(-(d / 30.0) ** 2)[:, :, None] * np.array([0.8, 0.42, 0.18])
    img += np.exp(-(d / 110.0) ** 2)[:, :, None] * np.array([0.22, 0.09, 0.05])

    # Soft highlights that keep the hue: only the core runs to white.
    lum = img.max(axis=2, keepdims=True)
    img = img * ((1 - np.exp(-lum * 1.2)) / np.maximum(lum, 1e-6))
    img += np.clip(lum - 1.5, 0, None) * 0.15
    img *= np.clip(1.25 - d / (0.62 * size), 0, 1)[:, :, None] ** 0.7
    save_jpeg(img, "orbit-field.jpg")


def knob_body(size, name, seed):
    ss = 2  # drawn at twice the size, then reduced, for clean edges
    n = size * ss
    rng = np.random.default_rng(seed)
    c = n / 2.0 - 0.5
    yy, xx = np.mgrid[0:n, 0:n].astype(np.float64)
    dx, dy = xx - c, yy - c
    d = np.hypot(dx, dy)
    phi = np.arctan2(dy, dx)
    R = 0.375 * n
    rn = d / R

    # Circular brushing: fine grooves that vary with the radius, broken up along the circle.
    rings = fractal_line(rng, int(R * 8) + 8, 4, 3.0 * ss, 0.7)
    grooves = rings[np.clip((d * 8).astype(int), 0, len(rings) - 1)]
    streak = fractal_line(rng, 4096 + 2, 3, 40.0, 0.5)
    along = streak[((phi + np.pi) / (2 * np.pi) * 4096).astype(int) % 4096]
    brushed = grooves * 0.75 + grooves * along * 0.35

    # The light sits top left: brushed metal answers with two bright wedges across the centre.
    light = 0.55 + 0.45 * np.cos(2 * (phi + 0.75 * np.pi)) ** 2 * np.exp(-((rn - 0.55) / 0.6) ** 2)
    lum = 0.11 + 0.09 * light + 0.05 * brushed * (0.6 + 0.6 * light) - 0.03 * rn ** 2
    face = np.stack([lum * 1.00, lum * 0.985, lum * 1.02], -1)

    # Thin bronze rim with a bevel: bright at the top left, dark at the bottom right.
    rim_w = 0.03
    rim = smoothstep(1 - rim_w - 0.012, 1 - rim_w, rn)
    tilt = 0.5 + 0.5 * (-(dx + dy) / (np.sqrt(2) * np.maximum(d, 1)))
    bronze = np.array([0.50, 0.33, 0.19])[None, None, :] * (0.45 + 0.9 * tilt[:, :, None] ** 1.5)
    bronze += (0.04 * grooves)[:, :, None]
    groove = np.exp(-((rn - (1 - rim_w - 0.006)) / 0.006) ** 2)[:, :, None]
    body = face * (1 - rim[:, :, None]) + bronze * rim[:, :, None]
    body *= 1 - 0.55 * groove

    alpha = smoothstep(1.0 + 0.5 / R * ss, 1.0 - 0.5 / R * ss, rn)
    rgb = np.clip(body, 0, 1)
    rgba = np.dstack([rgb * 255.0, alpha * 255.0]).astype(np.float32)
    # Reduce premultiplied, so the transparent ground leaves no dark fringe.
    pre = rgba.copy()
    pre[:, :, :3] *= alpha[:, :, None]
    small = pre.reshape(size, ss, size, ss, 4).mean(axis=(1, 3))
    a = small[:, :, 3:4]
    small[:, :, :3] = np.where(a > 0, small[:, :, :3] / np.maximum(a, 1e-6) * 255.0, 0)
    out = np.clip(small + 0.5, 0, 255).astype(np.uint8)
    Image.fromarray(out, "RGBA").save(os.path.join(OUT, name), "PNG", optimize=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    what = sys.argv[1:] or ["backdrop", "orbit", "knobs"]
    if "backdrop" in what:
        backdrop()
    if "orbit" in what:
        orbit_field()
    if "knobs" in what:
        knob_body(512, "knob-body.png", 512)
        knob_body(256, "knob-body-small.png", 256)


if __name__ == "__main__":
    main()
