// The split-screen editor on the real composition and engine with clips made by the ffmpeg command, as a real
// window under Xvfb with a window manager, every drag made with the real pointer: media dragged from the media panel
// onto a cell of the overlay and onto a cell of the list land in those cells of the preview and select the
// cell everywhere; a sound item, a drag under a token nobody registered and a drag from another program change
// nothing; crossing from one cell into a touching one leaves only the second tinted, and leaving clears it; a
// tone change shows after one player tick; OK keeps the cells, Cancel brings the first picture back; the overlay
// hides while playing and follows the window.

#include "SplitFixture.h"

#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBasePreviewTool.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "player/QBaseVideoWindow.h"
#include "splitscreen/QGMSSBaseMediaControl.h"
#include "splitscreen/QGMSSGestureOperatingForm.h"
#include "splitscreen/QGMSSMediaPreviewWidget.h"
#include "splitscreen/QGMSSPlayManager.h"
#include "splitscreen/QGMSSPlayerWidget.h"
#include "splitscreen/QGMSSSpWgt.h"
#include "splitscreen/QGMSSSplitScreenListWidget.h"
#include "splitscreen/QGMSSSplitScreenSetForm.h"
#include "splitscreen/QGMSSSplitScreenWidget.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMDragTokenRegistry.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMVideoShowWidget.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <memory>

#include "tests/library/views/ForeignDragSource.h"
#include "tests/recorder/common/X11TestDisplay.h"
#include "tests/recorder/panels/XTestPointer.h"
#include "tests/support/TestProcess.h"

using namespace splitfixture;

namespace {

const QString kFormat = QStringLiteral("gmss/text/uri-list");
const QColor kBackground(40, 160, 160);
const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

QImage previewImage(QGMSSPlayerWidget *player)
{
    auto *window = qobject_cast<QBaseVideoWindow *>(player->videoWindow());
    return window ? window->renderSurface()->currentFrame().convertToFormat(QImage::Format_ARGB32) : QImage();
}

Rgb cellColour(QGMSSPlayerWidget *player, int cell)
{
    return at(previewImage(player), centre(cell).x(), centre(cell).y());
}

} // namespace

class TestEditor : public QObject
{
    Q_OBJECT

    Media m_media;
    QTemporaryDir m_thumbs;
    std::unique_ptr<XTestPointer> m_pointer;
    std::unique_ptr<QGMTMMediaManager> m_library;
    std::unique_ptr<QGMSSSplitScreenManager> m_manager;
    std::unique_ptr<QGMSSSplitScreenWidget> m_editor;
    QGMTMBaseListWidget *m_source = nullptr; // the media panel's list
    QGMTMDataNode *m_blue = nullptr, *m_yellow = nullptr, *m_sound = nullptr, *m_picture = nullptr;

    QGMTMDataNode *addNode(QGMTMMediaBaseInfo *info, const QString &path, const QColor &thumb)
    {
        info->filePath = path;
        info->setTitle(QFileInfo(path).fileName());
        const QString thumbPath = m_thumbs.filePath(QFileInfo(path).completeBaseName() + ".png");
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(thumb);
        image.save(thumbPath);
        info->setThumbnailPath(thumbPath);
        auto *node = new QGMTMDataNode;
        node->setResourceInfo(info);
        node->setName(info->title().toUtf8());
        m_library->addNode(node);
        return node;
    }

    QGMTMVideoInfo *video(qint64 duration = 1000000)
    {
        auto *v = new QGMTMVideoInfo;
        v->width = 64;
        v->height = 36;
        v->onlyVideo = true;
        v->setDuration(quint64(duration));
        return v;
    }

    int scaleShown() const
    {
        return m_editor->attributeForm()->editWidget()->transformPage()->scaleControl()->spinBox()->value();
    }

