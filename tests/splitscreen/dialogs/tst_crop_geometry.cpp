// The crop controller on a real file player: presets fitted to the display aspect, the clamping of stored
// rectangles, handle hit tests and drags over a real video window.
#include "CropFixture.h"
#include "player/QBaseVideoWindow.h"
#include "splitscreen/dialogs/QGMCropBorderFrame.h"
#include "splitscreen/dialogs/QGMCropPlayerSetting.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(QRectF)

namespace {

// Reads back the rectangle that was put into effect. The settings hold three: crop_ is what was
// requested, croppan_un_ is what is remembered for the custom preset, and croppan_ is the outcome
// that applySettings writes into the struct it is given.
QRectF applied(const QGMVCCropSettings &s)
{
    return QRectF(s.croppan_left, s.croppan_top, s.croppan_width, s.croppan_height);
}

// Compares each component with an absolute tolerance, in fractions of the picture. A NaN on either
// side makes its comparison false, so a NaN that survives clamping fails the check instead of
// slipping through.
bool close(const QRectF &a, const QRectF &b, double eps = 1e-6)
{
    return std::fabs(a.x() - b.x()) < eps && std::fabs(a.y() - b.y()) < eps && std::fabs(a.width() - b.width()) < eps
           && std::fabs(a.height() - b.height()) < eps;
}

// Formats a rectangle for failure messages with five decimals, which is coarser than the default
// tolerance of close(): a rectangle off by 0.000002 fails yet prints like the expected one.
QByteArray show(const QRectF &r)
{
    return QByteArray::number(r.x(), 'f', 5) + "," + QByteArray::number(r.y(), 'f', 5) + " "
           + QByteArray::number(r.width(), 'f', 5) + "x" + QByteArray::number(r.height(), 'f', 5);
}

// Calls the controller's handlers directly, so no event loop is involved and the point is taken as
// a pane coordinate. As in real Qt events, a move names no changed button and a release no longer
// lists the left button as held. Each move reports the left button as held, even in
// nearMeansFourPixels(), where no press came before.
void mouse(QGMCropPlayerSetting &c, QEvent::Type type, QPoint at)
{
    QMouseEvent e(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    if (type == QEvent::MouseButtonPress)
        c.mousePressEvent(&e);
    else if (type == QEvent::MouseMove)
        c.mouseMoveEvent(&e);
    else
        c.mouseReleaseEvent(&e);
}

} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each data row. The opened
// player is shared by the whole run, while the window, the frame and the controller are rebuilt,
// so a row may change the aspect, the pane size or the player handle without affecting the next
// one.
class TestCropGeometry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void presets_data();
    void presets();
    void storedRectanglesAreClamped_data();
    void storedRectanglesAreClamped();
    void nearMeansFourPixels_data();
    void nearMeansFourPixels();
    void drags_data();
    void drags();
    void zeroSizesNeverDivide_data();
    void zeroSizesNeverDivide();
    void customNeverFits_data();
    void customNeverFits();
    void emptyVideoRectangle();
    void closedPlayerDoesNothing();

private:
    QGMVCCropSettings fullWith(int preset) const;

    // Holds the generated clip. It is a member so that the directory outlives the player, which
    // cleanupTestCase() releases before this object is destroyed.
    QTemporaryDir m_dir;
    QString m_clip;
    vl_handle m_player = nullptr;
    QBaseVideoWindow *m_window = nullptr;
    QGMCropBorderFrame *m_frame = nullptr;
    QGMCropPlayerSetting *m_crop = nullptr;
};

// Opens the clip and checks the sizes that the expected values rest on. The coded picture is 720 x
// 576, or 1.25, and the displayed one 768 x 576, or 4:3. Without that difference, presets 0 and 1
// would give the same rectangle and the fallback to the coded aspect could not be told apart.
void TestCropGeometry::initTestCase()
{
    m_clip = cropfixture::makeAnamorphic(m_dir);
    QVERIFY(!m_clip.isEmpty());
    m_player = cropfixture::openPlayer(m_clip);
    QVERIFY(m_player);
    QCOMPARE(vlPlayerCodedWidth(m_player), 720);
    QCOMPARE(vlPlayerDisplayWidth(m_player), 768);
    QCOMPARE(vlPlayerDisplayHeight(m_player), 576);
}

