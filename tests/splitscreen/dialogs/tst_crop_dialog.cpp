// "Crop Edit" as a real dialog under Xvfb with a window manager, on a clip of a real timeline: the preset, a handle
// drag and a typed width end in the rectangle that the ffmpeg command cuts out of the same frame, in the dialog's
// left pane and in the preview composition; Cancel restores, reopening after an aspect change gives Custom, the
// preset choice reaches a local analytics collector, and the form's typed sizes are capped or refused.
#include "CropFixture.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/records/QClipSettingData.h"
#include "engine/QMediaBlockRefresh.h"
#include "library/data/QGMTMMediaData.h"
#include "online/QGMGAManager.h"
#include "splitscreen/dialogs/QGMCropBorderFrame.h"
#include "splitscreen/dialogs/QGMCropOperationWidget.h"
#include "splitscreen/dialogs/QGMCropPlayerSetting.h"
#include "splitscreen/dialogs/QGMCropPlayerWidget.h"
#include "splitscreen/dialogs/QGMCropSettingWidget.h"
#include "splitscreen/dialogs/QVideoCropEditDlg.h"
#include "tests/engine/TimelineFixture.h"
#include "tests/online/OnlineTestEnv.h"
#include "tests/online/OnlineTestServer.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMLineEdit.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <memory>

#include "tests/recorder/common/X11TestDisplay.h"
#include "tests/recorder/panels/XTestPointer.h"

namespace {

// Drives the crop dialog through its widgets, the keyboard and a real X pointer, and compares the
// outcome with what ffmpeg cuts. One clip is made for all tests; openDialog() builds a new
// timeline, block, library record and dialog around it, and cleanup() takes them down again. The
// crop is followed as fractions of the picture through the controller, the clip's settings and the
// library record. Pictures from the player, the composition and ffmpeg become RGB32 images and are
// compared by their mean difference.
constexpr int kW = 320, kH = 180;

// One frame of the clip cut by the ffmpeg command (and scaled when asked), as an RGB32 image.
QImage ffmpegCrop(const QString &clip, const QRect &crop, const QSize &scaleTo = QSize())
{
    // The crop filter takes width, height, x, y, unlike QRect's constructor: QRect(60, 15, 200,
    // 150) becomes crop=200:150:60:15.
    QString filter = QStringLiteral("crop=%1:%2:%3:%4").arg(crop.width()).arg(crop.height()).arg(crop.x()).arg(crop.y());
    QSize size = crop.size();
    if (scaleTo.isValid()) {
        filter += QStringLiteral(",scale=%1:%2").arg(scaleTo.width()).arg(scaleTo.height());
        size = scaleTo;
    }
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", clip, "-vf", filter, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                       "bgra", "-"});
    // Also false when ffmpeg cannot be started. Each failure returns a null image, which callers
    // must not take for a picture.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QImage();
    const QByteArray raw = p.readAllStandardOutput();
    // The row copies below read exactly this many bytes, 120000 for 200 x 150, so a short or long
    // output is refused first.
    if (raw.size() != size.width() * size.height() * 4)
        return QImage();
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        memcpy(out.scanLine(y), raw.constData() + y * size.width() * 4, size_t(size.width()) * 4);
    return out;
}

// Mean absolute difference per channel; a large value when the sizes differ.
double difference(const QImage &a, const QImage &b)
{
    // 1e9 is above the limit of each caller, so a null or wrongly sized picture fails instead of
    // being compared in part.
    if (a.isNull() || a.size() != b.size())
        return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // One channel off by 12 everywhere gives 12 / 3 = 4.0, which the left-pane check just refuses.
    return sum / (3.0 * a.width() * a.height());
}

// The player's picture on show (crop applied), upright.
QImage shownPicture(vl_handle player)
{
    vl_handle pic = vlPlayerTakePicture(player, 0, 0, 288);
    if (!pic)
        return QImage();
    const int w = vlPictureWidth(pic), h = vlPictureHeight(pic);
    QImage out(w, h, QImage::Format_RGB32);
    const auto *data = static_cast<const uchar *>(vlPictureData(pic));
    // The player's rows run from bottom to top, so row y is taken from row h - 1 - y. They are
    // copied because the picture goes back to the player right after.
    for (int y = 0; y < h; ++y)
        memcpy(out.scanLine(y), data + size_t(h - 1 - y) * w * 4, size_t(w) * 4);
    vlPlayerReturnPicture(player, pic);
    return out;
}

// Expects top-down rows without padding, w x h x 4 bytes in all; the image owns its copy.
QImage fromBgra(const QByteArray &rows, int w, int h)
{
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        memcpy(out.scanLine(y), rows.constData() + y * w * 4, size_t(w) * 4);
    return out;
}

QRectF applied(const QGMVCCropSettings &s)
{
    return QRectF(s.croppan_left, s.croppan_top, s.croppan_width, s.croppan_height);
}

QRectF cropf(QBaseMediaSettings *settings)
{
    QVideoSettingData v;
    settings->videoSetting(v, false);
    return QRectF(v.cropf_left, v.cropf_top, v.cropf_width, v.cropf_height);
}

// The tolerance is absolute, since edges here are often exactly 0, where a relative one has
// nothing to scale by. The default suits values passed on unchanged; a wider one asks whether a
// crop really moved.
bool near(const QRectF &a, const QRectF &b, double eps = 1e-9)
{
    return std::fabs(a.x() - b.x()) < eps && std::fabs(a.y() - b.y()) < eps && std::fabs(a.width() - b.width()) < eps
           && std::fabs(a.height() - b.height()) < eps;
}

// Selecting first makes the typed text replace the old. The keys pass through the field's
// validator, and on Return QLineEdit reports the edit as finished only if the text is acceptable.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// A drag with the real pointer between two points of a window.
void dragOn(QWidget *window, const QPoint &from, const QPoint &to)
{
    XTestPointer pointer;
    const QPoint a = window->mapToGlobal(from), b = window->mapToGlobal(to);
    pointer.moveTo(a);
    pointer.press();
    pointer.dragTo(a, b, 6);
    pointer.release();
    // Pointer events travel through the X server, so the event loop has to run before the window
    // has handled them.
    QTest::qWait(50);
}

} // namespace

class TestCropDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cropEqualsFfmpeg();
    void cancelAfterDragRestores_data();
    void cancelAfterDragRestores();
    void reopenAfterAspectChangeGivesCustom();
    void typedSizes_data();
    void typedSizes();
    void unusableRecordOpensAtCodedSize();
    void volumeReachesThePlayerOnlyWhenItChanges();

private:
    // The clip on a 320 x 180 timeline, with its library instance; the dialog opened as the work area does.
    void openDialog();
    // Asks the dialog each time, because some tests destroy m_dialog and open another; a pointer
    // kept across that would dangle.
    QGMCropPlayerSetting *controller() const { return m_dialog->operationWidget()->cropController(); }

    QTemporaryDir m_dir;
    QString m_clip;
    std::unique_ptr<OnlineTestEnv> m_env;
    std::unique_ptr<TimelineFixture> m_timeline;
    QMediaBlockChunk *m_block = nullptr;
    QGMTMVideoData *m_resource = nullptr;
    // Declared last so that it is destroyed first, before the timeline whose block it edits.
    std::unique_ptr<QVideoCropEditDlg> m_dialog;
};

void TestCropDialog::initTestCase()
{
    m_clip = m_dir.filePath("wide.mp4");
    // The clip measures kW x kH, so fractions convert to the same pixels in clip and canvas. With
    // -qp 0 x264 is lossless, which keeps compression errors out of the picture comparisons.
    QVERIFY(samples::make(m_clip, {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25", "-t", "1", "-pix_fmt",
                                   "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0"}));
    m_env = std::make_unique<OnlineTestEnv>();
}

// QtTest calls this after each test and each data row, also after a failure. The dialog goes first
// because it was given the block and its settings.
void TestCropDialog::cleanup()
{
    m_dialog.reset();
    m_timeline.reset();
    m_block = nullptr;
    m_resource = nullptr;
}