    QPoint overlayPoint(int cell) const
    {
        QGMSSGestureOperatingForm *o = m_editor->overlay();
        return o->mapToGlobal(o->cellRect(m_manager->screenInfos().at(cell)).center());
    }
    QPoint listPoint(int row) const
    {
        QGMSSSplitScreenListWidget *l = m_editor->cellList();
        return l->view()->viewport()->mapToGlobal(l->view()->visualRect(l->proxy()->index(row, 0)).center());
    }
    QPoint sourcePoint(QGMTMDataNode *node) const
    {
        const QRect r = m_source->view()->visualRect(m_source->proxyIndexOfNode(node));
        return m_source->view()->viewport()->mapToGlobal(r.center());
    }

    // A press on from and a few moves start the drag; inside the drag's own loop the pointer goes along the path,
    // atStep runs after each point, and the button comes up at the end. False when no drag started.
    bool drag(const QPoint &from, const QList<QPoint> &path, const std::function<bool()> &running,
              const std::function<void(int)> &atStep = {})
    {
        bool started = false;
        QTimer poll;
        poll.setInterval(20);
        QElapsedTimer since;
        since.start();
        connect(&poll, &QTimer::timeout, this, [&] {
            if (started)
                return;
            if (!running()) {
                // A drag we cannot see would never end without the button coming up.
                if (since.elapsed() > 3000) {
                    poll.stop();
                    m_pointer->release();
                }
                return;
            }
            started = true;
            poll.stop();
            QPoint current = QCursor::pos();
            for (int i = 0; i < path.size(); ++i) {
                m_pointer->dragTo(current, path.at(i), 5);
                current = path.at(i);
                QTest::qWait(150);
                if (atStep)
                    atStep(i);
            }
            m_pointer->release();
        });
        poll.start();
        m_pointer->moveTo(from);
        m_pointer->press();
        m_pointer->dragTo(from, from + QPoint(0, 25), 6);
        QTest::qWait(300);
        if (!started)
            m_pointer->release();
        QTest::qWait(150);
        return started;
    }
    bool dragFromLibrary(QGMTMDataNode *node, const QList<QPoint> &path, const std::function<void(int)> &atStep = {})
    {
        // The list keeps its running drag; a refused one stays behind as the last, so only a new one counts.
        QDrag *before = m_source->lastDrag();
        return drag(sourcePoint(node), path, [this, before] {
            return m_source->lastDrag() && m_source->lastDrag() != before;
        }, atStep);
    }

    void build()
    {
        m_editor.reset();
        m_manager.reset(new QGMSSSplitScreenManager);
        m_manager->setWithSound(true);
        m_manager->setPlayDuration(1000000);
        m_manager->setPreviewBackgroundColor(kBackground);
        m_manager->openPlayer(QSize(kW, kH), QColor(0, 0, 0, 0));
        m_manager->setLayout(m_media.layout());
        // The first cell shows red from the start; the others are empty.
        QGMSSSplitScreenInfo *first = m_manager->screenInfos().at(0);
        first->changeMedia(mediaInfo(m_media.clips.at(0), 64, 36));
        m_manager->changeResourceToSplitScreen(first);
        m_manager->commit();

        m_editor.reset(new QGMSSSplitScreenWidget);
        m_editor->setMediaLibrary(m_library.get());
        m_source = m_editor->mediaPanel()->listWidget();
        QVERIFY(m_source && m_source->isVisibleTo(m_editor.get()));
        m_editor->setGeometry(60, 40, 1000, 640);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        m_editor->setSplitScreenManager(m_manager.get());
        QTest::qWait(200);
        QTRY_VERIFY(near(cellColour(m_editor->playerWidget(), 0), kRed));
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QGMSSSplitScreenInfo *>();
        m_pointer = std::make_unique<XTestPointer>();
        QVERIFY(m_pointer->isOpen());
        QVERIFY(m_media.make());
        QVERIFY(m_thumbs.isValid());
        m_library = std::make_unique<QGMTMMediaManager>();
        m_blue = addNode(video(), m_media.clips.at(2), QColor(0, 0, 200));
        m_yellow = addNode(video(), m_media.clips.at(3), QColor(200, 200, 0));
        auto *sound = new QGMTMAudioInfo;
        sound->setDuration(1000000);
        m_sound = addNode(sound, m_media.tone, QColor(90, 90, 90));
        auto *picture = new QGMTMPictureInfo;
        picture->width = 128;
        picture->height = 72;
        m_picture = addNode(picture, m_media.frameColour, QColor(255, 0, 255));
    }

