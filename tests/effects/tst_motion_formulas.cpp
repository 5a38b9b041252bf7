// The presets that move, scale, turn, fade or filter an overlay: every one entering and exiting at
// sample progress values with and without acceleration, against the curves worked out here, and the
// base half of the frame left as it came.
#include "effects/CWKMotionerManager.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const qint64 kStep = 40000;       // one output frame as the caller passes it
const qint64 kFrameOff = 40040;   // one frame at the motioner's fixed 25 fps
const double kSpan = 1000000.0;   // every progress below runs over one second

// The part of an OverlayState that these expectations work on. fromState fills it by position, so
// a member added or moved here has to be added or moved there as well.
struct Box
{
    double x, y, w, h;
    int alpha, rotation;
    QByteArray filter;
    int strength;
};

Box fromState(const OverlayState &s) { return {s.x, s.y, s.width, s.height, s.alpha, s.rotation, s.filterName, s.filterStrength}; }

OverlayState startState()
{
    OverlayState s;
    s.x = 0.2;
    s.y = 0.3;
    s.width = 0.4;
    s.height = 0.25;
    s.alpha = 200;
    s.rotation = 10;
    s.frameWidth = 1920;
    s.frameHeight = 1080;
    return s;
}

// Blends p with its square: a = 0 is linear, a = 1 quadratic, and progress 0 and 1 stay fixed. The
// curves are written out again here so that the expectations do not lean on the engine's own
// arithmetic.
double ease(double p, double a) { return a * p * p + (1 - a) * p; }
double snapS(double e) { return e < 0.0001 ? 0 : (e > 1 || std::fabs(e - 1) < 0.0001 ? 1 : e); }
double snapZ(double e) { return e < 0 ? 0 : (e > 1 || std::fabs(e - 1) < 0.0001 ? 1 : e); }
// An S-shaped curve through 0, 0.5 and 1 at those same values of p, since (p - 0.5) * 4 runs from
// -2 to 2 and the result is scaled by atan(2). At p = 0.75 it gives about 0.855. It takes the raw
// p, so acceleration has no effect on rows built on it.
double sCurve(double p) { return 0.5 / std::atan(2.0) * std::atan((p - 0.5) * 4) + 0.5; }

void centreScale(Box &b, double k)
{
    const double nw = b.w * k, nh = b.h * k;
    b.x += (b.w - nw) * 0.5;
    b.y += (b.h - nh) * 0.5;
    b.w = nw;
    b.h = nh;
}

// Draws two numbers, the first for x and the second for y, and turns each into tenths from -1 to 1
// times amount. Equal seeds give equal offsets only if the engine draws in the same order, so an
// extra or skipped draw breaks the comparison.
void jitter(Box &b, double amount)
{
    const int r1 = std::rand(), r2 = std::rand();
    b.x += ((r1 % 21) - 10) / 10.0 * amount;
    b.y += ((r2 % 21) - 10) / 10.0 * amount;
}

