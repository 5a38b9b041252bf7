// A real timeline with its play manager and preview composition, the editor's gesture subject bound
// to it as the work area binds it (settings subject, undo stack shared with the timeline), and the
// gesture edit window kept over a shown timeline play widget. Clips are placed by their settings.
#pragma once

#include "attributes/QMediaGeometryController.h"
#include "engine/records/QBaseMediaInfo.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaObservers.h"
#include "player/QGMGOGestureManager.h"
#include "player/QGMGOGestureWidget.h"
#include "player/QGestureEditWindow.h"
#include "player/gesture/QGestureSubject.h"
#include "player/preview/QTLPlayWidget.h"
#include "tests/engine/TimelineFixture.h"
#include "tests/player/TestPlayControl.h"
#include "timeline/model/QGMTLUndoManager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

// The red box of a frame: the bounding box of its reddish pixels.
struct RenderedFrame
{
    QByteArray data;
    int width = 0;
    int height = 0;

    QRgb at(int x, int y) const
    {
        const auto *p = reinterpret_cast<const uchar *>(data.constData()) + (y * width + x) * 4;
        return qRgb(p[2], p[1], p[0]);
    }
    QRect redBox() const
    {
        QRect box;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb c = at(x, y);
                if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60)
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    }
};

struct GesturePreviewFixture
{
    static constexpr qint64 kSecond = 1000000;
    // The project is twice the overlay's size: one project pixel is half an overlay pixel.
    static constexpr int kProjectW = 800;
    static constexpr int kProjectH = 450;
    static constexpr int kOverlayW = 400;
    static constexpr int kOverlayH = 225;

    TimelineFixture timeline{kProjectW, kProjectH};
    QMediaSettingsSubject settings;
    QUndoStack stack;
    QGestureSubject subject;
    TestPlayControl control;
    std::unique_ptr<QTLPlayWidget> player;
    std::unique_ptr<QGestureEditWindow> window;

    GesturePreviewFixture()
    {
        timeline.delegate->setGeometryConverter(QMediaGeometryController::instance());
        QMediaGeometryController::instance()->setPlayManager(timeline.manager.get());
        settings.setTrackMediaDelegate(timeline.delegate);
        timeline.timeline->undoManager()->setUndoStack(&stack);

        // As the work area binds the process-wide subject.
        subject.connectFormatChange(timeline.manager.get());
        subject.connectBlockSelect(timeline.timeline.get());
        subject.setUndoManager(timeline.timeline->undoManager());
        settings.attach(&subject);
        subject.setSubject(&settings);
    }

    ~GesturePreviewFixture()
    {
        window.reset();
        player.reset();
        stack.clear();
        QMediaGeometryController::instance()->setPlayManager(nullptr);
    }

    // The preview 420 x 245 shows the window 400 x 225 inside its 10-pixel inset; the overlay fills it.
    void showPreview()
    {
        player = std::make_unique<QTLPlayWidget>();
        player->setPlayControl(&control);
        player->connectPlayManager(timeline.manager.get());
        player->resize(kOverlayW + 20, kOverlayH + 20);
        window = std::make_unique<QGestureEditWindow>();
        window->bindGestureWidget(&subject);
        player->show();
        QVERIFY(QTest::qWaitForWindowExposed(player.get()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        player->setGestureWindow(window.get());
        QTRY_COMPARE(overlay()->size(), QSize(kOverlayW, kOverlayH));
    }

    QGMGOGestureWidget *overlay() const { return window->gestureWidget(); }
    QGMGOGestureManager *manager() const { return window->gestureManager(); }

    QTrackItemChunk *addTrack() { return timeline.addTrack(); }

    // A picture clip (kind 3) of the source, w x h of the canvas with its centre offset (cx, cy).
    QMediaBlockChunk *addPicture(QTrackItemChunk *track, const QString &source, double cx, double cy, double w,
                                 double h, const std::function<void(QVideoSettingData &)> &edit = nullptr)
    {
        QBaseMediaInfo info;
        info.mType = 3;
        info.mHasVideo = true;
        info.mSourcePath = source.toUtf8();
        QVideoSettingData v;
        v.source_path = source;
        v.xpos = cx;
        v.ypos = cy;
        v.width = w;
        v.height = h;
        v.extra[0] = 80;
        v.extra[1] = 60;
        if (edit)
            edit(v);
        info.setVideoData(v);
        return place(track, info, TLMediaPhoto);
    }

    // A white text clip "Hello" (kind 4), measured by the engine before it is returned.
    QMediaBlockChunk *addText(QTrackItemChunk *track, double cx, double cy)
    {
        QBaseMediaInfo info;
        info.mType = 4;
        info.mText = "Hello";
        QMediaBlockChunk *clip = place(track, info, TLMediaText);
        clip->setHasVideo(true);
        QTextSettingData t;
        clip->mediaSettings()->textSetting(t);
        t.font_name = QStringLiteral("DejaVu Sans");
        t.text_size = 40;
        t.text_color = 0xffffffffu;
        t.xpos = cx;
        t.ypos = cy;
        // A new font and size lay the text out again, as the attribute panel's writes of them do.
        t.relayout = true;
        clip->mediaSettings()->setTextSetting(t);
        timeline.manager->refreshBlockData(clip);
        frame();
        return clip;
    }

    QMediaBlockChunk *place(QTrackItemChunk *track, const QBaseMediaInfo &info, int mediaType)
    {
        QMediaBlockChunk *clip = TimelineFixture::makeClip(info, mediaType, 0, 2 * kSecond, 0, 2 * kSecond);
        clip->setHasVideo(true);
        timeline.tracks->addBlockChunk(track, clip);
        return clip;
    }

    static QVideoSettingData video(QMediaBlockChunk *clip)
    {
        QVideoSettingData v;
        clip->mediaSettings()->videoSetting(v);
        return v;
    }
    static QTextSettingData text(QMediaBlockChunk *clip)
    {
        QTextSettingData t;
        clip->mediaSettings()->textSetting(t);
        return t;
    }

    RenderedFrame frame(qint64 t = kSecond / 2) const
    {
        RenderedFrame f;
        f.data = timeline.picture(t, f.width, f.height);
        return f;
    }

    // The user's pointer on the overlay: press, moves with the button held at explicit global positions,
    // release.
    void press(const QPoint &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mousePress(overlay(), Qt::LeftButton, m, p);
    }
    void moveTo(const QPoint &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseMove, p, overlay()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, m);
        QApplication::sendEvent(overlay(), &e);
    }
    void release(const QPoint &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseRelease(overlay(), Qt::LeftButton, m, p);
    }
    // steps moves that wander about on the way and end on the target.
    void drag(const QPoint &from, const QPoint &to, int steps = 30, Qt::KeyboardModifiers m = Qt::NoModifier,
              bool doRelease = true)
    {
        press(from, m);
        for (int i = 1; i <= steps; ++i) {
            const QPoint wobble = i < steps ? QPoint((i % 3) * 7 - 7, (i % 2) * 9 - 4) : QPoint();
            moveTo(from + (to - from) * i / steps + wobble, m);
        }
        if (doRelease)
            release(to, m);
    }
};