    void cleanup()
    {
        m_editor.reset();
        m_manager.reset();
    }

    // Onto cell 2 in the overlay and onto cell 3 in the list: the clips show there, the cell is selected in the
    // overlay, the list and the form; OK keeps them, and a Cancel after more edits returns to the kept cells.
    void dropsFillCells()
    {
        build();
        QGMSSPlayerWidget *player = m_editor->playerWidget();
        const QGMSSSplitScreenInfoList cells = m_manager->screenInfos();
        QVERIFY(dragFromLibrary(m_blue, {overlayPoint(1)}));
        QCOMPARE(cells.at(1)->resourceInfo().m_resourcesPath, m_media.clips.at(2));
        QCOMPARE(cells.at(1)->resourceInfo().m_thumbnail, m_thumbs.filePath("clip2.png"));
        QCOMPARE(cells.at(1)->resourceInfo().m_duration, qint64(1000000));
        QVERIFY(!cells.at(1)->resourceInfo().m_onlyPicture);
        QTRY_COMPARE(m_editor->overlay()->selectedCell(), cells.at(1));
        QCOMPARE(m_editor->cellList()->view()->currentIndex().row(), 1);
        QCOMPARE(m_editor->attributeForm()->cell(), cells.at(1));
        QVERIFY(m_editor->attributeForm()->isEnabled());
        // The 16:9 clip fills the 16:9 quarter: half the frame's width.
        QCOMPARE(scaleShown(), 50);

        // The yellow clip's thumbnail the library holds in memory only: it comes as a picture, not as text.
        QImage inMemory(32, 18, QImage::Format_RGB32);
        inMemory.fill(QColor(255, 0, 255));
        m_yellow->setThumbnailImage(inMemory);
        QVERIFY(dragFromLibrary(m_yellow, {listPoint(2)}));
        m_yellow->setThumbnailImage(QImage());
        QCOMPARE(cells.at(2)->resourceInfo().m_resourcesPath, m_media.clips.at(3));
        QCOMPARE(cells.at(2)->resourceInfo().m_thumbnailImage, inMemory);
        QCOMPARE(cells.at(2)->resourceInfo().m_thumbnail, m_thumbs.filePath("clip3.png"));
        QTRY_COMPARE(m_editor->overlay()->selectedCell(), cells.at(2));
        QCOMPARE(m_editor->cellList()->view()->currentIndex().row(), 2);
        QCOMPARE(m_editor->attributeForm()->cell(), cells.at(2));

        // No tint is left anywhere after the drops.
        for (QGMSSSplitScreenInfo *c : cells)
            QVERIFY(!c->isDragMask() && !c->imageSetting().bDragMainImage);
        QTRY_VERIFY(near(cellColour(player, 1), kBlue) && near(cellColour(player, 2), kYellow));
        QVERIFY(near(cellColour(player, 0), kRed));
        const QImage grabbed = m_editor->grab().toImage();
        grabbed.save(QDir(CB_BINARY_DIR).filePath("splitscreen_editor.png"));
        // The list shows the thumbnails: the blue file for cell 2, the magenta picture for cell 3.
        QGMSSSplitScreenListWidget *list = m_editor->cellList();
        list->view()->scrollTo(list->proxy()->index(1, 0));
        QApplication::processEvents();
        const QImage strip = list->view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint second = list->view()->visualRect(list->proxy()->index(1, 0)).center();
        const QPoint third = list->view()->visualRect(list->proxy()->index(2, 0)).center();
        QVERIFY(near(at(strip, second.x(), second.y()), Rgb{0, 0, 200}, 30));
        QVERIFY(near(at(strip, third.x(), third.y()), Rgb{255, 0, 255}, 30));

        // A picture is a still: only picture, no length.
        QVERIFY(dragFromLibrary(m_picture, {overlayPoint(3)}));
        QVERIFY(cells.at(3)->resourceInfo().m_onlyPicture);
        QCOMPARE(cells.at(3)->resourceInfo().m_duration, qint64(0));

        m_editor->applyEdit();
        QCOMPARE(m_manager->savedScreenInfos().at(1)->resourceInfo().m_resourcesPath, m_media.clips.at(2));
        QCOMPARE(m_manager->savedScreenInfos().at(2)->resourceInfo().m_resourcesPath, m_media.clips.at(3));

        // Emptied after OK, then Cancel: the kept cells come back.
        m_editor->overlay()->setSelectChange(cells.at(1));
        m_editor->overlay()->activateWindow();
        QTest::keyClick(m_editor->overlay(), Qt::Key_Delete);
        QVERIFY(m_manager->screenInfos().at(1)->resourceInfo().m_resourcesPath.isEmpty());
        player->updataScreenTimer();
        QTRY_VERIFY(!near(cellColour(player, 1), kBlue));
        m_editor->cancelEdit();
        QCOMPARE(m_manager->screenInfos().at(1)->resourceInfo().m_resourcesPath, m_media.clips.at(2));
    }

