// "SplitScreen Edit" as a real dialog under Xvfb with a window manager, on a split-screen clip's composition: OK
// keeps the edited cells, Cancel and the close button put the saved ones back, only the title band maximises on a
// double click, and the cell overlay stays over the picture when the dialog moves, shows the cells' pictures through
// it without a compositing manager and stays above the dialog over the program's window.
#include "../SplitFixture.h"
#include "engine/QMediaBlockRefresh.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMSplitScreenRes.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "splitscreen/QGMSSMediaPreviewWidget.h"
#include "player/QBaseVideoWindow.h"
#include "splitscreen/QGMSSGestureOperatingForm.h"
#include "splitscreen/QGMSSPlayManager.h"
#include "splitscreen/QGMSSPlayerWidget.h"
#include "splitscreen/QGMSSSplitScreenWidget.h"
#include "splitscreen/dialogs/QTemplateMediaEditDlg.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QBaseDrawWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMVideoShowWidget.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "tests/recorder/common/X11TestDisplay.h"
#include "tests/recorder/panels/XTestPointer.h"

using namespace splitfixture;

class TestSplitScreenEditDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_media.make()); }
    void init();
    void cleanup();
    void closing_data();
    void closing();
    void doubleClickMaximisesInTheTitleBandOnly();
    void overlayFollowsMoves();
    void overlayShowsThePictureAboveTheDialog();
    void previewLastsAsLongAsTheClip();
    void dropsReachTheCellsOfTheModalDialog();

private:
    void openDialog(QWidget *parent, bool modal = false);

    static constexpr qint64 kClipUs = 3000000;

    QString cellPath(int i) const { return m_manager->screenInfos().at(i)->resourceInfo().m_resourcesPath; }

    Media m_media;
    QGMSSSplitScreenManager *m_manager = nullptr; // owned by the clip's resource
    std::unique_ptr<QMediaBlockChunk> m_block;
    std::unique_ptr<QWidget> m_main; // the program's window under the dialog, where a test wants one
    std::unique_ptr<QTemplateMediaEditDlg> m_dialog;
};

void TestSplitScreenEditDialog::init()
{
    m_manager = new QGMSSSplitScreenManager;
    m_manager->setWithSound(true);
    m_manager->setPlayDuration(1000000);
    m_manager->openPlayer(QSize(kW, kH), QColor(0, 0, 0, 0));
    m_manager->setLayout(m_media.layout());
    QGMSSSplitScreenInfo *first = m_manager->screenInfos().at(0);
    first->changeMedia(mediaInfo(m_media.clips.at(0), 64, 36));
    m_manager->changeResourceToSplitScreen(first);
    m_manager->commit();
    auto *resource = new QGMTMSplitScreenData;
    resource->setComposition(m_manager);
    m_block = std::make_unique<QMediaBlockChunk>();
    // Longer than the instance's first play duration: the editor's preview is to take the clip's.
    m_block->setDuration(kClipUs);
    auto *controller = new QResourceDataController(resource);
    m_block->setMediaDataController(controller);
    controller->release();
    openDialog(nullptr);
}

void TestSplitScreenEditDialog::openDialog(QWidget *parent, bool modal)
{
    QMediaFormatInfo format;
    format.width = kW;
    format.height = kH;
    format.bgColor = QColor(10, 20, 30);
    m_dialog = std::make_unique<QTemplateMediaEditDlg>(format, parent);
    m_dialog->setMediaData(m_block.get(), nullptr);
    m_dialog->setVolume(70);
    QCOMPARE(m_dialog->splitScreenWidget()->splitScreenManager(), m_manager);
    QCOMPARE(m_manager->backgroundColor(), QColor(10, 20, 30));
    QCOMPARE(m_dialog->titleText(), QStringLiteral("SplitScreen Edit"));
    m_dialog->move(40, 30);
    if (modal) // as the program opens it
        m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QCOMPARE(m_dialog->playerWidget()->volume(), 70u);
}

void TestSplitScreenEditDialog::cleanup()
{
    m_dialog.reset();
    m_main.reset();
    m_block.reset();
    m_manager = nullptr;
}

void TestSplitScreenEditDialog::closing_data()
{
    QTest::addColumn<int>("how"); // 0 OK, 1 Cancel, 2 the title bar's close button, 3 Escape
    QTest::addColumn<bool>("kept");
    QTest::newRow("OK") << 0 << true;
    QTest::newRow("Cancel") << 1 << false;
    QTest::newRow("close button") << 2 << false;
    QTest::newRow("Escape") << 3 << false;
}