// The transitions' curves, entering or exiting at progress p with acceleration a.
Box expectedTransform(int row, bool in, double p, double a)
{
    Box b = fromState(startState());
    const double e = ease(p, a), s = sCurve(p);
    // Entering shows the filter from s = 0.5 on, exiting up to and including 0.5. In the other
    // half the overlay is hidden through alpha 0 and the filter fields stay as they were.
    auto filter = [&](const char *name) {
        if ((in && s >= 0.5) || (!in && s <= 0.5)) {
            b.filter = name;
            b.strength = int(s * 10000);
        } else {
            b.alpha = 0;
        }
    };
    switch (row) {
    // A distance of 1 is the full frame. Entering starts that far away and ends in place, x going
    // from 1.2 to 0.2, and exiting takes it from 0.2 to -0.8.
    case MotionPushLeft: b.x = in ? b.x + 1 - snapS(e) : b.x - snapS(e); break;
    case MotionPushRight: b.x = in ? b.x + snapS(e) - 1 : b.x + snapS(e); break;
    case MotionPushUp: b.y = in ? b.y + 1 - snapS(e) : b.y - snapS(e); break;
    case MotionPushDown: b.y = in ? b.y + snapS(e) - 1 : b.y + snapS(e); break;
    case MotionZoom: {
        const double z = snapZ(e);
        if (in ? z < 0.5 : z >= 0.5) {
            b.alpha = 0;
            break;
        }
        // k is the share of the size taken away. Entering at z = 0.5 it is 0.96, which leaves a
        // width of 0.4 * 0.04 = 0.016, and it falls to 0 at z = 1. x and y are moved first because
        // they need the old size.
        const double k = in ? (1 - z) * 2 * 0.96 : 2 * z * 0.96;
        b.x += b.w * k * 0.5;
        b.y += b.h * k * 0.5;
        b.w -= b.w * k;
        b.h -= b.h * k;
        break;
    }
    case MotionFade: {
        // Entering, c = 0.75 gives (0.75 - 0.6) * 2.5 = 0.375 and so alpha 75. Exiting mirrors
        // this and is gone from 0.4 on.
        const double c = qBound(0.0, e, 1.0);
        if (in ? c <= 0.6 : c >= 0.4) {
            b.alpha = 0;
            break;
        }
        b.alpha = int(qBound(0.0, in ? (c - 0.6) * 2.5 : 1 - c * 2.5, 1.0) * b.alpha);
        break;
    }
    case MotionFadeRotate: {
        const double z = snapS(e);
        centreScale(b, in ? 0.5 * z + 0.5 : 1 - 0.5 * z);
        // Entering replaces the rotation, from -90 to 0, while exiting adds up to 90 to the
        // start's 10. int() cuts toward zero, so z = 0.25 gives -67 on entry.
        b.rotation = in ? int(z * 90 - 90) : int(z * 90 + b.rotation);
        b.alpha = in ? int(z * b.alpha) : int((1 - z) * b.alpha);
        break;
    }
    case MotionPress: {
        const double z = snapS(e);
        if (in) {
            b.y += z - 1;
        } else {
            b.y += z * (1 - b.y);
            b.h -= z * b.h;
        }
        break;
    }
    case MotionTwirl: {
        const double z = snapS(s);
        if (in ? z <= 0.5 : z >= 0.5) {
            b.alpha = 0;
            break;
        }
        // The start rotation is replaced, not added to. Adding 0.5 rounds to the nearest degree,
        // and z = 1 gives 1800, five full turns.
        b.rotation = int(z * 1800 + 0.5);
        centreScale(b, in ? (z - 0.5) * 2 * 0.95 + 0.05 : 1 - z * 2 * 0.95);
        break;
    }
    case MotionWarp:
        if (!in) {
            if (s >= 0.5) {
                b.alpha = 0;
                break;
            }
            b.rotation = int(s * 60 + b.rotation);
            centreScale(b, 1 + 4 * s);
            jitter(b, 0.005);
            b.filter = "Zoom Blur";
            b.strength = int(s * 20000);
        } else if (s < 0.5) {
            b.alpha = 0;
        } else {
            if (s < 0.9) {
                b.filter = "Tile Zoom Blur";
                b.strength = int(s * 10000);
            }
            // Between 0.67 and 0.7 the box grows from 1 towards 1.4 times its size, and from 0.7
            // on it shrinks from 1.3 to 1 at the end. Jitter runs only between 0.65 and 0.95, so
            // frames outside that range draw no random numbers.
            if (s > 0.67)
                centreScale(b, s < 0.7 ? 1 + (s - 0.67) / 0.03 * 0.4 : 1.3 - (s - 0.7) * 0.3 / 0.3);
            if (s > 0.65 && s < 0.95)
                jitter(b, 0.01);
        }
        break;
    case MotionWarpZoom:
        if (!in) {
            if (s >= 0.5) {
                b.alpha = 0;
            } else {
                b.filter = "Tile Zoom Blur 1";
                b.strength = int(s * 10000);
            }
        } else if (s < 0.5) {
            b.alpha = 0;
        } else {
            // k falls from 2 to 1, c keeps the box centred across, and d is an extra shift to the
            // left that fades out above s = 0.94. At s = 0.5 the shift in y is half the height,
            // which centres the doubled box.
            const double k = (1 - s) * 2 + 1, c = (b.w - k * b.w) * 0.5, d = b.w * 0.06;
            if (s > 0.94) {
                b.x += c - d * (1 - s) / 0.06;
            } else {
                b.x += c - d;
                b.filter = "Tile Zoom Blur 1";
                b.strength = int(s * 10000);
            }
            b.y -= qMax(0.0, (0.94 - s) / 0.44) * b.h * 0.5;
            b.w *= k;
            b.h *= k;
        }
        break;
    case MotionFlipRoll1: filter("Flip Roll Up"); break;
    case MotionFlipRoll2: filter("Flip Roll Down"); break;
    case MotionFlipRoll3: filter("Flip Roll Left"); break;
    case MotionFlipRoll4: filter("Flip Roll Right"); break;
    case MotionBlurryRoll1: filter("Blurry Roll Down"); break;
    case MotionBlurryRoll2: filter("Blurry Roll Left"); break;
    case MotionBlurryCross1: filter("Blurry Cross Right Up"); break;
    }
    return b;
}

