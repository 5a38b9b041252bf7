// attribute_bench [edits]
//   A 1080p timeline of three picture layers (full-frame, half and third size) in the preview
//   composition; the attribute editor edits the top layer through its transform module's widgets
//   (opacity slider presses, typed rotations), and the preview is refreshed as the work area does on
//   emitSettingChangedRefresh(). For each edit: the time from the widget change to the first preview
//   frame that shows it, and the bare engine render of that same frame. Prints p50 and p95 of both
//   and their ratio; the goal is a p95 under 33 ms. Then the same for tone edits (brightness typed on the
//   colour page) and chroma key edits (tolerance slider presses with the key on).
//   Then text size steps: a text clip above the layers, its size typed into the text page's size box, each
//   step a new layout of the text, timed the same way.
#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeSetPanels.h"
#include "attributes/QAttributeTextFont.h"
#include "attributes/QAttributeTransform.h"
#include "attributes/QAttributeChromaKey.h"
#include "attributes/QAttributeTone.h"
#include "attributes/QImageColorSetWgt.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QMediaGeometryController.h"
#include "attributes/QTextSetPanels.h"
#include "engine/records/QBaseMediaInfo.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMSpinBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Clip times are counted in microseconds.
constexpr qint64 kSecond = 1000000;
constexpr int kW = 1920, kH = 1080;
// The one moment that is rendered: 500000, half a second in, inside clips that run from 0 to 4
// seconds.
constexpr qint64 kAt = kSecond / 2;

// Runs the ffmpeg found on the path and blocks for up to 60 seconds. False when it cannot start,
// runs out of time or exits with an error.
bool makePicture(const QString &path, const QString &colour, int w, int h)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                       QStringLiteral("color=c=%1:s=%2x%3").arg(colour).arg(w).arg(h),
                                       "-frames:v", "1", path});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// Nearest-rank percentile, p from 0 to 1. The vector is taken by value, so sorting leaves the
// caller's samples in their order; no samples give 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Adding 0.5 before the truncation rounds to the nearest index: 200 samples at p = 0.95 give
    // 0.95 * 199 + 0.5 = 189.55, so v[189].
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Red of the composed frame at the canvas centre.
int centreRed(vl_handle frame)
{
    // Rows are found through the stride, which may be wider than the picture. Pixels are read as
    // four bytes with red third: row 540, byte 960 * 4 + 2 = 3842. The frame must not be null.
    const auto *row = static_cast<const uchar *>(vlFramePlaneData(frame, 0)) + (kH / 2) * vlFramePlaneStride(frame, 0);
    return row[(kW / 2) * 4 + 2];
}

} // namespace