    // Cancel without OK brings back the picture the editor opened with.
    void cancelRestoresTheFirstPicture()
    {
        build();
        QGMSSPlayerWidget *player = m_editor->playerWidget();
        const Rgb opened = cellColour(player, 1);
        QVERIFY(dragFromLibrary(m_blue, {overlayPoint(1)}));
        QTRY_VERIFY(near(cellColour(player, 1), kBlue));
        QCOMPARE(scaleShown(), 50);
        QVERIFY(m_editor->attributeForm()->editWidget()->transformPage()->splitTimeControl()->isVisibleTo(m_editor.get()));
        m_editor->cancelEdit();
        QVERIFY(m_manager->screenInfos().at(1)->resourceInfo().m_resourcesPath.isEmpty());
        // The form shows the emptied cell, which covers the whole frame, and no split time.
        QCOMPARE(m_editor->attributeForm()->cell(), m_manager->screenInfos().at(1));
        QCOMPARE(scaleShown(), 100);
        QVERIFY(!m_editor->attributeForm()->editWidget()->transformPage()->splitTimeControl()->isVisibleTo(m_editor.get()));
        player->updataScreenTimer();
        QTRY_VERIFY(near(cellColour(player, 1), opened, 12));
        QVERIFY(near(cellColour(player, 0), kRed));
    }

    // Refused: a sound item at the entry, a token nobody registered and the drag of another program.
    void refusedDrags()
    {
        build();
        const QGMSSSplitScreenInfoList cells = m_manager->screenInfos();
        QVERIFY(dragFromLibrary(m_sound, {overlayPoint(1), listPoint(2)}, [&](int) {
            for (QGMSSSplitScreenInfo *c : cells)
                QVERIFY(!c->isDragMask());
        }));

        // In this process, under a token the registry never handed out.
        ForeignDragSource local(kFormat, QGMDragTokenRegistry::encode(0x5eed5eed5eedULL),
                                Qt::MoveAction | Qt::CopyAction);
        local.setGeometry(1100, 100, 120, 120);
        local.show();
        QVERIFY(QTest::qWaitForWindowExposed(&local));
        QVERIFY(drag(local.mapToGlobal(QPoint(60, 60)), {overlayPoint(1), listPoint(2)},
                     [&] { return local.dragging; }));
        QCOMPARE(local.result, Qt::IgnoreAction);

        // Another program offering a token that is live here, from a window of its own.
        QGMDragToken live(QVariant::fromValue(QGMTMResourceList{m_blue->resourceInfo()}));
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QCoreApplication::applicationFilePath(),
                    {"--foreign-drag", kFormat, QString::fromLatin1(QGMDragTokenRegistry::encode(live.token()).toHex()),
                     "1100", "300"});
        QVERIFY(other.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(other.canReadLine() || other.waitForReadyRead(100), 15000);
        const QList<QByteArray> ready = other.readLine().trimmed().split(' ');
        QCOMPARE(ready.value(0), QByteArray("ready"));
        const QPoint from(ready.value(1).toInt(), ready.value(2).toInt());
        m_pointer->moveTo(from);
        m_pointer->press();
        m_pointer->dragTo(from, overlayPoint(1), 8);
        m_pointer->dragTo(overlayPoint(1), listPoint(2), 6);
        QTest::qWait(150);
        m_pointer->release();
        QVERIFY(waitForProcessEnd(other, 15000));
        QCOMPARE(other.readAll().trimmed(), QByteArray("dropped 0"));

        for (int i = 1; i < 4; ++i) {
            QVERIFY(cells.at(i)->resourceInfo().m_resourcesPath.isEmpty());
            QVERIFY(!cells.at(i)->isDragMask());
        }
        QCOMPARE(cells.at(0)->resourceInfo().m_resourcesPath, m_media.clips.at(0));
    }