// A triangle wave: from 0 down to -0.05 at e = 0.25, up to 0.05 at 0.75 and back to 0 at the end.
double swingK(double e) { return e < 0.25 ? -0.2 * e : (e < 0.75 ? 0.2 * (e - 0.5) : -0.2 * (e - 1)); }

// The in-clip animations at progress p (t over the run, or over the whole duration for the
// enter/exit family and "Enlarged").
Box expectedPreset(int row, double p, double a)
{
    Box b = fromState(startState());
    const double e = snapS(ease(p, a));
    auto fade = [&](double f) { b.alpha = int(b.alpha * f); };
    switch (row) {
    case MotionRotate: b.rotation = (int(360 * e) % 360 + b.rotation) % 360; break;
    case MotionEnlarged: centreScale(b, (0.4 * e + 1) * 0.8); break;
    case MotionClockwiseRotateZoomIn:
        b.x += (1 - e) * 0.25 * b.w;
        b.y += (1 - e) * 0.25 * b.h;
        b.w *= (e + 1) * 0.5;
        b.h *= (e + 1) * 0.5;
        b.rotation += int(360 * e);
        break;
    case MotionDown1: b.y += 10 * e <= 1 ? 3 * e - 0.3 : std::sin((e - 0.1) * 9.42) * (1 - e) * 0.5; break;
    case MotionDown2:
        fade(p);
        b.y -= (1 - p) * 0.3;
        break;
    case MotionExpansion:
        fade(e);
        // Up to 0.2 a strip of a fifth of the height slides in along x, and afterwards it opens
        // from its middle. Both branches give the same y and height at e = 0.2, so there is no
        // jump.
        if (e <= 0.2) {
            b.x -= 0.2 * (1 - e / 0.2) * b.w;
            b.y += 0.4 * b.h;
            b.h *= 0.2;
        } else {
            const double g = (e - 0.2) / 0.8;
            b.y += (1 - g) * 0.4 * b.h;
            b.h *= 0.8 * g + 0.2;
        }
        break;
    case MotionFadePreset: fade(e); break;
    case MotionSwing: b.x += swingK(e); break;
    case MotionBreath: {
        const double k = swingK(e);
        b.x += k;
        b.y += k;
        // k comes off both sides, so the size changes by 2k. For a small box that would go below
        // zero, hence the limit.
        b.w = qMax(0.0, b.w - 2 * k);
        b.h = qMax(0.0, b.h - 2 * k);
        break;
    }
    case MotionFlicker: fade(std::fabs((1 - 2 * e) * 0.5) + 0.5); break;
    case MotionJump: {
        // Three hops of length 0.5, 0.3 and 0.2, with c the time since take-off. Each v0 is 4.9
        // times its hop's length, such as 4.9 * 0.5 = 2.45, so each hop is back at height 0 when
        // it ends.
        const double c = e < 0.5 ? e : (e < 0.8 ? e - 0.5 : e - 0.8);
        const double v0 = e < 0.5 ? 2.45 : (e < 0.8 ? 1.47 : 0.98);
        b.y -= v0 * c - 4.9 * c * c;
        break;
    }
    case MotionRollLeft:
        b.x -= e * (b.w + 1);
        // One lap is the frame plus the box's width. With w = 0.4, e = 0.5 takes x from 0.2 to
        // -0.5, which is beyond -0.4, and adding 1.4 gives 0.9. As e is at most 1, one wrap is
        // enough.
        if (b.x < -b.w)
            b.x += b.w + 1;
        break;
    case MotionRollRight:
        b.x += e * (b.w + 1);
        if (b.x > 1)
            b.x -= b.w + 1;
        break;
    case MotionRollUp:
        b.y -= e * (b.h + 1);
        if (b.y < -b.h)
            b.y += b.h + 1;
        break;
    case MotionRollDown:
        b.y += e * (b.h + 1);
        if (b.y > 1)
            b.y -= b.h + 1;
        break;
    case MotionBounce: {
        // In units of the box, which keeps its area and centre line (1 / h for a full-frame box).
        const double q = std::sin(e * 6.283185308), w0 = b.w, h0 = b.h;
        // At e = 0.25 q is 1: y goes from 0.3 to 0.35 and h from 0.25 to 0.2, so the bottom edge
        // stays at 0.55. The width then becomes 0.4 * 0.25 / 0.2 = 0.5.
        b.y += 0.2 * q * h0;
        b.h -= (e > 0.5 ? 0.1 : 0.2) * q * h0;
        b.w = w0 * h0 / b.h;
        b.x += (w0 - b.w) * 0.5;
        break;
    }
    case MotionTestMotion: jitter(b, 0.01); break;
    default: {
        // The enter/exit family: rows come as Down Up, Up Down, To Right, To Left pairs per variant.
        const int k = row - MotionDownUp1Enter;
        // k counts from the family's first row: odd means exiting, k / 2 picks the direction, and
        // below 8 is the first variant. For k = 5, k / 2 is 2, so the box exits along x with sigma
        // 1. Reordering the enum would break this.
        const bool in = k % 2 == 0, onX = (k / 2) % 4 >= 2;
        const double sigma = (k / 2) % 2 == 0 ? 1 : -1;
        double &c = onX ? b.x : b.y;
        if (k < 8 && in) {
            // Works from p and not e, so acceleration plays no part. In the first tenth the box
            // slides in from half a frame away while alpha rises from 100 to 200.
            if (p < 0.1) {
                c += sigma * (5 * p - 0.5);
                b.alpha = int(b.alpha + 1000 * p - 100 + 0.5);
            } else {
                c += sigma * std::sin((p - 0.1) * 16) * (1 - p) * 0.03125;
            }
        } else if (k < 8) {
            // Moves up to 0.02 one way, then back past the start to 0.02 - 0.5 * 1.04 = -0.5 at
            // the end. The two pieces meet at e = 0.5.
            if (e < 0.5) {
                c += sigma * 0.04 * e;
            } else {
                c += sigma * (0.02 - (e - 0.5) * 1.04);
                if (onX)
                    fade((1 - e) * 2);
            }
        } else if (in) {
            c += sigma * (0.5 * e - 0.5);
            fade(e);
        } else {
            c -= sigma * 0.5 * e;
            fade(1 - e);
        }
    }
    }
    return b;
}