void TestCropGeometry::cleanupTestCase()
{
    // The handle is still null when initTestCase() stopped before a player was opened.
    if (m_player)
        vlPlayerRelease(m_player);
}

void TestCropGeometry::init()
{
    // A 400 x 400 pane showing the 4:3 picture: the video rectangle is 400 x 300 at (0, 50).
    m_window = new QBaseVideoWindow;
    m_window->resize(400, 400);
    m_window->setVideoSize(768, 576);
    m_window->show();
    // The window may get its final geometry only after show(), so this waits for it. The screen
    // coordinates used in the hit test and drag rows hold only for this exact rectangle.
    QTRY_COMPARE(m_window->renderRect(), QRect(0, 50, 400, 300));
    m_frame = new QGMCropBorderFrame;
    m_frame->resize(400, 400);
    m_crop = new QGMCropPlayerSetting;
    m_crop->setPlayerHandle(m_player);
    m_crop->setVideoWindow(m_window);
    m_crop->setBorderFrame(m_frame);
    m_crop->setDisplayAspect(4.0 / 3.0);
}

void TestCropGeometry::cleanup()
{
    // The controller goes first because it was given pointers to the frame and the window.
    delete m_crop;
    delete m_frame;
    delete m_window;
}

// Sets only the preset and leaves the rest to the struct's defaults. The callers rely on two of
// them: crop_ covers the whole picture, and crop_changed is unset, so a custom preset takes the
// remembered rectangle.
QGMVCCropSettings TestCropGeometry::fullWith(int preset) const
{
    QGMVCCropSettings s;
    s.ratio_type = preset;
    return s;
}

void TestCropGeometry::presets_data()
{
    QTest::addColumn<double>("aspect");
    QTest::addColumn<int>("preset");
    // The ratio is expected unreduced: the display preset reports 768 x 576, not 4:3.
    QTest::addColumn<QSize>("ratio");
    QTest::addColumn<QRectF>("expected");
    const double r = 4.0 / 3.0;
    // R equals the display aspect 4:3: the display preset and 4:3 keep the whole picture.
    QTest::newRow("Original Display") << r << 0 << QSize(768, 576) << QRectF(0, 0, 1, 1);
    // The whole picture shows wider than the coded 1.25: the width shrinks, centred.
    QTest::newRow("Original Resolution") << r << 1 << QSize(720, 576) << QRectF(0.03125, 0, 0.9375, 1);
    // It shows taller than 16:9: the height shrinks, centred; the band is 400 x 225 on screen, 16:9.
    QTest::newRow("16:9") << r << 2 << QSize(16, 9) << QRectF(0, 0.125, 1, 0.75);
    QTest::newRow("4:3 (f = g)") << r << 3 << QSize(4, 3) << QRectF(0, 0, 1, 1);
    // The width is the preset's aspect divided by R: 0.5625 / 1.3333 = 0.421875. Half of the
    // remaining 0.578125 lies on the left, which gives 0.2890625.
    QTest::newRow("9:16") << r << 4 << QSize(9, 16) << QRectF(0.2890625, 0, 0.421875, 1);
    QTest::newRow("3:4") << r << 5 << QSize(3, 4) << QRectF(0.21875, 0, 0.5625, 1);
    // Unusable display aspects fall back to the coded one (1.25) and never divide.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With the fallback, R and the preset are both 1.25, so nothing is cut.
    QTest::newRow("R zero, coded aspect") << 0.0 << 1 << QSize(720, 576) << QRectF(0, 0, 1, 1);
    // The height is 1.25 / 1.3333 = 0.9375, and half of the remaining 0.0625 lies above.
    QTest::newRow("R infinite, 4:3") << inf << 3 << QSize(4, 3) << QRectF(0, 0.03125, 1, 0.9375);
    // The height is 1.25 / 1.7778 = 0.703125, which leaves 0.1484375 above and below.
    QTest::newRow("R undefined, 16:9") << nan << 2 << QSize(16, 9) << QRectF(0, 0.1484375, 1, 0.703125);
}