    // Over cell 1, then straight into the touching cell 2: only cell 2 is tinted (in the preview too); leaving
    // the overlay without a drop clears every tint.
    void tintFollowsThePointer()
    {
        build();
        QGMSSPlayerWidget *player = m_editor->playerWidget();
        const QGMSSSplitScreenInfoList cells = m_manager->screenInfos();
        const QPoint inFirst = overlayPoint(0) + QPoint(30, 0);
        const QPoint edge = m_editor->overlay()->mapToGlobal(
            QPoint(m_editor->overlay()->width() / 2, m_editor->overlay()->cellRect(cells.at(0)).center().y()));
        const QPoint inSecond = edge + QPoint(12, 0);
        QList<QList<bool>> tints;
        QList<Rgb> secondInPreview;
        const QPoint away = m_editor->mapToGlobal(QPoint(m_editor->width() - 100, 20)); // over the form
        QVERIFY(dragFromLibrary(m_blue, {inFirst, inSecond, away}, [&](int) {
            QList<bool> t;
            for (QGMSSSplitScreenInfo *c : cells)
                t << (c->isDragMask() || c->imageSetting().bDragMainImage);
            tints << t;
            player->updataScreenTimer();
            QTest::qWait(120);
            secondInPreview << cellColour(player, 1);
        }));
        QCOMPARE(tints.size(), 3);
        QCOMPARE(tints.at(0), (QList<bool>{true, false, false, false}));
        QCOMPARE(tints.at(1), (QList<bool>{false, true, false, false}));
        QCOMPARE(tints.at(2), (QList<bool>{false, false, false, false}));
        QCOMPARE(m_editor->dragTarget(), nullptr);
        // The empty cell shows its tint in the preview only while it is the target; otherwise it draws nothing, so
        // the background shows there (never the white of its mask).
        QVERIFY2(secondInPreview.at(1).r > secondInPreview.at(1).g + 60, show(secondInPreview.at(1)));
        QVERIFY2(near(secondInPreview.at(2), Rgb{kBackground.red(), kBackground.green(), kBackground.blue()}),
                 show(secondInPreview.at(2)));
        QVERIFY(cells.at(1)->resourceInfo().m_resourcesPath.isEmpty());
    }

    // Brightness up in the form's tone section: the selected cell is brighter after one player tick.
    void toneShowsAfterOneTick()
    {
        build();
        QGMSSPlayerWidget *player = m_editor->playerWidget();
        QGMSSSplitScreenInfo *first = m_manager->screenInfos().at(0);
        QCOMPARE(m_editor->attributeForm()->cell(), first);
        const Rgb before = cellColour(player, 0);
        QGMSSSliderCtrl *brightness = m_editor->attributeForm()->editWidget()->tonePage()->brightnessControl();
        // Typed into the number box, as a user does.
        brightness->spinBox()->setFocus();
        QTRY_VERIFY(brightness->spinBox()->hasFocus());
        brightness->spinBox()->selectAll();
        QTest::keyClicks(brightness->spinBox(), "80");
        QTest::keyClick(brightness->spinBox(), Qt::Key_Return);
        QVERIFY(first->imageSetting().offset_y > 0);
        QVERIFY(m_editor->playManager()->overlayChanged());
        player->updataScreenTimer();
        QVERIFY(!m_editor->playManager()->overlayChanged());
        QTRY_VERIFY(cellColour(player, 0).g > before.g + 60);
    }