// Returns 1 when the setup fails, 2 when an edit or text step failed its check, and 0 otherwise. A
// missed time goal is only printed and does not change the result.
int main(int argc, char **argv)
{
    // Must be set before QApplication is built, which is when Qt picks its platform plugin; no
    // display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 10 edits; text that is not a number reads as 0 and so becomes 10 as well. The tone,
    // chroma key and text loops each run half this count.
    const int edits = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    vlEngineInit(-1);
    registerMediaInfoType();

    QTemporaryDir dir;
    const QString layers[3][2] = {{QStringLiteral("blue"), dir.filePath("bottom.png")},
                                  {QStringLiteral("green"), dir.filePath("middle.png")},
                                  {QStringLiteral("red"), dir.filePath("top.png")}};
    // 1920x1080, 960x540 and 640x360, in the order of layers. Only the top picture is red, so the
    // red at the centre follows that layer's opacity.
    const QSize sizes[3] = {{kW, kH}, {kW / 2, kH / 2}, {kW / 3, kH / 3}};
    for (int i = 0; i < 3; ++i) {
        if (!makePicture(layers[i][1], layers[i][0], sizes[i].width(), sizes[i].height())) {
            std::fprintf(stderr, "ffmpeg could not make the pictures\n");
            return 1;
        }
    }

    QGMTimeLineWgt timeline;
    QTrackManager *tracks = timeline.trackManager(false);
    // Released by hand at the end of main, after the manager that was given it.
    auto *delegate = new QTrackMediaDelegate;
    delegate->setGeometryConverter(QMediaGeometryController::instance());
    // Held by pointer so that main can destroy it at a chosen point, ahead of the delegate and the
    // timeline.
    auto manager = std::make_unique<QTLPlayManager>(&timeline);
    manager->setTrackMediaDelegate(delegate);
    QMediaFormatInfo format;
    format.width = kW;
    format.height = kH;
    format.frameRateNum = 30;
    manager->setMediaFormatInfo(format);
    manager->setPlayType(2, false);
    QMediaGeometryController::instance()->setPlayManager(manager.get());

    QMediaBlockChunk *top = nullptr;
    for (int i = 0; i < 3; ++i) {
        QTrackItemChunk *track = tracks->createTrack();
        // Each new track goes in at the end of the list, so a later picture lies above the earlier
        // ones.
        tracks->insertTrack(track, tracks->trackCount());
        QBaseMediaInfo info;
        info.mType = 3;
        info.mHasVideo = true;
        info.mSourcePath = layers[i][1].toUtf8();
        QVideoSettingData v;
        v.source_path = layers[i][1];
        // Width and height are fractions of the canvas: the middle picture is 960 / 1920 = 0.5
        // wide.
        v.width = double(sizes[i].width()) / kW;
        v.height = double(sizes[i].height()) / kH;
        v.extra[0] = sizes[i].width(); // the content's pixel size
        v.extra[1] = sizes[i].height();
        info.setVideoData(v);
        auto *clip = new QMediaBlockChunk;
        clip->setMediaType(TLMediaPhoto);
        clip->setHasVideo(true);
        clip->setFileDuration(4 * kSecond);
        clip->setStartTime(0);
        clip->setDuration(4 * kSecond);
        clip->setVariantData(QVariant::fromValue(info));
        tracks->addBlockChunk(track, clip);
        // Overwritten on each turn, so after the loop it is the red picture's clip.
        top = clip;
    }

    QAttributeEditor editor;
    editor.resize(320, 600);
    editor.show();
    // The work area's refresh: the edited clip again in the preview, then the frame at the play head.
    vl_handle shown = nullptr;
    // Counts refreshes; the later loops compare it before and after an edit to see whether the
    // edit caused one.
    int rendered = 0;
    // The slot runs inside the emit, so a refresh emitted while an event is handled is finished,
    // render included, when the QTest call returns. That is why the timers can be read straight
    // after the events.
    QObject::connect(&editor, &QAttributeEditor::emitSettingChangedRefresh, [&] {
        ++rendered;
        manager->refreshBlockData(editor.dataChanger()->editBlock());
        // One frame is kept at a time: the old handle is released before the new one takes its
        // place.
        if (shown)
            vlFrameRelease(shown);
        shown = vlCompRenderFrame(manager->player(), kAt);
    });
    editor.setEditBlock(top);
    auto *panel = qobject_cast<QImageWaterSetWgt *>(editor.page(QAB::ImageAttribute));
    if (!panel) {
        std::fprintf(stderr, "no picture page\n");
        return 1;
    }
    QAttributeTransform *module = panel->transformModule();
    QGMBaseSlider *opacity = module->opacityControl()->slider();
    QGMSpinBox *rotate = module->rotateControl()->spinBox();

    std::vector<double> toFrame, bare;
    int wrong = 0;
    // Even turns press the opacity slider, odd turns type a rotation.
    for (int i = 0; i < edits; ++i) {
        const bool opacityEdit = i % 2 == 0;
        // -1 equals no red value, so a missing earlier frame never counts as an unchanged one.
        const int before = shown ? centreRed(shown) : -1;
        QElapsedTimer timer;
        timer.start();
        if (opacityEdit) {
            // Alternate between a quarter and three quarters of the slider.
            const int x = opacity->startMargin() + opacity->usableLength() * ((i / 2) % 2 ? 1 : 3) / 4;
            // Turn 0 presses at three quarters, turn 2 at one quarter, turn 4 at three quarters
            // again, so each opacity edit asks for another value than the one before it.
            QTest::mousePress(opacity, Qt::LeftButton, {}, QPoint(x, opacity->height() / 2));
            QTest::mouseRelease(opacity, Qt::LeftButton, {}, QPoint(x, opacity->height() / 2));
        } else {
            rotate->setFocus();
            // With the old text selected, the typed digit replaces it. Turn 1 types 1, turn 3
            // types 2, turn 15 types 8 and turn 17 starts again at 1. No Return follows, so the
            // time is that of one keystroke.
            rotate->selectAll();
            QTest::keyClick(rotate, Qt::Key_1 + (i / 2) % 8);
        }
        const double elapsed = timer.nsecsElapsed() / 1e6;
        // Turning a picture of one colour need not change its centre pixel, so a rotation only has
        // to leave a frame behind. An opacity edit must also change the red, except on turn 0.
        if (!shown || (opacityEdit && i > 1 && centreRed(shown) == before))
            ++wrong;
        toFrame.push_back(elapsed);
        timer.restart();
        // The same moment drawn again with no edit before it, as the measure for the time above.
        // This handle is separate from shown and is released at once.
        vl_handle again = vlCompRenderFrame(manager->player(), kAt);
        bare.push_back(timer.nsecsElapsed() / 1e6);
        if (again)
            vlFrameRelease(again);
    }
    // Tone and chroma key: the top layer keyed on its own red, so the tolerance decides what shows.
    std::vector<double> toneTimes, chromaTimes;
    auto *colourPage = qobject_cast<QImageColorSetWgt *>(editor.page(QAB::ColorAttribute));
    QAttributeChromaKey *chroma = panel->chromaKeyModule();
    if (!colourPage || !chroma) {
        std::fprintf(stderr, "no colour page or chroma key module\n");
        return 1;
    }
    editor.setCurrtEditType(QAB::ImageAttribute);
    chroma->chromaController()->setChromaColor(int(0xffff0000u));
    // The key is switched on after its colour is set, and outside the timing.
    QTest::mouseClick(chroma->enableBox(), Qt::LeftButton, {}, QPoint(7, 7));
    QGMBaseSlider *tolerance = chroma->toleranceControl()->slider();
    for (int i = 0; i < edits / 2; ++i) {
        const int before = rendered;
        QElapsedTimer timer;
        timer.start();
        // Alternates between three quarters and one quarter on every turn, as this loop has no
        // second kind of edit between.
        const int x = tolerance->startMargin() + tolerance->usableLength() * (i % 2 ? 1 : 3) / 4;
        QTest::mousePress(tolerance, Qt::LeftButton, {}, QPoint(x, tolerance->height() / 2));
        QTest::mouseRelease(tolerance, Qt::LeftButton, {}, QPoint(x, tolerance->height() / 2));
        chromaTimes.push_back(timer.nsecsElapsed() / 1e6);
        // Only asks whether a refresh ran, not whether the picture changed.
        if (rendered == before)
            ++wrong;
    }
    editor.setCurrtEditType(QAB::ColorAttribute);
    QGMSpinBox *brightness = colourPage->toneModule()->brightnessControl()->spinBox();
    for (int i = 0; i < edits / 2; ++i) {
        const int before = rendered;
        QElapsedTimer timer;
        timer.start();
        brightness->setFocus();
        // Same replacement of the selected text as for the rotation; the digits run from 1 to 8
        // and repeat every eight turns.
        brightness->selectAll();
        QTest::keyClick(brightness, Qt::Key_1 + i % 8);
        toneTimes.push_back(timer.nsecsElapsed() / 1e6);
        if (rendered == before)
            ++wrong;
    }
    if (shown)
        vlFrameRelease(shown);
    // The refresh slot stays connected and releases whatever shown holds, so it must be null here
    // or the text steps would release the old frame a second time.
    shown = nullptr;

    const double p50 = percentile(toFrame, 0.5), p95 = percentile(toFrame, 0.95);
    const double b50 = percentile(bare, 0.5), b95 = percentile(bare, 0.95);
    std::printf("attribute_bench: %d transform edits on a %dx%d three-layer preview\n", edits, kW, kH);
    std::printf("  widget change to shown frame: p50 %.2f ms  p95 %.2f ms\n", p50, p95);
    std::printf("  bare engine render:           p50 %.2f ms  p95 %.2f ms\n", b50, b95);
    // A zero bare time prints a ratio of 0 instead of dividing by it.
    std::printf("  ratio (p50, p95):             %.2f  %.2f\n", b50 > 0 ? p50 / b50 : 0.0, b95 > 0 ? p95 / b95 : 0.0);
    const double t95 = percentile(toneTimes, 0.95), c95 = percentile(chromaTimes, 0.95);
    std::printf("  tone edits (%zu):        p50 %.2f ms  p95 %.2f ms\n", toneTimes.size(), percentile(toneTimes, 0.5), t95);
    std::printf("  chroma key edits (%zu):  p50 %.2f ms  p95 %.2f ms\n", chromaTimes.size(), percentile(chromaTimes, 0.5), c95);
    // All three kinds of edit must keep their p95 under 33 ms; the text steps below are judged on
    // their own line.
    const bool met = p95 < 33.0 && t95 < 33.0 && c95 < 33.0;
    std::printf("  goal p95 < 33 ms: %s; edits whose frame did not show them: %d\n", met ? "met" : "missed", wrong);

    // Text size steps.
    QMediaBlockChunk *text = nullptr;
    {
        QTrackItemChunk *track = tracks->createTrack();
        // Appended last, so the text lies above the three pictures, which are still drawn in every
        // frame.
        tracks->insertTrack(track, tracks->trackCount());
        QBaseMediaInfo info;
        info.mType = 4;
        info.mText = "Attribute bench";
        text = new QMediaBlockChunk;
        text->setMediaType(TLMediaText);
        text->setHasVideo(true);
        text->setFileDuration(4 * kSecond);
        text->setStartTime(0);
        text->setDuration(4 * kSecond);
        text->setVariantData(QVariant::fromValue(info));
        tracks->addBlockChunk(track, text);
    }
    // The refresh slot asks the editor for its current clip, so from here on it refreshes the text
    // clip.
    editor.setEditBlock(text);
    auto *textPage = qobject_cast<QTextSetWgt *>(editor.page(QAB::TextAttribute));
    if (!textPage) {
        std::fprintf(stderr, "no text page\n");
        return 1;
    }
    QLineEdit *size = textPage->fontModule()->sizeControl()->comboBox()->lineEdit();
    std::vector<double> textFrame, textBare;
    int textWrong = 0;
    // Neighbours differ, also from the last back to the first (120 to 48), so each step after the
    // first asks for a new size.
    const int textSizes[] = {48, 96, 64, 120};
    for (int i = 0; i < edits / 2; ++i) {
        const int before = rendered;
        QElapsedTimer timer;
        timer.start();
        size->setFocus();
        size->selectAll();
        QTest::keyClicks(size, QString::number(textSizes[i % 4]));
        // The timed step covers the digits and the Return, with any refresh they set off.
        QTest::keyClick(size, Qt::Key_Return);
        textFrame.push_back(timer.nsecsElapsed() / 1e6);
        QTextSettingData after;
        // Reads the size back from the clip itself, so a value that stayed in the box alone counts
        // as wrong.
        text->mediaSettings()->textSetting(after);
        // Each step is written, marked for a new layout and drawn.
        if (!shown || after.text_size != textSizes[i % 4] || rendered == before)
            ++textWrong;
        timer.restart();
        vl_handle again = vlCompRenderFrame(manager->player(), kAt);
        textBare.push_back(timer.nsecsElapsed() / 1e6);
        if (again)
            vlFrameRelease(again);
    }
    if (shown)
        vlFrameRelease(shown);
    // Cleared again for the slot, which is still connected while the editor lets go of its clip
    // below.
    shown = nullptr;
    const double s50 = percentile(textFrame, 0.5), s95 = percentile(textFrame, 0.95);
    const double tb50 = percentile(textBare, 0.5), tb95 = percentile(textBare, 0.95);
    std::printf("attribute_bench: %d text size steps (a new layout each) over the same preview\n", int(textFrame.size()));
    std::printf("  widget change to shown frame: p50 %.2f ms  p95 %.2f ms\n", s50, s95);
    std::printf("  bare engine render:           p50 %.2f ms  p95 %.2f ms\n", tb50, tb95);
    std::printf("  goal p95 < 33 ms: %s; steps whose frame did not show them: %d\n", s95 < 33.0 ? "met" : "missed",
                textWrong);
    // Failed text steps join the earlier count and so decide the exit code too.
    wrong += textWrong;

    // The order matters: the editor drops its clip, then the manager goes, then the delegate it
    // was given. The timeline, a local the manager points to, is destroyed last, on return.
    editor.setEditBlock(nullptr);
    manager.reset();
    delegate->release();
    return wrong == 0 ? 0 : 2;
}