void TestCropGeometry::presets()
{
    QFETCH(double, aspect);
    QFETCH(int, preset);
    QFETCH(QSize, ratio);
    QFETCH(QRectF, expected);
    m_crop->setDisplayAspect(aspect);
    // Created after setDisplayAspect(), so the single signal expected below has to come from
    // applySettings().
    QSignalSpy aspectSpy(m_crop, &QGMCropPlayerSetting::emitAspectResolutionChange);
    QGMVCCropSettings s = fullWith(preset);
    m_crop->applySettings(0, s);
    QCOMPARE(QSize(s.xratio, s.yratio), ratio);
    QVERIFY2(close(applied(s), expected), show(applied(s)));
    // The requested rectangle stays as asked.
    QCOMPARE(QRectF(s.crop_left, s.crop_top, s.crop_width, s.crop_height), QRectF(0, 0, 1, 1));
    QCOMPARE(aspectSpy.count(), 1);
    QCOMPARE(aspectSpy.at(0).at(0).toSize(), ratio);
    // The overlay shows the applied rectangle on the 400 x 300 video rectangle.
    const QRect onScreen = m_frame->cropRect();
    // A difference of at most 0 means equal to the pixel, with halves rounded up. For 9:16,
    // 0.2890625 * 400 = 115.625 becomes 116.
    QVERIFY(std::abs(onScreen.x() - int(expected.x() * 400 + 0.5)) <= 0);
    // The 50 is the empty band above the picture. For 16:9, 50 + 0.125 * 300 = 87.5 becomes 88.
    QVERIFY(std::abs(onScreen.y() - int(50 + expected.y() * 300 + 0.5)) <= 0);
    // Where R is the pane's own aspect, the rectangle shows at the preset's aspect.
    if (aspect == 4.0 / 3.0) {
        // The tolerance covers rounding to whole pixels: 9:16 is 168.75 pixels wide, and 169 / 300
        // = 0.5633 against 0.5625.
        const double shown = double(onScreen.width()) / onScreen.height();
        QVERIFY2(std::fabs(shown - double(ratio.width()) / ratio.height()) < 0.01, QByteArray::number(shown));
    }
}

void TestCropGeometry::storedRectanglesAreClamped_data()
{
    QTest::addColumn<QRectF>("stored");
    QTest::addColumn<QRectF>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A negative origin moves to 0 and the size is kept. The part that lay outside is not
    // subtracted, or the width would be 0 here.
    QTest::newRow("negative origin") << QRectF(-0.5, -1, 0.5, 0.5) << QRectF(0, 0, 0.5, 0.5);
    // The origin stands and the size is cut to what is left: 1 - 0.8 = 0.2 and 1 - 0.6 = 0.4.
    QTest::newRow("past the picture") << QRectF(0.8, 0.6, 0.9, 2) << QRectF(0.8, 0.6, 0.2, 0.4);
    QTest::newRow("negative size") << QRectF(0.1, 0.1, -0.3, -2) << QRectF(0.1, 0.1, 0, 0);
    // NaN has a different replacement for each role: 0 for an origin and 1 for a size, which
    // together give the whole picture.
    QTest::newRow("NaN everywhere") << QRectF(nan, nan, nan, nan) << QRectF(0, 0, 1, 1);
}