    // A new layout deletes the cells (the new ones may take the old addresses): the form takes no edit until
    // overlay, list and form have all moved to the new first cell.
    void layoutChangeLetsGoOfOldCells()
    {
        build();
        QTRY_COMPARE(m_editor->cellList()->view()->currentIndex().row(), 0);
        m_editor->cellList()->setSelectIndex(m_manager->screenInfos().at(2));
        QCOMPARE(m_editor->shownCell(), m_manager->screenInfos().at(2));
        m_manager->setLayout(m_media.layout());
        m_editor->setSplitScreenManager(m_manager.get());
        QGMSSSplitScreenInfo *first = m_manager->screenInfos().at(0);
        QVERIFY(!m_editor->attributeForm()->isEnabled() || m_editor->attributeForm()->cell() == first);
        QTRY_COMPARE(m_editor->cellList()->view()->currentIndex().row(), 0);
        QCOMPARE(m_editor->shownCell(), first);
        QCOMPARE(m_editor->attributeForm()->cell(), first);
        QVERIFY(m_editor->attributeForm()->isEnabled());
        QCOMPARE(m_editor->overlay()->selectedCell(), first);
    }

    // The media panel as the editor dresses it, read from a screen grab: a 38 px title band with a regular 13 px
    // label, and in the details table the selected row in grey 102 with text no lighter than 136 while the table's
    // empty area keeps the list colour 36.
    void mediaPanelLook()
    {
        build();
        QGMSSMediaPreviewWidget *panel = m_editor->mediaPanel();
        QGMTMBasePreviewTitle *title = panel->title();
        QVERIFY(title->isVisible());
        QCOMPARE(title->height(), 38);
        QLabel *label = title->label();
        QCOMPARE(label->text(), QStringLiteral("Media"));
        QCOMPARE(label->font().pixelSize(), 13);
        QVERIFY(!label->font().bold());
        QVERIFY(title->rect().contains(label->geometry()));
        QVERIFY(qAbs(label->geometry().center().y() - 19) <= 1);
        QVERIFY(panel->previewTool()->geometry().top() >= title->geometry().bottom() + 1);

        panel->ListStyleChanged(QGMTMBasePreviewTool::DetailsList);
        QGMTMBaseTableWidget *table = panel->tableWidget();
        QTRY_VERIFY(table->isVisible());
        QCOMPARE(table->view()->horizontalHeader()->font().pixelSize(), 13);
        QGMTMBaseTableView *view = table->view();
        QVERIFY(view->model()->rowCount() >= 2);
        view->selectRow(0);
        m_pointer->moveTo(QPoint(1390, 890)); // no row under the pointer: no hover colours
        QTest::qWait(300); // painted and on the screen

        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QRect band(title->mapToGlobal(QPoint(0, 0)), title->size());
        const QRect rows(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
        screen.copy(band.united(rows)).save(QDir(CB_BINARY_DIR).filePath("splitscreen_editor_mediapanel.png"));
        const Rgb bandGrey{40, 40, 40};
        QVERIFY(near(at(screen, band.left() + 3, band.top() + 1), bandGrey, 2));
        QVERIFY(near(at(screen, band.left() + 3, band.bottom()), bandGrey, 2));
        // The label's text is drawn inside the band.
        int ink = 0;
        const QRect text(label->mapToGlobal(QPoint(0, 0)), label->size());
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x <= text.right(); ++x)
                ink += near(at(screen, x, y), bandGrey, 30) ? 0 : 1;
        QVERIFY2(ink > 20, "no title text in the band");

        // A spot right of the name, in the selected first row and in the unselected second one.
        const int x = rows.left() + view->columnViewportPosition(1) + view->columnWidth(1) - 4;
        const QRect first = view->visualRect(view->model()->index(0, 1));
        const QRect second = view->visualRect(view->model()->index(1, 1));
        QVERIFY(near(at(screen, x, rows.top() + first.center().y()), Rgb{102, 102, 102}, 2));
        QVERIFY(near(at(screen, x, rows.top() + second.center().y()), Rgb{40, 40, 40}, 2));
        // The selected name: anti-aliased text over 102 never goes past its own colour.
        int lightest = 0;
        for (int y = first.top(); y <= first.bottom(); ++y)
            for (int px = first.left(); px <= first.right() - 8; ++px)
                lightest = qMax(lightest, at(screen, rows.left() + px, rows.top() + y).g);
        QVERIFY2(lightest > 110 && lightest <= 138, qPrintable(QString::number(lightest)));
        // Below the last row.
        const QRect last = view->visualRect(view->model()->index(view->model()->rowCount() - 1, 1));
        QVERIFY(last.bottom() + 10 < rows.height());
        QVERIFY(near(at(screen, x, rows.top() + last.bottom() + 10), Rgb{36, 36, 36}, 2));
    }