// expectedTransform has a case for each of these. Its switch has no default, so a row added here
// without a case would be expected to leave the box unchanged.
const int kTransformRows[] = {MotionPushLeft, MotionPushRight, MotionPushUp, MotionPushDown, MotionZoom, MotionFade,
                              MotionFadeRotate, MotionPress, MotionTwirl, MotionWarp, MotionWarpZoom, MotionFlipRoll1,
                              MotionFlipRoll2, MotionFlipRoll3, MotionFlipRoll4, MotionBlurryRoll1, MotionBlurryRoll2,
                              MotionBlurryCross1};

bool wholeDuration(int row) { return row == MotionEnlarged || row >= MotionDownUp1Enter; }

// Runs one row on a frame whose progress is p, with the generator seeded alike on both sides.
OverlayState run(int row, bool transition, bool in, double p, double a, OverlayState *baseAfter = nullptr)
{
    // Built straight from its descriptor, because the name "Fade" alone would not settle which row
    // is meant. The manager is not involved, so the unique_ptr deletes the motioner.
    std::unique_ptr<CWatermarkMotioner> m(new CWatermarkMotioner(&g_motionDescriptors[row]));
    QMotionSettingData st;
    st.flag1 = transition;
    st.flag2 = in;
    st.acceleration = a;
    // The progress divisor is the duration less 40040 for transitions, less the frame step for
    // presets, and the full duration for the whole-duration rows. Adding the same amount leaves
    // 1000000, so a localTime of 250000 means p = 0.25.
    st.duration = qint64(kSpan) + (transition ? kFrameOff : (wholeDuration(row) ? 0 : kStep));
    m->setSettings(st);
    MotionFrame f;
    f.base = f.running = startState();
    f.localTime = qint64(std::llround(p * kSpan));
    f.frameStep = kStep;
    // The tests seed with 11 again before working out the expectation. A rand() call placed
    // between either seed and its use would shift the jitter on one side.
    std::srand(11);
    m->evaluate(&f);
    if (baseAfter)
        *baseAfter = f.base;
    return f.running;
}