void TestSplitScreenEditDialog::closing()
{
    QFETCH(int, how);
    QFETCH(bool, kept);
    // An edit made in the editor: the second cell gets the blue clip.
    QGMSSSplitScreenInfo *second = m_manager->screenInfos().at(1);
    second->changeMedia(mediaInfo(m_media.clips.at(2), 64, 36));
    m_manager->changeResourceToSplitScreen(second);
    QCOMPARE(cellPath(1), m_media.clips.at(2));
    if (how == 3) {
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    } else {
        QGMBaseButton *button = how == 0 ? m_dialog->okButton() : how == 1 ? m_dialog->cancelButton()
                                                                            : m_dialog->closeButton();
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTRY_VERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), kept ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(cellPath(1), kept ? m_media.clips.at(2) : QString());
    QCOMPARE(m_manager->savedScreenInfos().at(1)->resourceInfo().m_resourcesPath,
             kept ? m_media.clips.at(2) : QString());
    QCOMPARE(cellPath(0), m_media.clips.at(0));
    if (how == 1 || how == 2)
        QVERIFY(!m_dialog->splitScreenWidget()->overlay());
}

void TestSplitScreenEditDialog::doubleClickMaximisesInTheTitleBandOnly()
{
    const QRect normal = m_dialog->geometry();
    // On the editor's body: nothing.
    QTest::mouseDClick(m_dialog.get(), Qt::LeftButton, Qt::NoModifier, QPoint(m_dialog->width() / 2, 300));
    QVERIFY(!m_dialog->isMaximized());
    // Just outside the band's ends: nothing either.
    QTest::mouseDClick(m_dialog.get(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 20));
    QVERIFY(!m_dialog->isMaximized());
    QTest::mouseDClick(m_dialog.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 40));
    QVERIFY(!m_dialog->isMaximized());
    // In the band: maximised, and back.
    QTest::mouseDClick(m_dialog.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 20));
    QTRY_VERIFY(m_dialog->isMaximized());
    QTRY_VERIFY(m_dialog->width() > normal.width());
    QTest::mouseDClick(m_dialog.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 36));
    QTRY_VERIFY(!m_dialog->isMaximized());
    QTRY_COMPARE(m_dialog->size(), normal.size());
}

void TestSplitScreenEditDialog::overlayFollowsMoves()
{
    QGMSSSplitScreenWidget *editor = m_dialog->splitScreenWidget();
    auto *window = qobject_cast<QBaseVideoWindow *>(editor->playerWidget()->videoWindow());
    QVERIFY(window);
    auto overPicture = [&] {
        QGMSSGestureOperatingForm *overlay = editor->overlay();
        return overlay && overlay->isVisible()
               && overlay->geometry() == QRect(window->mapToGlobal(window->renderRect().topLeft()),
                                               window->renderRect().size());
    };
    QTRY_VERIFY(overPicture());
    // For a look at the dialog with its overlay.
    m_dialog->screen()->grabWindow(0, m_dialog->x(), m_dialog->y(), m_dialog->width(), m_dialog->height())
        .save(QStringLiteral(CB_BINARY_DIR "/splitscreen_edit_dialog.png"));
    const QRect before = editor->overlay()->geometry();
    m_dialog->move(m_dialog->pos() + QPoint(70, 45));
    QTRY_VERIFY(editor->overlay()->geometry().topLeft() != before.topLeft());
    QTRY_VERIFY(overPicture());
    QCOMPARE(editor->overlay()->geometry().topLeft() - before.topLeft(), QPoint(70, 45));
}

namespace {

// The window manager's stacking order (bottom first) has the upper window's client after the lower one's.
bool stackedAbove(QWidget *upper, QWidget *lower)
{
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    xprop.waitForFinished(10000);
    const QByteArray list = xprop.readAllStandardOutput().trimmed() + ",";
    const auto at = [&list](QWidget *w) { return list.indexOf(" 0x" + QByteArray::number(qulonglong(w->winId()), 16) + ","); };
    return at(upper) > at(lower) && at(lower) >= 0;
}

// Red showing through the overlay's dimming, not the dark box the dimming alone makes.
bool reddish(QRgb p) { return qRed(p) > 60 && qRed(p) - qGreen(p) > 40 && qRed(p) - qBlue(p) > 40; }

} // namespace