// Sends the same bad rectangle down two paths, conversion from the stored form and
// applySettings(), and expects the same clamped result from both. The custom preset keeps ratio
// fitting from altering the rectangle.
void TestCropGeometry::storedRectanglesAreClamped()
{
    QFETCH(QRectF, stored);
    QFETCH(QRectF, expected);
    // As read from a project file, through the stored form.
    QGMTMCropSetting t;
    t.ratio_type = kCropPresetCustom;
    t.croppan_un_left = t.crop_left = t.croppan_left = stored.x();
    t.croppan_un_top = t.crop_top = t.croppan_top = stored.y();
    t.croppan_un_width = t.crop_width = t.croppan_width = stored.width();
    t.croppan_un_height = t.crop_height = t.croppan_height = stored.height();
    t.resScale = std::numeric_limits<double>::quiet_NaN();
    QGMVCCropSettings s = cropSettingsFromStored(t);
    QVERIFY2(close(applied(s), expected), show(applied(s)));
    QVERIFY2(close(QRectF(s.croppan_un_left, s.croppan_un_top, s.croppan_un_width, s.croppan_un_height), expected),
             "remembered rectangle");
    QCOMPARE(s.resScale, 0.0);
    // And when applied directly, without the stored form.
    QGMVCCropSettings raw;
    raw.ratio_type = kCropPresetCustom;
    // Marks the rectangle as edited, so that the custom preset uses crop_ and not the remembered
    // rectangle.
    raw.crop_changed = true;
    raw.crop_left = stored.x();
    raw.crop_top = stored.y();
    raw.crop_width = stored.width();
    raw.crop_height = stored.height();
    m_crop->applySettings(0, raw);
    QVERIFY2(close(applied(raw), expected), show(applied(raw)));
    // Converting back must keep the clamped values, so that a saved project does not bring the bad
    // ones back.
    const QGMTMCropSetting back = cropSettingsToStored(raw);
    QVERIFY(close(QRectF(back.croppan_left, back.croppan_top, back.croppan_width, back.croppan_height), expected));
}

void TestCropGeometry::nearMeansFourPixels_data()
{
    // The rectangle (0.25, 0.25, 0.5, 0.5) lies at L 100, T 125, R 300, B 275 on screen.
    QTest::addColumn<QPoint>("at");
    // The modes are 0 outside, 9 inside, 1 top-left, 2 bottom-left, 3 left, 4 top-right, 5
    // bottom-right, 6 right, 7 top and 8 bottom. The four-pixel reach is inclusive and applies on
    // both sides of an edge.
    QTest::addColumn<int>("mode");
    QTest::newRow("4 px left of the left edge") << QPoint(96, 200) << 3;
    QTest::newRow("5 px left of the left edge") << QPoint(95, 200) << 0;
    QTest::newRow("4 px inside the left edge") << QPoint(104, 200) << 3;
    QTest::newRow("5 px inside the left edge") << QPoint(105, 200) << 9;
    // This point is 3 pixels from both the left and the top edge. The corner has to win over
    // either edge.
    QTest::newRow("top-left corner") << QPoint(103, 122) << 1;
    QTest::newRow("bottom-left corner") << QPoint(100, 279) << 2;
    QTest::newRow("top-right corner") << QPoint(304, 125) << 4;
    QTest::newRow("bottom-right corner") << QPoint(300, 275) << 5;
    QTest::newRow("right edge") << QPoint(299, 200) << 6;
    QTest::newRow("top edge") << QPoint(200, 121) << 7;
    QTest::newRow("bottom edge") << QPoint(200, 279) << 8;
    QTest::newRow("5 px below the bottom") << QPoint(200, 280) << 0;
}

void TestCropGeometry::nearMeansFourPixels()
{
    QFETCH(QPoint, at);
    QFETCH(int, mode);
    QGMVCCropSettings s = fullWith(kCropPresetCustom);
    // Set in the remembered rectangle because crop_changed is unset, and a custom preset then
    // ignores crop_.
    s.croppan_un_left = s.croppan_un_top = 0.25;
    s.croppan_un_width = s.croppan_un_height = 0.5;
    m_crop->applySettings(0, s);
    QCOMPARE(m_crop->hitTest(at), mode);
    // A move without a press is a hover: it has to set the frame's cursor to match the mode under
    // the pointer.
    mouse(*m_crop, QEvent::MouseMove, at);
    QCOMPARE(m_frame->cursor().shape(), QGMCropPlayerSetting::handleCursor(mode));
}