// Call it once per test: it replaces the timeline before the dialog, so a dialog still open would
// lose its block.
void TestCropDialog::openDialog()
{
    m_timeline = std::make_unique<TimelineFixture>(kW, kH);
    m_block = m_timeline->addVideo(m_timeline->addTrack(), m_clip, 0, 1000000, 0, 1000000);
    m_resource = new QGMTMVideoData;
    m_resource->setFilePath(m_clip);
    m_resource->setSize(kW, kH);
    auto *controller = new QResourceDataController(m_resource);
    m_block->setMediaDataController(controller);
    controller->release();
    QVERIFY(m_block->mediaSettings());
    QMediaFormatInfo format;
    format.width = kW;
    format.height = kH;
    m_dialog = std::make_unique<QVideoCropEditDlg>(format);
    m_dialog->setMediaData(m_block, m_block->mediaSettings());
    // The resource has no name: the band keeps the dialog's own title.
    QCOMPARE(m_dialog->titleText(), QStringLiteral("Crop Edit"));
    m_dialog->setVolume(40);
    m_dialog->move(100, 80);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    // Loading ends and the overlay appears only while events are processed, so both are polled.
    // Tests that use the form or the overlay right after openDialog() depend on these waits.
    QTRY_VERIFY(m_dialog->operationWidget()->settingWidget()->isLoaded());
    QTRY_VERIFY(m_dialog->operationWidget()->playerWidget()->cropOverlay()->isVisible());
    QCOMPARE(m_dialog->playerWidget()->volume(), 40u);
}