    // The overlay hides while the preview plays, comes back when it stops, and sits on the picture wherever the
    // window goes.
    void overlayFollowsThePicture()
    {
        build();
        QGMSSPlayerWidget *player = m_editor->playerWidget();
        QGMSSGestureOperatingForm *overlay = m_editor->overlay();
        QGMSSSplitScreenSetForm *form = m_editor->attributeForm();
        auto *window = qobject_cast<QBaseVideoWindow *>(player->videoWindow());
        QVERIFY(window);
        const auto onPicture = [&] {
            const QRect picture = window->renderRect();
            return !picture.isEmpty() && overlay->geometry() == QRect(window->mapToGlobal(picture.topLeft()), picture.size());
        };
        QTRY_VERIFY(onPicture());
        QVERIFY(overlay->isVisible());
        player->OnPlay();
        QVERIFY(!overlay->isVisible());
        player->OnStop();
        QVERIFY(overlay->isVisible());
        player->OnPlay();
        player->OnPause();
        QVERIFY(overlay->isVisible());
        // Play and stop leave the one form, still showing the cell.
        QCOMPARE(m_editor->findChildren<QGMSSSplitScreenSetForm *>(), QList<QGMSSSplitScreenSetForm *>{form});
        QCOMPARE(m_editor->attributeForm(), form);
        QVERIFY(form->isEnabled());

        // A click on the stopped player brings a hidden overlay back.
        overlay->hide();
        m_pointer->click(player->mapToGlobal(QPoint(player->width() / 2, 10)));
        QTRY_VERIFY(overlay->isVisible());
        QCOMPARE(m_editor->findChildren<QGMSSSplitScreenSetForm *>().size(), 1);

        m_editor->move(m_editor->pos() + QPoint(80, 50));
        QTRY_VERIFY(onPicture());
        m_editor->resize(1100, 700);
        QTRY_VERIFY(onPicture());
        QTest::qWait(300); // the window manager has placed both windows
        // A screen grab: the overlay's frames lie over the preview picture.
        const QRect picture(window->mapToGlobal(window->renderRect().topLeft()), window->renderRect().size());
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        screen.copy(picture).save(QDir(CB_BINARY_DIR).filePath("splitscreen_editor_overlay.png"));
        int accent = 0;
        for (int x = picture.left() + 10; x < picture.center().x() - 10; ++x) {
            const QRgb p = screen.pixel(x, picture.top() + 1);
            accent += (qRed(p) > 230 && qGreen(p) > 180 && qGreen(p) < 225 && qBlue(p) < 80) ? 1 : 0;
        }
        QVERIFY2(accent > 20, "the selected cell's frame is not over the picture");
    }
};

int main(int argc, char **argv)
{
    if (argc >= 6 && qstrcmp(argv[1], "--foreign-drag") == 0)
        return runForeignDragSource(argc, argv, Qt::MoveAction | Qt::CopyAction);
    X11TestDisplay display;
    if (!display.start(true, "1400x900x24")) {
        qWarning("cannot start Xvfb with openbox");
        return 1;
    }
    QApplication app(argc, argv);
    TestEditor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_splitscreen_editor.moc"