// Each row presses at one screen point and moves to another. On the 400 x 400 pane a screen point
// maps to ((x - 0) / 400, (y - 50) / 300), so (300, 320) becomes (0.75, 0.9). The whole picture
// has its corners at (0, 50) and (400, 350).
void TestCropGeometry::drags_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QRectF>("start");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<QSize>("pane");
    const QRectF full(0, 0, 1, 1);
    // Free: the corner follows the pointer.
    QTest::newRow("custom bottom-right") << 6 << full << QPoint(400, 350) << QPoint(300, 320)
                                         << QRectF(0, 0, 0.75, 0.9) << QSize(400, 400);
    // 4:3 on a 4:3 picture: the press aspect holds, the larger side wins.
    QTest::newRow("4:3 bottom-right") << 3 << full << QPoint(400, 350) << QPoint(300, 320)
                                      << QRectF(0, 0, 0.9, 0.9) << QSize(400, 400);
    QTest::newRow("4:3 top-left") << 3 << full << QPoint(0, 50) << QPoint(40, 80)
                                  << QRectF(0.1, 0.1, 0.9, 0.9) << QSize(400, 400);
    // The left edge moves to 0.25, so the width is 0.75 and the height follows. The top stays in
    // place, so the height is lost at the bottom.
    QTest::newRow("4:3 left edge") << 3 << full << QPoint(0, 200) << QPoint(100, 200)
                                   << QRectF(0.25, 0, 0.75, 0.75) << QSize(400, 400);
    QTest::newRow("4:3 bottom edge") << 3 << full << QPoint(200, 350) << QPoint(200, 290)
                                     << QRectF(0, 0, 0.8, 0.8) << QSize(400, 400);
    // The pointer asks for a width of 0.9 and a height of 0.8. The larger one sets both, and the
    // top-right corner stays fixed.
    QTest::newRow("4:3 bottom-left") << 3 << full << QPoint(0, 350) << QPoint(40, 290)
                                     << QRectF(0.1, 0, 0.9, 0.9) << QSize(400, 400);
    // Here the height wins: the pointer gives a width of 0.85 and a height of 0.9.
    QTest::newRow("4:3 top-right") << 3 << full << QPoint(400, 50) << QPoint(340, 80)
                                   << QRectF(0, 0.1, 0.9, 0.9) << QSize(400, 400);
    QTest::newRow("4:3 right edge") << 3 << full << QPoint(400, 200) << QPoint(300, 200)
                                    << QRectF(0, 0, 0.75, 0.75) << QSize(400, 400);
    QTest::newRow("4:3 top edge") << 3 << full << QPoint(200, 50) << QPoint(200, 110)
                                  << QRectF(0, 0.2, 0.8, 0.8) << QSize(400, 400);
    // Past the opposite corner: 0.02 as a ratio, then 20 screen pixels, win.
    QTest::newRow("custom top-left past the end") << 6 << full << QPoint(0, 50) << QPoint(500, 420)
                                                  << QRectF(0.95, 1 - 20.0 / 300, 0.05, 20.0 / 300) << QSize(400, 400);
    // With a preset the minimum has the video rectangle's shape (26 x 20), then the press aspect holds.
    QTest::newRow("4:3 top-left past the end") << 3 << full << QPoint(0, 50) << QPoint(500, 420)
                                               << QRectF(1 - 20.0 / 300, 1 - 20.0 / 300, 20.0 / 300, 20.0 / 300)
                                               << QSize(400, 400);
    // Moving never leaves the picture.
    const QRectF half(0.25, 0.25, 0.5, 0.5);
    // The pointer travels by +1 and -1.33 of the picture. The origin stops at 0.5 and 0 and the
    // size is untouched, so a move never shrinks the rectangle.
    QTest::newRow("move past the right top") << 6 << half << QPoint(200, 200) << QPoint(600, -200)
                                             << QRectF(0.5, 0, 0.5, 0.5) << QSize(400, 400);
    QTest::newRow("move past the left bottom") << 3 << half << QPoint(200, 200) << QPoint(-300, 900)
                                               << QRectF(0, 0.5, 0.5, 0.5) << QSize(400, 400);
    // On a pane wide enough that 20 px is less than 0.02 of the picture, 0.02 is the limit.
    QTest::newRow("custom top-left past the end, wide pane")
        << 6 << full << QPoint(0, 200) << QPoint(1700, 1500) << QRectF(0.98, 0.98, 0.02, 0.02) << QSize(1600, 1600);
}