// This display has no compositing manager, as many desktops: the red of the first cell shows through the
// overlay's cell on the screen, and the overlay, above the modal dialog over the program's window, stays there
// when the program's window or the dialog is clicked and when the dialog moves.
void TestSplitScreenEditDialog::overlayShowsThePictureAboveTheDialog()
{
    QVERIFY(translucentWindowsNeedShape());
    m_dialog.reset();
    m_main = std::make_unique<QWidget>();
    m_main->setGeometry(10, 10, 1300, 850);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    openDialog(m_main.get(), true);
    QVERIFY(!QTest::currentTestFailed());
    QGMSSSplitScreenWidget *editor = m_dialog->splitScreenWidget();
    auto *window = qobject_cast<QBaseVideoWindow *>(editor->playerWidget()->videoWindow());
    QVERIFY(window);
    QTRY_VERIFY(near(at(window->renderSurface()->currentFrame().convertToFormat(QImage::Format_ARGB32),
                        centre(0).x(), centre(0).y()), Rgb{255, 0, 0}));
    QGMSSGestureOperatingForm *overlay = editor->overlay();
    QTRY_VERIFY(overlay->isVisible()
                && overlay->geometry() == QRect(window->mapToGlobal(window->renderRect().topLeft()),
                                                window->renderRect().size()));
    QTRY_VERIFY(stackedAbove(overlay, m_dialog.get()));

    const auto redShare = [&] {
        // Inside the cell, clear of its frame and of its number in the middle.
        const QRect cell = overlay->cellRect(m_manager->screenInfos().at(0));
        const QRect sample(overlay->mapToGlobal(cell.topLeft() + QPoint(10, 10)), cell.size() / 4);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        int red = 0;
        for (int y = sample.top(); y <= sample.bottom(); ++y)
            for (int x = sample.left(); x <= sample.right(); ++x)
                red += reddish(screen.pixel(x, y)) ? 1 : 0;
        return red * 100 / (sample.width() * sample.height());
    };
    QTRY_VERIFY2(redShare() > 95, qPrintable(QString::number(redShare())));
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(CB_BINARY_DIR "/splitscreen_edit_overlay.png"));

    // The overlay takes presses on its cells while the dialog is modal, and a click on the dialog's title, which
    // makes the window manager raise the dialog, leaves the overlay on it.
    XTestPointer pointer;
    QVERIFY(pointer.isOpen());
    // A click on the program's window beside the dialog: the window manager raises that window with the dialog.
    pointer.click(m_main->mapToGlobal(QPoint(m_main->width() - 40, m_main->height() - 40)));
    QTest::qWait(300);
    QTRY_VERIFY(stackedAbove(m_dialog.get(), m_main.get()));
    QTRY_VERIFY(stackedAbove(overlay, m_dialog.get()));
    pointer.click(overlay->mapToGlobal(overlay->cellRect(m_manager->screenInfos().at(3)).center()));
    QTRY_COMPARE(overlay->selectedCell(), m_manager->screenInfos().at(3));
    pointer.click(m_dialog->mapToGlobal(QPoint(m_dialog->width() / 2, 15)));
    QTest::qWait(300);
    QTRY_VERIFY(stackedAbove(overlay, m_dialog.get()));
    m_dialog->move(m_dialog->pos() + QPoint(40, 30));
    QTest::qWait(300);
    QTRY_VERIFY(stackedAbove(overlay, m_dialog.get()));
    QTRY_VERIFY2(redShare() > 95, qPrintable(QString::number(redShare())));
}

void TestSplitScreenEditDialog::previewLastsAsLongAsTheClip()
{
    QGMSSSplitScreenWidget *editor = m_dialog->splitScreenWidget();
    QCOMPARE(m_manager->playDuration(), kClipUs);
    QVERIFY(editor->playManager());
    QCOMPARE(editor->playManager()->playDuration(), kClipUs);
    QCOMPARE(editor->playerWidget()->duration(), kClipUs);
    QGMSSPlayControl *control = editor->playControl();
    QTest::mouseClick(control->m_btnPlay, Qt::LeftButton);
    QTRY_VERIFY(control->m_playTimeLabel->text() != QLatin1String("00:00:00"));
    QCOMPARE(control->m_timeLabel->text(), QStringLiteral("00:00:03"));
    // The time shown never passes the length: playing stops there and goes back to the start.
    QStringList shown;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] { shown << control->m_playTimeLabel->text(); });
    watch.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(!editor->playerWidget()->isPlaying(), 8000);
    watch.stop();
    QVERIFY(!shown.isEmpty());
    for (const QString &text : qAsConst(shown))
        QVERIFY2(text <= QLatin1String("00:00:03"), qPrintable(text));
    QCOMPARE(control->m_playTimeLabel->text(), QStringLiteral("00:00:00"));
    QVERIFY(!control->m_btnPlay->isHidden());
    QVERIFY(control->m_btnPause->isHidden());
    // And plays again from the start.
    QTest::mouseClick(control->m_btnPlay, Qt::LeftButton);
    QTRY_VERIFY(editor->playerWidget()->isPlaying());
    QVERIFY(editor->playerWidget()->position() < kClipUs);
}

