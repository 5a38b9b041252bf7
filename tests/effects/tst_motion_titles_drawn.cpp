// Titles moved by motion presets, drawn by the real engine at 1080p through the clip's overlay hook:
// the drawn text must sit, scale, turn and fade as the motion's overlay state says.
#include "effects/CWKMotionerManager.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QMotionSettings.h"
#include "engine/QWatermarkMotionManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "workarea/QTextRenderSettings.h"

#include <QImage>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr qint64 kSecond = 1000000;

QImage frameImage(vl_handle f)
{
    QImage img(vlFrameWidth(f), vlFrameHeight(f), QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(img.scanLine(y), static_cast<const uchar *>(vlFramePlaneData(f, 0)) + y * vlFramePlaneStride(f, 0),
                    size_t(img.width()) * 4);
    return img;
}

// Bounding box of the pixels brighter than the threshold over the black ground.
QRect litBox(const QImage &img, int threshold, const QRect &within = QRect())
{
    const QRect area = within.isNull() ? img.rect() : within.intersected(img.rect());
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(row[x]) > threshold) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

int brightest(const QImage &img, const QRect &area)
{
    int best = 0;
    const QRect a = area.intersected(img.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            best = std::max(best, qGray(img.pixel(x, y)));
    return best;
}

void dump(const QImage &img, const QString &name)
{
    if (qEnvironmentVariableIsSet("MOTION_DUMP"))
        img.save(QString::fromLocal8Bit(qgetenv("MOTION_DUMP")) + "/" + name + ".png");
}

QBaseMediaInfo motionInfo(const char *name, bool transition, bool enter, qint64 start, qint64 duration = kSecond)
{
    QBaseMediaInfo info;
    info.mType = 11;
    info.mSubType = 4;
    info.mMotionEffectName = QString::fromUtf8(name);
    QMotionSettingData r;
    r.flag1 = transition;
    r.flag2 = enter;
    r.startTime = start;
    r.duration = duration;
    info.setMotionData(r);
    return info;
}

// A white title on a black 1080p canvas, drawn by the engine through the clip's overlay hook.
struct Title
{
    QMediaBlockChunk clip;
    QStdTextSetting settings;
    vl_handle comp = nullptr, node = nullptr;
    int hookUser = 1;

    Title(const QByteArray &text, int asstype, double boxW = 0, double boxH = 0, qint64 length = 2 * kSecond)
    {
        comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(comp, kW, kH);
        vlCompSetVideoNodeCount(comp, 1);
        node = vlCompVideoNode(comp, 0);
        vlTextSetSize(node, 96); // the style the overlay text is drawn in
        clip.setMediaSettings(&settings);
        settings.setBlockChunk(&clip);
        settings.setCanvasSize(kW, kH);
        QBaseMediaInfo info;
        info.mType = 4;
        info.mTextEffectFlag = true;
        QTextSettingData t;
        t.text = text;
        t.scale_x = t.scale_y = 100.0;
        t.asstype = asstype;
        t.box_width = boxW;
        t.box_height = boxH;
        info.setTextData(t);
        settings.initFromMediaInfo(info);
        vlNodeBindUser(node, &clip);
        vlCompSetRenderHook(comp, &renderClipOverlay, &hookUser);
        manager()->setBlockTimes(0, length, 0, 0);
    }
    ~Title()
    {
        vlPlayerRelease(comp);
        clip.setMediaSettings(nullptr);
    }
    QWatermarkMotionManager *manager() { return settings.watermarkMotionManager(); }
    QImage render(qint64 t)
    {
        vl_handle f = vlCompRenderFrame(comp, t);
        if (!f)
            return QImage();
        QImage img = frameImage(f);
        vlFrameRelease(f);
        return img;
    }
};

} // namespace

class TestMotionTitlesDrawn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        vlEngineInit(-1);
        registerMediaInfoType();
    }

    // "Rich Tick Enter" over 3 s on a centred title: the script it writes is laid out in its own
    // frame, so the title sits in the middle of the frame; each character fades in after the one
    // before it and rises from below to its resting line as the motion's formula says.
    void tickTitleRisesCentred()
    {
        Title title("HHH", 34, 0, 0, 4 * kSecond);
        constexpr qint64 D = 3 * kSecond;
        QVideoMotionSetting *motion = title.manager()->addMotion(motionInfo("Rich Tick Enter", false, true, 0, D));
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();

        // Near the end all three characters show, the first two settled on their line.
        const QImage rest = title.render(D - kSecond / 20);
        dump(rest, "tick_end");
        QCOMPARE(title.manager()->overlayState().textAlignment, 1); // the motion wrote a script
        const QRect whole = litBox(rest, 60);
        QVERIFY2(whole.width() > 60, "the title is drawn");
        const QRect line = litBox(rest, 60, QRect(whole.left(), 0, whole.width() / 3, kH));
        // Centred on the frame: across by the whole title, down by a settled character (capitals sit a
        // little above the middle of the line's box).
        QVERIFY2(std::abs(QRectF(whole).center().x() - kW / 2.0) <= 2 && std::abs(QRectF(line).center().y() - kH / 2.0) <= 8,
                 qPrintable(QString("drawn around %1,%2").arg(QRectF(whole).center().x()).arg(QRectF(line).center().y())));

        const int n = 3;
        const double Hs = 288.0 * textRenderFactor(), K = 0.04 * Hs, C = 0.2 * Hs, toFrame = kH / Hs;
        const qint64 u = D / (n + 1), F = 2 * u;
        const int charW = whole.width() / n;
        qint64 appeared[n] = {-1, -1, -1};
        for (qint64 t = kSecond / 20; t < D; t += kSecond / 10) {
            const QImage img = title.render(t);
            for (int i = 0; i < n; ++i) {
                const QRect column(whole.left() + i * charW, 0, charW, kH);
                const qint64 L = i * u, M = qint64(L + 0.9 * F + 0.5), N = L + F;
                int Q = 0;
                if (t < L)
                    Q = int(C - K);
                else if (t < M)
                    Q = int(C - K - double(t - L) / double(M - L) * C);
                else if (t < N)
                    Q = int(K * double(t - M) / double(N - M) - K);
                const int opacity = t < L ? 0 : t < N ? 255 - int(255 - double(t - L) / F * 255) : 255;
                const QRect got = litBox(img, std::min(20, opacity / 3), column);
                const QString at = QString("t=%1 character %2 opacity %3 offset %4 drawn top %5")
                                       .arg(t).arg(i).arg(opacity).arg(Q).arg(got.top());
                if (opacity < 30) {
                    QVERIFY2(got.isNull() || brightest(img, column) < 40, qPrintable(at));
                    continue;
                }
                QVERIFY2(!got.isNull(), qPrintable(at));
                if (appeared[i] < 0)
                    appeared[i] = t;
                // Its own line, shifted by the script's offset (script pixels scaled to the frame).
                QVERIFY2(std::abs(got.top() - (line.top() + Q * toFrame)) <= 2, qPrintable(at));
                QVERIFY2(std::abs(brightest(img, column) - opacity) <= 3,
                         qPrintable(at + QString(" brightest %1").arg(brightest(img, column))));
            }
            if (t == kSecond * 11 / 20)
                dump(img, "tick_mid");
        }
        // The characters come in one after another.
        QVERIFY2(appeared[0] >= 0 && appeared[0] < appeared[1] && appeared[1] < appeared[2],
                 qPrintable(QString("%1 %2 %3").arg(appeared[0]).arg(appeared[1]).arg(appeared[2])));
    }
};

QTEST_MAIN(TestMotionTitlesDrawn)
#include "tst_motion_titles_drawn.moc"