// Plays one press, move and release, then checks the final rectangle as read from the controller
// along with the limits common to all rows.
void TestCropGeometry::drags()
{
    QFETCH(int, preset);
    QFETCH(QRectF, start);
    QFETCH(QPoint, press);
    QFETCH(QPoint, to);
    QFETCH(QRectF, expected);
    QFETCH(QSize, pane);
    // Runs before the settings are applied, since the row's press point refers to this pane. At
    // 1600 x 1600 the picture is 1600 x 1200 at (0, 200), so 20 pixels are 0.0125 and 0.0167 of
    // it, both below 0.02.
    if (pane != m_window->size()) {
        m_window->resize(pane);
        m_window->setVideoSize(768, 576);
        m_frame->resize(pane);
    }
    QGMVCCropSettings s = fullWith(preset);
    // Makes the custom rows start from crop_ and not from the remembered rectangle.
    s.crop_changed = true;
    s.crop_left = start.x();
    s.crop_top = start.y();
    s.crop_width = start.width();
    s.crop_height = start.height();
    m_crop->applySettings(0, s);
    QVERIFY2(close(applied(s), start), show(applied(s)));

    // Created after applySettings(), so that only signals from the drag are counted.
    QSignalSpy changes(m_crop, &QGMCropPlayerSetting::emitCropAreaChange);
    mouse(*m_crop, QEvent::MouseButtonPress, press);
    // If the press grabbed nothing, the rest of the row would test no drag at all.
    QVERIFY(m_crop->dragMode() != 0);
    mouse(*m_crop, QEvent::MouseMove, to);
    mouse(*m_crop, QEvent::MouseButtonRelease, to);
    QCOMPARE(m_crop->dragMode(), 0);
    // The press, the single move and the release together emit two changes. An added signal in any
    // of the three handlers shows up here.
    QCOMPARE(changes.count(), 2);
    QGMVCCropSettings now;
    m_crop->cropSettings(now);
    QVERIFY2(close(applied(now), expected), show(applied(now)));
    QVERIFY(now.crop_changed);
    QVERIFY(now.croppan_left >= 0 && now.croppan_top >= 0);
    // The small allowance is for floating-point sums such as 0.95 + 0.05.
    QVERIFY(now.croppan_left + now.croppan_width <= 1 + 1e-9 && now.croppan_top + now.croppan_height <= 1 + 1e-9);
    const QRect onScreen = m_frame->cropRect();
    // The 20-pixel minimum holds on every pane. On the wide one 0.02 is the stricter limit, giving
    // about 32 x 24 pixels.
    QVERIFY(onScreen.width() >= 20 && onScreen.height() >= 20);
}

void TestCropGeometry::zeroSizesNeverDivide_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QRectF>("requested");
    QTest::newRow("zero width, 4:3") << 3 << QRectF(0.2, 0.2, 0, 0.5);
    QTest::newRow("zero height, 16:9") << 2 << QRectF(0.2, 0.2, 0.5, 0);
    QTest::newRow("zero width typed, 9:16") << 4 << QRectF(0.5, 0.1, 0, 0.3);
}

// Fitting to a ratio needs the aspect of the requested rectangle, which a zero side leaves
// undefined. The outcome has to be the same for each of the three values passed as the first
// argument.
void TestCropGeometry::zeroSizesNeverDivide()
{
    QFETCH(int, preset);
    QFETCH(QRectF, requested);
    for (int mode : {0, 1, 2}) {
        QGMVCCropSettings s = fullWith(preset);
        s.crop_changed = true;
        s.crop_left = requested.x();
        s.crop_top = requested.y();
        s.crop_width = requested.width();
        s.crop_height = requested.height();
        m_crop->applySettings(mode, s);
        // Nothing to fit: the requested rectangle stands, every value finite and inside the picture.
        QVERIFY2(close(applied(s), requested), show(applied(s)) + " mode " + QByteArray::number(mode));
        // A division by a zero side would leave an infinity or a NaN, and isfinite() catches both.
        // The requested size is checked along with the applied rectangle.
        for (double v : {s.croppan_left, s.croppan_top, s.croppan_width, s.croppan_height, s.crop_width,
                         s.crop_height})
            QVERIFY(std::isfinite(v) && v >= 0 && v <= 1);
    }
}