void TestCropDialog::cropEqualsFfmpeg()
{
    OnlineTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    // Points the collector at the local server before the analytics start, so that the request
    // checked below arrives there.
    m_env->set({{QStringLiteral("endpoints/collector"), server.baseUrl()},
                {QStringLiteral("network/caFile"), server.caFile()}});
    QGMGAManager *analytics = QGMGAManager::instance();
    analytics->init(QStringLiteral("00E04C680012+97000"), QStringLiteral("Quorvel Cutbench"), QString(),
                    QStringLiteral("UA-123456789-1"));
    const QString config = m_dir.filePath("GAConfigure.dat");
    {
        // Leaving the inner scope closes the file, which flushes it to disk before loadConfig()
        // reads it.
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<r><e id=\"48\" enable=\"1\" name=\"Crop 4:3\"/><e id=\"45\" enable=\"1\" name=\"Crop display\"/></r>");
    }
    analytics->loadConfig(config);

    openDialog();
    QGMCropSettingWidget *form = m_dialog->operationWidget()->settingWidget();
    QGMCropBorderFrame *overlay = m_dialog->operationWidget()->playerWidget()->cropOverlay();
    QCOMPARE(form->m_cbbAspectRatio->currentIndex(), 0);

    // "4:3" on the 16:9 clip: the width shrinks to 0.75, centred.
    form->m_cbbAspectRatio->setCurrentIndex(3);
    // QComboBox sends activated() only for a choice by the user, not for setCurrentIndex(), so the
    // test sends it as a click would.
    emit form->m_cbbAspectRatio->activated(3);
    QGMVCCropSettings s;
    controller()->cropSettings(s);
    // 4:3 at the full height of 180 is 240 px wide: 240 / 320 = 0.75, which leaves (1 - 0.75) / 2
    // = 0.125 on each side.
    QVERIFY(near(applied(s), QRectF(0.125, 0, 0.75, 1)));
    // The crop pane keeps the picture's own shape; the overlay's rectangle shows at 4:3 over it.
    const QRect picture = m_dialog->operationWidget()->playerWidget()->rightPane()->renderRect();
    QVERIFY(std::fabs(double(picture.width()) / picture.height() - 16.0 / 9.0) < 0.01);
    QTRY_VERIFY(std::fabs(double(overlay->cropRect().width()) / overlay->cropRect().height() - 4.0 / 3.0) < 0.02);
    QCOMPARE(form->m_leCropArea_W->text(), QStringLiteral("240"));
    QCOMPARE(form->m_leCropArea_H->text(), QStringLiteral("180"));
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 20000);
    // %20 and %3A are the encoded space and colon of "Crop 4:3", the name the configuration above
    // gives to id 48.
    QVERIFY2(server.requests().at(0).path.contains(QStringLiteral("&ea=Crop%204%3A3")),
             qPrintable(server.requests().at(0).path));

    // The bottom-right handle pulled up and left on the overlay window keeps the 4:3 shape.
    const QRect before = overlay->cropRect();
    // 2 px inside the corner: the corner itself lies on the overlay's bottom edge.
    const QPoint handle = before.topLeft() + QPoint(before.width(), before.height()) - QPoint(2, 2);
    QCOMPARE(controller()->hitTest(handle), 5);
    // The handle's position is used both on the overlay and in the controller's hit test, so the
    // overlay must sit exactly on the pane.
    QCOMPARE(overlay->geometry().topLeft(),
             m_dialog->operationWidget()->playerWidget()->rightPane()->mapToGlobal(QPoint(0, 0)));
    dragOn(overlay, handle, handle - QPoint(60, 40));
    // The macro evaluates the whole expression on each try, so the comma fetches fresh settings
    // before testing the flag.
    QTRY_VERIFY((controller()->cropSettings(s), s.crop_changed));
    QCOMPARE(controller()->dragMode(), 0);
    // The fractions refer to sides of different length, so the shape is compared in pixels: 0.75 x
    // 320 over 1 x 180 is 4:3.
    QVERIFY2(std::fabs(s.croppan_width * kW / (s.croppan_height * kH) - 4.0 / 3.0) < 0.01,
             qPrintable(QString::number(s.croppan_width * kW / (s.croppan_height * kH))));
    QVERIFY(s.croppan_width < 0.75);

    // A typed width: the height follows the preset.
    typeInto(form->m_leCropArea_W, QStringLiteral("200"));
    // s is a copy and has to be fetched again. At 4:3 a width of 200 gives 150; the fractions 200
    // / 320 and 150 / 180 must round back to those pixels below.
    controller()->cropSettings(s);
    QCOMPARE(form->m_leCropArea_W->text(), QStringLiteral("200"));
    QCOMPARE(form->m_leCropArea_H->text(), QStringLiteral("150"));
    const QRect pixels(qRound(s.croppan_left * kW), qRound(s.croppan_top * kH), qRound(s.croppan_width * kW),
                       qRound(s.croppan_height * kH));
    QCOMPARE(pixels.size(), QSize(200, 150));

    // The left pane shows the cut of the first frame.
    vl_handle player = m_dialog->operationWidget()->engineHandle();
    // Paused before seeking, so that playback does not move on from the first frame, the one
    // ffmpeg cuts.
    vlPlayerPause(player);
    vlPlayerSeek(player, 0);
    const QImage left = shownPicture(player);
    const QImage expected = ffmpegCrop(m_clip, pixels);
    QVERIFY(!expected.isNull());
    // Saved before the comparison, so both pictures are there to look at when it fails.
    left.save(QDir(CB_BINARY_DIR).filePath("crop_dialog_left.png"));
    expected.save(QDir(CB_BINARY_DIR).filePath("crop_dialog_ffmpeg.png"));
    QVERIFY2(difference(left, expected) < 4.0, qPrintable(QString::number(difference(left, expected))));
    QTest::qWait(100);
    // The screen is grabbed and cut to the dialog, because the overlay is a separate window that a
    // grab of the dialog alone would not contain.
    QGuiApplication::primaryScreen()->grabWindow(0).copy(m_dialog->frameGeometry()).save(
        QDir(CB_BINARY_DIR).filePath("crop_dialog.png"));

    QTest::mouseClick(m_dialog->okButton(), Qt::LeftButton);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    // s was read before the click, so this shows that OK hands the crop to the clip unchanged. The
    // checks below ask the same of the library record.
    QVERIFY(near(cropf(m_block->mediaSettings()), applied(s)));
    const QGMTMCropSetting stored = m_resource->cropSetting();
    QCOMPARE(stored.ratio_type, 3);
    QVERIFY(near(QRectF(stored.croppan_left, stored.croppan_top, stored.croppan_width, stored.croppan_height),
                 applied(s)));

    // Through the preview composition the clip's box shows the same cut.
    m_timeline->manager->refreshBlockData(m_block);
    int w = 0, h = 0;
    const QByteArray rows = m_timeline->picture(0, w, h);
    QVERIFY(!rows.isEmpty());
    const QImage composed = fromBgra(rows, w, h);
    composed.save(QDir(CB_BINARY_DIR).filePath("crop_dialog_preview.png"));
    // The composition shows the cut at w x h, so ffmpeg has to scale to that size too. Scalers
    // blend pixels differently, and the limit is wider than the left pane's.
    const QImage scaled = ffmpegCrop(m_clip, pixels, QSize(w, h));
    QVERIFY2(difference(composed, scaled) < 8.0, qPrintable(QString::number(difference(composed, scaled))));
    // The analytics instance and the overrides outlive this function, but the local server does
    // not, so both are cleared for the tests that follow.
    QGMGAManager::release();
    m_env->clearOverrides();
}

void TestCropDialog::cancelAfterDragRestores_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("close button") << 1;
    QTest::newRow("Escape") << 2;
}