// The program opens the editor as a modal dialog over its window: a clip dragged from the dialog's media panel with
// the real pointer and let go over a cell of the preview lands in that cell.
void TestSplitScreenEditDialog::dropsReachTheCellsOfTheModalDialog()
{
    QGMTMMediaManager library;
    auto *blue = new QGMTMVideoInfo;
    blue->width = 64;
    blue->height = 36;
    blue->onlyVideo = true;
    blue->setDuration(1000000);
    blue->filePath = m_media.clips.at(2);
    blue->setTitle(QStringLiteral("blue"));
    auto *node = new QGMTMDataNode;
    node->setResourceInfo(blue);
    node->setName("blue");
    library.addNode(node);

    m_dialog.reset();
    m_main = std::make_unique<QWidget>();
    m_main->setGeometry(10, 10, 1300, 850);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    QMediaFormatInfo format;
    format.width = kW;
    format.height = kH;
    m_dialog = std::make_unique<QTemplateMediaEditDlg>(format, m_main.get());
    m_dialog->setMediaLibrary(&library);
    m_dialog->setMediaData(m_block.get(), nullptr);
    m_dialog->move(40, 30);
    XTestPointer pointer;
    QVERIFY(pointer.isOpen());
    QGMSSSplitScreenWidget *editor = m_dialog->splitScreenWidget();
    QGMTMBaseListWidget *source = editor->mediaPanel()->listWidget();
    bool started = false;
    QString dropped;
    // The dialog runs its own loop, as in the program; the hand works from inside it.
    QTimer::singleShot(0, this, [&] {
        QGMSSGestureOperatingForm *overlay = editor->overlay();
        if (!QTest::qWaitForWindowExposed(m_dialog.get()) || !QTest::qWaitFor([&] { return overlay->isVisible(); })) {
            m_dialog->reject();
            return;
        }
        QTest::qWait(300);
        const QPoint from = source->view()->viewport()->mapToGlobal(
            source->view()->visualRect(source->proxyIndexOfNode(node)).center());
        const QPoint to = overlay->mapToGlobal(overlay->cellRect(m_manager->screenInfos().at(1)).center());
        QDrag *before = source->lastDrag();
        // The drag runs a loop of its own: the rest of the way is made from a timer inside it, once the drag has
        // started (at once on an idle machine; a busy one may take longer).
        QTimer dragging;
        QElapsedTimer sincePress;
        dragging.setInterval(50);
        connect(&dragging, &QTimer::timeout, this, [&, before, from, to] {
            started = source->lastDrag() && source->lastDrag() != before;
            if (!started && sincePress.elapsed() < 20000)
                return;
            dragging.stop();
            if (!started)
                return;
            pointer.dragTo(from + QPoint(0, 25), to, 8);
            QTest::qWait(200);
            pointer.dragTo(to, to + QPoint(3, 3), 2);
            QTest::qWait(200);
            pointer.release();
        });
        sincePress.start();
        dragging.start();
        pointer.moveTo(from);
        pointer.press();
        pointer.dragTo(from, from + QPoint(0, 25), 6);
        QTest::qWaitFor([&] { return !cellPath(1).isEmpty(); }, 3000);
        dropped = cellPath(1);
        QTest::qWait(300);
        m_dialog->screen()->grabWindow(0).save(QStringLiteral(CB_BINARY_DIR "/splitscreen_edit_drop.png"));
        m_dialog->reject();
    });
    m_dialog->exec();
    const QString cancelled = cellPath(1);
    m_dialog.reset(); // before the library it shows
    QVERIFY(started);
    QCOMPARE(dropped, m_media.clips.at(2));
    QCOMPARE(cancelled, QString()); // the dialog was cancelled: the drop is taken back
    QCOMPARE(m_manager->savedScreenInfos().at(1)->resourceInfo().m_resourcesPath, QString());
}

int main(int argc, char **argv)
{
    X11TestDisplay display;
    if (!display.start(true, "1400x900x24")) {
        qWarning("cannot start Xvfb with openbox");
        return 1;
    }
    QApplication app(argc, argv);
    TestSplitScreenEditDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_splitscreen_edit_dialog.moc"