void TestCropGeometry::customNeverFits_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QRectF>("expected");
    // After an edit the requested rectangle, however shaped; else the remembered one.
    QTest::newRow("edited") << true << QRectF(0.1, 0.1, 0.3, 0.7);
    QTest::newRow("loaded") << false << QRectF(0.2, 0.25, 0.5, 0.4);
}

// The requested rectangle is 0.3 x 0.7 and the remembered one 0.5 x 0.4, so the result shows which
// one was taken. In both rows crop_ has to come back unchanged, even when the remembered rectangle
// is applied.
void TestCropGeometry::customNeverFits()
{
    QFETCH(bool, edited);
    QFETCH(QRectF, expected);
    QGMVCCropSettings s = fullWith(kCropPresetCustom);
    s.crop_changed = edited;
    s.crop_left = s.crop_top = 0.1;
    s.crop_width = 0.3;
    s.crop_height = 0.7;
    s.croppan_un_left = 0.2;
    s.croppan_un_top = 0.25;
    s.croppan_un_width = 0.5;
    s.croppan_un_height = 0.4;
    m_crop->applySettings(0, s);
    // A custom preset has no ratio, which is reported as 0 by 0.
    QCOMPARE(QSize(s.xratio, s.yratio), QSize(0, 0));
    QVERIFY2(close(applied(s), expected), show(applied(s)));
    QVERIFY2(close(QRectF(s.crop_left, s.crop_top, s.crop_width, s.crop_height), QRectF(0.1, 0.1, 0.3, 0.7)),
             "requested rectangle");
}

void TestCropGeometry::emptyVideoRectangle()
{
    // No picture on screen yet: the minimums are plain 20 px, and a drag measures nothing.
    // A pane one pixel wide leaves the 4:3 picture no height at all.
    m_window->resize(1, 400);
    m_window->setVideoSize(768, 576);
    // At 4:3, a width of 1 allows a height of only 0.75, less than one whole pixel.
    QVERIFY(m_window->renderRect().isEmpty());
    QGMVCCropSettings s = fullWith(3);
    m_crop->applySettings(0, s);
    QCOMPARE(m_crop->minimumScreenSize(), QSize(20, 20));
    // With no video rectangle to take a shape from, the minimum has the coded aspect: 20 * 1.25 =
    // 25.
    QCOMPARE(m_crop->minimumVideoSize(), QSize(25, 20));
    const QRectF before = applied(s);
    // Turning pointer travel into a fraction would divide by the empty rectangle's size, so the
    // whole gesture has to leave the applied rectangle as it was and end with no drag active.
    mouse(*m_crop, QEvent::MouseButtonPress, m_window->renderRect().topLeft());
    mouse(*m_crop, QEvent::MouseMove, QPoint(30, 40));
    mouse(*m_crop, QEvent::MouseButtonRelease, QPoint(30, 40));
    QGMVCCropSettings now;
    m_crop->cropSettings(now);
    QVERIFY2(close(applied(now), before), show(applied(now)));
    QCOMPARE(m_crop->dragMode(), 0);
}

// The player exists but has no file open, so there are no picture sizes to fit to. applySettings()
// has to return without a signal and without filling in the ratio: preset 2 would otherwise set
// xratio to 16.
void TestCropGeometry::closedPlayerDoesNothing()
{
    vl_handle empty = vlPlayerCreate(VL_PLAYER_FILE);
    m_crop->setPlayerHandle(empty);
    QSignalSpy changes(m_crop, &QGMCropPlayerSetting::emitCropAreaChange);
    QGMVCCropSettings s = fullWith(2);
    m_crop->applySettings(0, s);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(s.xratio, 0);
    QVERIFY(m_crop->videoSize().isEmpty());
    QVERIFY(m_crop->minimumVideoSize().isEmpty());
    vlPlayerRelease(empty);
}

// Supplies main() with the application object that the widgets need. The moc output is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCropGeometry)
#include "tst_crop_geometry.moc"