void TestCropDialog::cancelAfterDragRestores()
{
    QFETCH(int, how);
    openDialog();
    QGMCropBorderFrame *overlay = m_dialog->operationWidget()->playerWidget()->cropOverlay();
    QGMVCCropSettings initial;
    controller()->cropSettings(initial);
    const QRectF cropfBefore = cropf(m_block->mediaSettings());
    const QGMTMCropSetting storedBefore = m_resource->cropSetting();
    const QRect before = overlay->cropRect();
    const QPoint centre = before.center();
    dragOn(overlay, before.topLeft() + QPoint(2, 2), centre);
    QGMVCCropSettings dragged;
    QTRY_VERIFY((controller()->cropSettings(dragged), dragged.crop_changed));
    // Without a real change here, the checks after closing would hold even if nothing were
    // restored.
    QVERIFY(!near(applied(dragged), applied(initial), 1e-3));

    if (how == 2)
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    else
        QTest::mouseClick(how == 0 ? m_dialog->cancelButton() : m_dialog->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(near(cropf(m_block->mediaSettings()), cropfBefore));
    QVERIFY(m_resource->cropSetting() == storedBefore);
    // The preview shows the initial crop again.
    QGMVCCropSettings shown;
    // The closed dialog is only hidden and still owned by m_dialog, so its controller can be
    // asked.
    controller()->cropSettings(shown);
    QVERIFY(near(applied(shown), applied(initial)));
}

void TestCropDialog::reopenAfterAspectChangeGivesCustom()
{
    // A 4:3 crop made while the clip's box showed 16:9.
    QGMTMCropSetting stored;
    // In pixels this crop is 0.45 x 320 = 144 by 0.6 x 180 = 108, which is 4:3. resScale holds the
    // aspect of the box at that time, from which the new box will differ.
    stored.ratio_type = 3;
    stored.resScale = 16.0 / 9.0;
    stored.crop_changed = true;
    stored.croppan_left = stored.crop_left = 0.2;
    stored.croppan_top = stored.crop_top = 0.1;
    stored.croppan_width = stored.crop_width = 0.45;
    stored.croppan_height = stored.crop_height = 0.6;
    openDialog();
    // The first dialog only served to build the timeline and the library record. It goes before
    // the record changes, so the second one starts from the stored crop.
    m_dialog.reset();
    m_resource->setCropSetting(stored);
    m_resource->setName(QStringLiteral("holiday.mp4"));
    // The box is now square on the 16:9 canvas.
    QVideoSettingData v;
    QVERIFY(m_block->mediaSettings()->videoSetting(v, false));
    // 0.5625 x 320 = 180 and 1.0 x 180 = 180, so the box is square. Reading the settings first and
    // writing them back keeps their other fields.
    v.width = 0.5625;
    v.height = 1.0;
    QVERIFY(m_block->mediaSettings()->setVideoSetting(v, false));
    QMediaFormatInfo format;
    format.width = kW;
    format.height = kH;
    m_dialog = std::make_unique<QVideoCropEditDlg>(format);
    m_dialog->setMediaData(m_block, m_block->mediaSettings());
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QTRY_VERIFY(m_dialog->operationWidget()->settingWidget()->isLoaded());
    QGMVCCropSettings s;
    controller()->cropSettings(s);
    // The preset was chosen for a 16:9 box and the box is now 1:1, so it turns into Custom while
    // the rectangle itself is kept.
    QCOMPARE(s.ratio_type, int(kCropPresetCustom));
    QVERIFY(near(applied(s), QRectF(0.2, 0.1, 0.45, 0.6)));
    QCOMPARE(m_dialog->operationWidget()->settingWidget()->m_cbbAspectRatio->currentIndex(), 6);
    QCOMPARE(m_dialog->titleText(), QStringLiteral("holiday.mp4"));
}

void TestCropDialog::typedSizes_data()
{
    QTest::addColumn<bool>("width");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shownW");
    QTest::addColumn<QString>("shownH");
    // Custom: each field on its own, capped by the picture.
    QTest::newRow("width above the picture") << true << "5000" << "320" << "180";
    QTest::newRow("height above the picture") << false << "999" << "320" << "180";
    // In picture pixels the minimum is 20 x 320 / 405 = 15.8, shown as 16.
    QTest::newRow("width below the minimum") << true << "3" << "16" << "180"; // 20 screen px of 405
    QTest::newRow("width inside") << true << "100" << "100" << "180";
}

void TestCropDialog::typedSizes()
{
    QFETCH(bool, width);
    QFETCH(QString, typed);
    QFETCH(QString, shownW);
    QFETCH(QString, shownH);
    openDialog();
    QGMCropSettingWidget *form = m_dialog->operationWidget()->settingWidget();
    // Custom frees the two fields from each other, so a typed width leaves the height at 180.
    form->m_cbbAspectRatio->setCurrentIndex(kCropPresetCustom);
    QLineEdit *edit = width ? form->m_leCropArea_W : form->m_leCropArea_H;
    typeInto(edit, typed);
    QCOMPARE(form->m_leCropArea_W->text(), shownW);
    QCOMPARE(form->m_leCropArea_H->text(), shownH);
    // Return pressed in a field must end the edit without closing the dialog.
    QVERIFY(m_dialog->isVisible());
    // "0" is refused by the field's validator: the crop does not change.
    QGMVCCropSettings before;
    controller()->cropSettings(before);
    // The text stays in the field but is not acceptable, so QLineEdit does not report the edit as
    // finished.
    typeInto(edit, QStringLiteral("0"));
    QVERIFY(!edit->hasAcceptableInput());
    QGMVCCropSettings after;
    controller()->cropSettings(after);
    QVERIFY(near(applied(after), applied(before)));
}

void TestCropDialog::unusableRecordOpensAtCodedSize()
{
    openDialog();
    m_dialog.reset();
    QVideoSettingData v;
    QVERIFY(m_block->mediaSettings()->videoSetting(v, false));
    v.height = 0.0; // no aspect: width over a zero height
    QVERIFY(m_block->mediaSettings()->setVideoSetting(v, false));
    QMediaFormatInfo format;
    format.width = kW;
    format.height = kH;
    m_dialog = std::make_unique<QVideoCropEditDlg>(format);
    m_dialog->setMediaData(m_block, m_block->mediaSettings());
    QGMCropPlayerWidget *player = m_dialog->operationWidget()->playerWidget();
    // With no aspect to go by, the media opens at its coded size, and the controller holds 0.0 to
    // say that there is none.
    QCOMPARE(player->openSize(), QSize(kW, kH));
    QCOMPARE(controller()->displayAspect(), 0.0);
    // Presets then use the coded aspect (16:9): "16:9" keeps the whole picture.
    QGMVCCropSettings s;
    s.ratio_type = 2;
    // s goes in with only the preset and comes back with the rectangle. 320 x 180 is 16:9 already,
    // so nothing is cut.
    controller()->applySettings(0, s);
    QVERIFY(near(applied(s), QRectF(0, 0, 1, 1)));
    QCOMPARE(QVideoCropEditDlg::openSize(0.0, 640, 360), QSize(0, 0));
    QCOMPARE(QVideoCropEditDlg::displayAspect(format, 1, 0, 100, 100), 0.0);
    QCOMPARE(QVideoCropEditDlg::displayAspect(format, 0, 0, 100, 100), 0.0);
    // One side grows and the other is kept: 480 x 16 / 9 = 853 widens the first. For aspect 1.0 a
    // width of 480 would be below 640, so the height grows to 640 instead.
    QCOMPARE(QVideoCropEditDlg::openSize(16.0 / 9.0, 640, 480), QSize(853, 480));
    QCOMPARE(QVideoCropEditDlg::openSize(1.0, 640, 480), QSize(640, 640));
}

void TestCropDialog::volumeReachesThePlayerOnlyWhenItChanges()
{
    openDialog(); // at 40
    QBasePlayWidget *player = m_dialog->playerWidget();
    // Set on the player directly, so the dialog still remembers 40. Setting 40 again is then no
    // change and is not passed on, which leaves the player at 10, while 55 gets through.
    player->volumeValueChange(10);
    m_dialog->setVolume(40);
    QCOMPARE(player->volume(), 10u);
    m_dialog->setVolume(55);
    QCOMPARE(player->volume(), 55u);
    QCOMPARE(m_dialog->volume(), 55);
}

int main(int argc, char **argv)
{
    // Declared before the application, so the display is running when QApplication connects and is
    // still there when it is destroyed. QTEST_MAIN would leave no place to start it first.
    X11TestDisplay display;
    if (!display.start(true, "1280x800x24")) {
        qWarning("cannot start Xvfb with openbox");
        return 1;
    }
    QApplication app(argc, argv);
    TestCropDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crop_dialog.moc"