// The doubles get a fixed tolerance, since QCOMPARE's relative one does not suit values next to 0.
// Integers must match exactly, so the formulas above also have to truncate where the engine does.
void compare(const OverlayState &got, const Box &want)
{
    QVERIFY2(std::fabs(got.x - want.x) < 1e-9, qPrintable(QString("x %1 vs %2").arg(got.x).arg(want.x)));
    QVERIFY2(std::fabs(got.y - want.y) < 1e-9, qPrintable(QString("y %1 vs %2").arg(got.y).arg(want.y)));
    QVERIFY2(std::fabs(got.width - want.w) < 1e-9, qPrintable(QString("w %1 vs %2").arg(got.width).arg(want.w)));
    QVERIFY2(std::fabs(got.height - want.h) < 1e-9, qPrintable(QString("h %1 vs %2").arg(got.height).arg(want.h)));
    QCOMPARE(got.alpha, want.alpha);
    QCOMPARE(got.rotation, want.rotation);
    QCOMPARE(got.filterName, want.filter);
    QCOMPARE(got.filterStrength, want.strength);
}

void addSamples(const QList<int> &rows, bool bothWays)
{
    for (int row : rows)
        for (int way = 0; way < (bothWays ? 2 : 1); ++way)
            for (double a : {0.0, 0.5})
                for (double p : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                    const QByteArray tag = QByteArray(g_motionDescriptors[row].name) + (way ? " exit" : " enter")
                                           + " a=" + QByteArray::number(a) + " p=" + QByteArray::number(p);
                    QTest::newRow(tag.constData()) << row << (way == 0) << p << a;
                }
}

bool sameState(const OverlayState &a, const OverlayState &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.alpha == b.alpha
           && a.rotation == b.rotation && a.filterName == b.filterName && a.filterStrength == b.filterStrength
           && a.text == b.text && a.textAlignment == b.textAlignment && a.mask == b.mask;
}

} // namespace

// The transform and preset tests run a motion through run(), check that the base half came back
// unchanged, and compare the running half with the formulas above. The remaining tests cover what
// the sampled grid leaves open: known end points and peaks, limits and wrapping, runs too short to
// divide by, and the spread of the random motion.
class TestMotionFormulas : public QObject
{
    Q_OBJECT

private slots:
    void transforms_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("in");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("a");
        QList<int> rows(std::begin(kTransformRows), std::end(kTransformRows));
        addSamples(rows, true);
    }
    void transforms()
    {
        QFETCH(int, row);
        QFETCH(bool, in);
        QFETCH(double, p);
        QFETCH(double, a);
        OverlayState base;
        const OverlayState got = run(row, true, in, p, a, &base);
        QVERIFY(sameState(base, startState()));
        std::srand(11);
        compare(got, expectedTransform(row, in, p, a));
    }

    void presets_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("in");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("a");
        QList<int> rows;
        // Radar is left out because expectedPreset has no case for it and would send it through
        // the default branch, which is meant for the enter/exit family.
        for (int r = MotionRotate; r <= MotionToLeft2Exit; ++r)
            if (r != MotionRadar)
                rows << r;
        addSamples(rows, false);
    }
    void presets()
    {
        QFETCH(int, row);
        QFETCH(double, p);
        QFETCH(double, a);
        OverlayState base;
        const OverlayState got = run(row, false, true, p, a, &base);
        QVERIFY(sameState(base, startState()));
        std::srand(11);
        // "Enlarged" repeats: a full run is its own start again.
        compare(got, expectedPreset(row, row == MotionEnlarged && p == 1.0 ? 0.0 : p, a));
    }

    // Values the curves are known to reach, independent of the formulas above.
    void landmarks()
    {
        OverlayState s = run(MotionPushDown, true, true, 0, 0);
        QCOMPARE(s.y, startState().y - 1);
        s = run(MotionPushDown, true, true, 1, 0);
        QCOMPARE(s.y, startState().y);
        s = run(MotionZoom, true, true, 0.5, 0);
        QVERIFY(std::fabs(s.width - 0.04 * 0.4) < 1e-12);
        QVERIFY(std::fabs(s.x + s.width / 2 - (0.2 + 0.2)) < 1e-12); // centred where it ends
        QCOMPARE(run(MotionTwirl, true, true, 1, 0).rotation, 1800);
        s = run(MotionFlipRoll2, true, false, 0.5, 0);
        QCOMPARE(s.filterStrength, 5000);
        QCOMPARE(s.alpha, 200);
        QCOMPARE(s.filterName, QByteArray("Flip Roll Down"));
        // Warp entering: size kept up to 0.67 of the curve, no filter from 0.9 on.
        for (double p : {0.5, 0.55, 0.58}) {
            s = run(MotionWarp, true, true, p, 0);
            QVERIFY(sCurve(p) <= 0.67);
            QCOMPARE(s.width, 0.4);
        }
        s = run(MotionWarp, true, true, 0.9, 0);
        QVERIFY(s.filterName.isEmpty());
        QCOMPARE(run(MotionRotate, false, true, 1, 0).rotation, 10);
        QCOMPARE(run(MotionFade, true, true, 0.6, 0).alpha, 0);
        QCOMPARE(run(MotionFade, true, false, 0.4, 0).alpha, 0);
    }

    void jumpPeaks()
    {
        const double y0 = startState().y;
        // The times are the middles of the three hops: 0.25, 0.5 + 0.15 and 0.8 + 0.1. A peak is
        // v0 squared over 4 * 4.9, for the first hop 2.45 * 2.45 / 19.6 = 0.30625. Up means a
        // smaller y, hence y0 minus the result.
        QVERIFY(std::fabs(y0 - run(MotionJump, false, true, 0.25, 0).y - 0.30625) < 1e-9);
        QVERIFY(std::fabs(y0 - run(MotionJump, false, true, 0.65, 0).y - 0.11025) < 1e-9);
        QVERIFY(std::fabs(y0 - run(MotionJump, false, true, 0.9, 0).y - 0.049) < 1e-9);
    }

    void breathNeverNegativeAndRollWraps()
    {
        std::unique_ptr<CWatermarkMotioner> m(new CWatermarkMotioner(&g_motionDescriptors[MotionBreath]));
        QMotionSettingData st;
        st.duration = qint64(kSpan) + kStep;
        m->setSettings(st);
        for (double p : {0.0, 0.25, 0.5, 0.6, 0.75, 1.0}) {
            MotionFrame f;
            // Width and height keep their default of 0. At p = 0.25 k is -0.05, which widens the
            // box to 0.1. From 0.5 on k is zero or more, so the width would turn negative without
            // the limit.
            f.running.x = f.running.y = 0.5;
            f.localTime = qint64(p * kSpan);
            f.frameStep = kStep;
            m->evaluate(&f);
            QVERIFY(f.running.width >= 0 && f.running.height >= 0);
            if (p == 0.25)
                QVERIFY(std::fabs(f.running.width - 0.1) < 1e-12);
            if (p >= 0.5)
                QCOMPARE(f.running.width, 0.0);
        }
        m.reset(new CWatermarkMotioner(&g_motionDescriptors[MotionRollRight]));
        m->setSettings(st);
        MotionFrame f;
        // A lap is now 1 + 1 = 2, so the end of the run puts x at 2, beyond 1, and the wrap brings
        // it back to 0.
        f.running.width = 1;
        f.localTime = qint64(kSpan);
        f.frameStep = kStep;
        m->evaluate(&f);
        QCOMPARE(f.running.x, 0.0);
    }

    // A run of one frame or less would divide by zero or a negative length: it shows its end state.
    void shortRunsShowTheEnd_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<qint64>("duration");
        QTest::newRow("rotate, one frame") << int(MotionRotate) << kStep;
        QTest::newRow("jump, none") << int(MotionJump) << qint64(0);
        QTest::newRow("push left, shorter than a frame") << int(MotionPushLeft) << qint64(30000);
        QTest::newRow("twirl, none") << int(MotionTwirl) << qint64(0);
    }
    void shortRunsShowTheEnd()
    {
        QFETCH(int, row);
        QFETCH(qint64, duration);
        std::unique_ptr<CWatermarkMotioner> m(new CWatermarkMotioner(&g_motionDescriptors[row]));
        QMotionSettingData st;
        st.duration = duration;
        m->setSettings(st);
        MotionFrame f;
        f.base = f.running = startState();
        f.frameStep = kStep;
        m->evaluate(&f);
        QVERIFY(std::isfinite(f.running.x) && std::isfinite(f.running.y));
        // Transition rows come before MotionRotate in the table, so the row number picks the
        // formula. Progress 1 is expected although the frame's time is never set.
        const bool transition = row < MotionRotate;
        const Box want = transition ? expectedTransform(row, true, 1, 0) : expectedPreset(row, 1, 0);
        compare(f.running, want);
    }

    // Whole-duration members do nothing at all for a zero duration.
    void zeroDurationLeavesWholeDurationMembersAlone()
    {
        // The motioners keep their default settings, whose duration is 0. Unlike the short runs
        // above, these rows leave the state as it came instead of showing their end.
        for (int row : {int(MotionEnlarged), int(MotionDownUp2Enter), int(MotionToRight1Enter)}) {
            std::unique_ptr<CWatermarkMotioner> m(new CWatermarkMotioner(&g_motionDescriptors[row]));
            MotionFrame f;
            f.base = f.running = startState();
            f.localTime = 5000;
            m->evaluate(&f);
            QVERIFY2(sameState(f.running, startState()), g_motionDescriptors[row].name);
        }
    }

    void testMotionJittersEveryFrame()
    {
        std::unique_ptr<CWatermarkMotioner> m(new CWatermarkMotioner(&g_motionDescriptors[MotionTestMotion]));
        // Seeded once before the loop, so each frame draws new numbers. Each frame also starts
        // again from startState, so offsets do not add up and stay within 0.01. A single draw may
        // be 0, hence one moved frame in ten is enough.
        std::srand(3);
        bool moved = false;
        for (int i = 0; i < 10; ++i) {
            MotionFrame f;
            f.base = f.running = startState();
            m->evaluate(&f);
            QVERIFY(std::fabs(f.running.x - 0.2) <= 0.01 + 1e-12 && std::fabs(f.running.y - 0.3) <= 0.01 + 1e-12);
            moved = moved || f.running.x != 0.2 || f.running.y != 0.3;
        }
        QVERIFY(moved);
    }
};

QTEST_APPLESS_MAIN(TestMotionFormulas)
#include "tst_motion_formulas.moc"
