// The first-run guide on a real desktop (Xvfb, openbox): it starts by itself at the first show of a new settings file,
// its bubble points at each control in turn while a frame blinks round it, a tab jumps to its page, Quick Start from
// the Help menu starts over, Finish ends it. Also its parts alone: the tab row's arrows, the frame's fading, and the
// look without the installation's images.

#include "editor/QBaseHelpPage.h"
#include "editor/QBaseTagControlWgt.h"
#include "editor/QGMToolTipsDialog.h"
#include "editor/QGMWizardToolWgt.h"
#include "editor/QHelpWizardWgt.h"
#include "editor/QHighlightWgt.h"
#include "editor/QMenuBarManager.h"
#include "editor/common/SettingsStore.h"
#include "editor/app/MainWindow.h"
#include "library/views/QGMMediaControl.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "player/preview/QPlayAreaWgt.h"
#include "tests/workarea/WorkAreaFixture.h"
#include "tests/workarea/WorkAreaTestMain.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/QTLOperateToolWgt.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

QString guideSetting() { return readSetting("SHOW_HELP_ITEM", "isShowQuickStart", "unset"); }

QRect rectIn(const QWidget *widget, QWidget *in) { return QRect(widget->mapTo(in, QPoint(0, 0)), widget->size()); }

QAction *menuAction(QMenuBar *bar, const QString &menu, const QString &item)
{
    for (QAction *top : bar->actions())
        if (top->text() == menu && top->menu())
            for (QAction *a : top->menu()->actions())
                if (a->text() == item)
                    return a;
    return nullptr;
}

// The guide's frame colour (255, 203, 45) at a good part of its strength over the dark editor.
bool frameYellow(QRgb c) { return qRed(c) > 150 && qGreen(c) > 110 && qBlue(c) < 90 && qRed(c) - qBlue(c) > 100; }

int countIn(const QImage &image, const QRect &area, bool (*test)(QRgb))
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

QImage grabScreen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

class tst_FirstRunGuide : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;
    QRegion m_shapeOnPage2;

    QMainWorkWgt *work() const { return m_window->workArea(); }
    QGMToolTipsDialog *bubble() const { return work()->guideBubble(); }
    QHighlightWgt *frame() const { return work()->guideFrame(); }
    int page() const { return work()->guideWizard()->currentIndex(); }
    QPoint tipOnScreen() const { return bubble()->geometry().topLeft() + bubble()->arrowTip(); }

    // A main window as the program makes it after loading, shown on the desktop.
    void openWindow()
    {
        m_window = std::make_unique<MainWindow>();
        m_window->afterLoad();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // What a page's bubble and frame aim at, worked out from the controls themselves.
    struct Aim
    {
        QRect target;
        QPoint anchor;
        int side = 0;
    };
    Aim aimOf(int p) const
    {
        QMainWorkWgt *w = work();
        Aim aim;
        switch (p) {
        case 0: {
            auto *library = qobject_cast<QGMTMTemplateWidget *>(w->libraryWidget());
            auto *strip = qobject_cast<QGMMediaControl *>(library->mediaPreviewWidget()->mediaControl());
            aim.target = rectIn(strip->importButton(), w);
            aim.anchor = QPoint(aim.target.right() + 2, aim.target.center().y());
            aim.side = QGMToolTipsDialog::ArrowLeft;
            break;
        }
        case 1:
            aim.target = rectIn(w->libraryWidget(), w).adjusted(2, 2, 0, 0);
            aim.anchor = aim.target.topRight() + QPoint(2, 20);
            aim.side = QGMToolTipsDialog::ArrowLeft;
            break;
        case 2:
            aim.target = rectIn(w->timeline(), w).adjusted(2, 0, -2, -2);
            aim.anchor = aim.target.topLeft() + QPoint(200, 0);
            aim.side = QGMToolTipsDialog::ArrowBottom;
            break;
        case 3:
            aim.target = rectIn(w->playArea(), w).adjusted(0, 2, -2, 0);
            aim.anchor = QPoint(aim.target.left() + aim.target.width() / 2, aim.target.bottom());
            aim.side = QGMToolTipsDialog::ArrowTop;
            break;
        case 4: {
            const QRect button = rectIn(w->operateToolBar()->exportButton(), w);
            // A square round the wide button, 5 px clear of it.
            const int side = button.width() + 10;
            aim.target = QRect(0, 0, side, side);
            aim.target.moveCenter(button.center());
            aim.anchor = QPoint(aim.target.left(), aim.target.center().y());
            aim.side = QGMToolTipsDialog::ArrowRight;
            break;
        }
        }
        return aim;
    }

    // The bubble and frame of the page showing now are where that page puts them.
    void verifyAimedAt(int p)
    {
        QCOMPARE(page(), p);
        QVERIFY(bubble()->isVisible());
        const Aim aim = aimOf(p);
        QCOMPARE(bubble()->arrowSide(), aim.side);
        QCOMPARE(work()->guideAnchor(), aim.anchor);
        // The window manager may still be moving the bubble to where it was asked to go.
        QTRY_COMPARE(tipOnScreen(), work()->mapToGlobal(aim.anchor));
        QVERIFY(frame()->isVisible());
        QCOMPARE(frame()->geometry(), aim.target.adjusted(-2, -2, 2, 2));
        QCOMPARE(frame()->ellipse(), p == 4 ? 1 : 0);
        // The page's own texts, picture and button.
        auto *shown = work()->guidePage(p);
        QVERIFY(shown->isVisible());
        const char *titles[] = {"Import Files", "Imported Successfully", "Add to Timeline", "Preview the File",
                                "Export the File"};
        QCOMPARE(shown->titleLabel()->text(), QString(titles[p]));
        QCOMPARE(shown->operateButton()->text(), QString(p == 4 ? "Finish" : "Next"));
        QTRY_VERIFY(!shown->pictureRect().isEmpty());
    }

private slots:
    // More tabs than fit: the row scrolls to the end as tabs come, the arrows show where more tabs are hidden.
    void tagRowVisibility_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("presses");
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("previousShown");
        QTest::addColumn<bool>("nextShown");
        QTest::newRow("the guide's five") << 5 << "" << 0 << false << false;
        QTest::newRow("five, next pressed") << 5 << "n" << 0 << false << false;
        QTest::newRow("ten fit") << 10 << "" << 0 << false << false;
        QTest::newRow("eleven: the last ten") << 11 << "" << 1 << true << false;
        QTest::newRow("eleven, back one") << 11 << "p" << 0 << false << true;
        QTest::newRow("fourteen, back two") << 14 << "pp" << 2 << true << true;
        QTest::newRow("fourteen, back past the start") << 14 << "pppppp" << 0 << false << true;
        QTest::newRow("fourteen, on past the end") << 14 << "ppnnnnn" << 4 << true << false;
    }
    void tagRowVisibility()
    {
        QFETCH(int, tabs);
        QFETCH(QString, presses);
        QFETCH(int, first);
        QFETCH(bool, previousShown);
        QFETCH(bool, nextShown);
        QBaseTagControlWgt row;
        for (int i = 0; i < tabs; ++i)
            row.addTab(false);
        for (QChar c : presses)
            QTest::mouseClick(c == 'p' ? row.previousButton() : row.nextButton(), Qt::LeftButton);
        QCOMPARE(row.firstVisible(), first);
        QCOMPARE(!row.previousButton()->isHidden(), previousShown);
        QCOMPARE(!row.nextButton()->isHidden(), nextShown);
        for (int i = 0; i < tabs; ++i)
            QCOMPARE(!row.tab(i)->isHidden(), i >= first && i < first + 10);
    }

    // A tab click announces its index once; the current tab stays checked and says nothing.
    void tagRowClicks()
    {
        QBaseTagControlWgt row;
        for (int i = 0; i < 3; ++i)
            row.addTab(i == 0);
        QSignalSpy clicks(&row, &QBaseTagControlWgt::ClickIndex);
        QTest::mouseClick(row.tab(0), Qt::LeftButton);
        QVERIFY(clicks.isEmpty());
        QVERIFY(row.tab(0)->isChecked());
        QTest::mouseClick(row.tab(2), Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.first().first().toInt(), 2);
        QVERIFY(row.tab(2)->isChecked());
        QVERIFY(!row.tab(0)->isChecked());
        row.setCurrentIndex(7);
        QCOMPARE(row.currentIndex(), 2);
    }

    // The guide's frame: 16 ticks of 50 ms up to full strength, 16 down, three times, then it hides by itself.
    void frameFadeSteps()
    {
        QWidget host;
        host.resize(200, 100);
        host.show();
        QHighlightWgt frame(&host);
        frame.setFadePeriod(0);
        QCOMPARE(frame.fadePeriod(), 1);
        frame.setFadePeriod(800);
        frame.setTickInterval(50);
        frame.setGeometry(10, 10, 80, 40);
        frame.show();
        frame.start(4800);
        QVERIFY(frame.isRunning());
        QTimerEvent tick(frame.blinkTimerId());
        QTimerEvent foreign(frame.blinkTimerId() + 1000);
        QList<int> steps;
        for (int i = 0; i < 96; ++i) {
            QCoreApplication::sendEvent(&frame, &foreign);
            QCoreApplication::sendEvent(&frame, &tick);
            steps << frame.step();
        }
        const QList<int> expectedCycle = [] {
            QList<int> cycle;
            for (int s = 50; s <= 800; s += 50)
                cycle << s;
            for (int s = 750; s >= 0; s -= 50)
                cycle << s;
            return cycle;
        }();
        QCOMPARE(steps.mid(0, 32), expectedCycle);
        QCOMPARE(steps.mid(32, 32), expectedCycle);
        QCOMPARE(steps.mid(64, 32), expectedCycle);
        QVERIFY(!frame.isRunning());
        QVERIFY(frame.isHidden());
        QCOMPARE(frame.elapsed(), 4800);
    }

    // Without the installation's images: a plain rounded bubble in the guide's orange, 371 x 264, its arrow the
    // small triangle drawn for the left edge whatever the side; without a media page the first step aims at the
    // work area's corner.
    void withoutImages()
    {
        QVERIFY(!QFile::exists(appFilePath("/image/HelpWizard/bg_wizard.png")));
        QGMToolTipsDialog plain;
        plain.setBubbleImage(appFilePath("/image/HelpWizard/bg_wizard.png"));
        QVERIFY(!plain.hasBubbleImage());
        plain.resize(200, 120);
        QImage look = plain.grab().toImage();
        QCOMPARE(look.pixelColor(100, 60), QColor(255, 140, 58));
        // The rounded corner leaves the window's corner clear.
        QCOMPARE(qAlpha(look.pixel(plain.bubbleRect().left(), 0)), 0);

        // A work area built step by step (the program's one-time build is kept for the main window below).
        QFile::remove(settingsFilePath());
        WorkAreaFixture area(true);
        QMainWorkWgt *w = area.work.get();
        QTRY_VERIFY(w->isGuideShowing());
        QCOMPARE(guideSetting(), QString("N"));
        QGMToolTipsDialog *bare = w->guideBubble();
        QCOMPARE(bare->size(), QSize(371, 264));
        QVERIFY(!bare->hasBubbleImage());
        QCOMPARE(bare->arrowWidget()->size(), QSize(8, 8));
        const QImage leftArrow = bare->arrowWidget()->grab().toImage();
        QTest::mouseClick(w->guideWizard()->tagControl()->tab(3), Qt::LeftButton);
        QCOMPARE(w->guideWizard()->currentIndex(), 3);
        QCOMPARE(bare->arrowSide(), int(QGMToolTipsDialog::ArrowTop));
        QCOMPARE(bare->arrowWidget()->grab().toImage(), leftArrow);

        auto *library = qobject_cast<QGMTMTemplateWidget *>(w->libraryWidget());
        QVERIFY(!library || !library->mediaPreviewWidget());
        w->showHelpPage(HelpImportPage);
        QCOMPARE(w->guideFrame()->geometry(), QRect(-2, -2, 4, 4));
        QTRY_COMPARE(bare->geometry().topLeft() + bare->arrowTip(), w->mapToGlobal(QPoint(0, 0)));
    }

    // The window manager's stacking order (bottom first) has the upper window's client after the lower one's.
    static bool stackedAbove(QWidget *upper, QWidget *lower)
    {
        QProcess xprop;
        xprop.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        xprop.waitForFinished(10000);
        const QByteArray list = xprop.readAllStandardOutput();
        const auto at = [&list](QWidget *w) { return list.indexOf("0x" + QByteArray::number(qulonglong(w->winId()), 16)); };
        return at(upper) > at(lower) && at(lower) >= 0;
    }

    // From here on the installation's data is there, as in the program.
    void firstShowStartsTheGuide()
    {
        for (const QFileInfo &entry : QDir(CB_INSTALL_DIR).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (!QFileInfo::exists(appFilePath("/" + entry.fileName())))
                QVERIFY(QFile::link(entry.absoluteFilePath(), appFilePath("/" + entry.fileName())));
        QFile::remove(settingsFilePath());
        QVERIFY(!QFile::exists(settingsFilePath()));
        openWindow();
        QTRY_VERIFY(work()->isGuideShowing());
        QCOMPARE(guideSetting(), QString("N"));
        // The bubble with its skin: the arrow image's width more than the content on both sides.
        QCOMPARE(bubble()->size(), QSize(381, 274));
        QVERIFY(bubble()->hasBubbleImage());
        // Held by the canvas overlay, and stacked over the editor's window, not under it.
        QVERIFY(bubble()->isVisible());
        QCOMPARE(bubble()->parentWidget(), work()->gestureWindow());
        QTRY_VERIFY(stackedAbove(bubble(), m_window.get()));
        verifyAimedAt(0);
    }

    void nextWalksThroughThePages()
    {
        for (int p = 1; p <= 4; ++p) {
            QTest::mouseClick(work()->guidePage(p - 1)->operateButton(), Qt::LeftButton);
            verifyAimedAt(p);
            // The arrow turned with its side: tall on the left and right edges, wide on the top and bottom ones.
            const QSize arrow = bubble()->arrowWidget()->size();
            QCOMPARE(arrow, p == 2 || p == 3 ? QSize(16, 10) : QSize(10, 16));
        }
        // A circle round the wide Export button.
        const QRect exportButton = rectIn(work()->operateToolBar()->exportButton(), work());
        QVERIFY(exportButton.width() > exportButton.height());
        QCOMPARE(frame()->width(), frame()->height());
        QVERIFY(frame()->geometry().contains(exportButton));
    }

    // The third tab jumps to page 2; the grab shows the frame round the timeline and the bubble above it.
    void tabJumpsToTheTimelinePage()
    {
        QTest::mouseClick(work()->guideWizard()->tagControl()->tab(2), Qt::LeftButton);
        verifyAimedAt(2);
        QVERIFY(work()->guideWizard()->tagControl()->tab(2)->isChecked());

        // Grabbed while the frame is near its full strength.
        QTRY_VERIFY_WITH_TIMEOUT(frame()->penAlpha() >= 220, 3000);
        const QImage withGuide = grabScreen();
        withGuide.save("/tmp/first_run_guide_page2.png");
        const QRect frameOnScreen(work()->mapToGlobal(frame()->geometry().topLeft()), frame()->size());
        const QRect bubbleOnScreen = bubble()->geometry();
        const QPoint tip = tipOnScreen();
        m_shapeOnPage2 = bubble()->mask();

        work()->finishHelpPage();
        QTRY_VERIFY(!bubble()->isVisible());
        QTest::qWait(200);
        const QImage without = grabScreen();

        // The frame's dotted top and left edges, 2 px inside the frame, yellow with the guide only.
        const QRect top(frameOnScreen.left() + 2, frameOnScreen.top() + 1, frameOnScreen.width() - 4, 3);
        const QRect left(frameOnScreen.left() + 1, frameOnScreen.top() + 2, 3, frameOnScreen.height() - 4);
        QVERIFY2(countIn(withGuide, top, frameYellow) > top.width() / 4, "no frame along the timeline's top");
        QVERIFY2(countIn(withGuide, left, frameYellow) > left.height() / 4, "no frame along the timeline's left");
        QCOMPARE(countIn(without, top, frameYellow), 0);
        // Nothing of it a few pixels further in.
        QCOMPARE(countIn(withGuide, top.adjusted(6, 10, -6, 10), frameYellow), 0);
        // The bubble stands above the timeline, its arrow's tip on the timeline's top edge.
        QVERIFY(bubbleOnScreen.bottom() < frameOnScreen.top() + 4);
        QCOMPARE(tip.y(), frameOnScreen.top() + 2);
        QCOMPARE(tip.x(), frameOnScreen.left() + 2 + 200);
        // The arrow just above its tip, in the arrow image's colour, and the page's title in the bubble's top band.
        const QImage arrowImage(appFilePath("/image/HelpWizard/arrow.png"));
        const QColor arrowColour = arrowImage.pixelColor(arrowImage.width() - 2, arrowImage.height() / 2);
        QCOMPARE(arrowColour.alpha(), 255);
        QCOMPARE(withGuide.pixelColor(tip.x(), tip.y() - 5).rgb(), arrowColour.rgb());
        QVERIFY(without.pixelColor(tip.x(), tip.y() - 5).rgb() != arrowColour.rgb());
        auto titleYellow = [](QRgb c) { return qRed(c) > 180 && qGreen(c) > 150 && qBlue(c) < 80; };
        const QRect titleBand(bubbleOnScreen.left() + 10, bubbleOnScreen.top() + 10, 150, 22);
        QVERIFY2(countIn(withGuide, titleBand, titleYellow) > 20, "no title in the bubble");
        // No compositing manager runs here: the window is cut to the bubble and its arrow, so its transparent
        // margin beside the arrow shows what lies beneath rather than a dark box.
        for (const QPoint &beside : {QPoint(bubbleOnScreen.left() + 1, bubbleOnScreen.center().y()),
                                     QPoint(bubbleOnScreen.right() - 1, bubbleOnScreen.center().y())})
            QCOMPARE(withGuide.pixelColor(beside).rgb(), without.pixelColor(beside).rgb());
        const QRegion shape = m_shapeOnPage2;
        QVERIFY(shape.contains(bubbleOnScreen.center() - bubbleOnScreen.topLeft()));
        QVERIFY(shape.contains(tip - QPoint(0, 3) - bubbleOnScreen.topLeft()));
        for (const QPoint &corner : {QPoint(0, 0), QPoint(bubbleOnScreen.width() - 1, bubbleOnScreen.height() - 1)})
            QVERIFY(!shape.contains(corner));
    }

    // Quick Start from the Help menu, through the menu controller, while the guide is on page 3: back to page 0.
    void quickStartStartsOver()
    {
        QVERIFY(!work()->isGuideShowing());
        QAction *quickStart = menuAction(m_window->menuBarManager()->menuBar(), "Help", "Quick Start");
        QVERIFY(quickStart);
        QSignalSpy command(m_window->menuController(), &QMenuController::emitQuickStart);
        quickStart->trigger();
        QCOMPARE(command.size(), 1);
        QVERIFY(work()->isGuideShowing());
        verifyAimedAt(0);
        QTest::mouseClick(work()->guideWizard()->tagControl()->tab(3), Qt::LeftButton);
        verifyAimedAt(3);
        quickStart->trigger();
        verifyAimedAt(0);
    }

    // Full-screen playback covers the bubble; leaving it brings the bubble back on its control.
    void fullScreenHidesTheBubble()
    {
        work()->playFullScreen();
        QVERIFY(!bubble()->isVisible());
        QVERIFY(work()->isGuideShowing());
        work()->playExitFullScreen();
        QVERIFY(bubble()->isVisible());
        QTRY_COMPARE(tipOnScreen(), work()->mapToGlobal(work()->guideAnchor()));
    }

    // The frame fades in and out three times and is gone after 4.8 s; the bubble stays.
    void frameBlinksThenGoes()
    {
        QElapsedTimer clock;
        clock.start();
        work()->showHelpPage(HelpLibraryPage);
        int blinks = 0;
        bool bright = false;
        // The blink runs on the animation's own ticks, 4.8 s of them on an idle machine: the loop's limit is a
        // hang's, as a busy machine stretches the ticks.
        while (frame()->isVisible() && clock.elapsed() < 60000) {
            if (!bright && frame()->penAlpha() > 200)
                ++blinks;
            bright = frame()->penAlpha() > 200 || (bright && frame()->penAlpha() > 50);
            QTest::qWait(10);
        }
        QVERIFY(!frame()->isVisible());
        QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(blinks, 3);
        QVERIFY(bubble()->isVisible());
        QCOMPARE(page(), 1);
    }

    // Finish on the last page closes the bubble and hides the frame; the next start leaves the guide alone.
    void finishEndsTheGuide()
    {
        QTest::mouseClick(work()->guideWizard()->tagControl()->tab(4), Qt::LeftButton);
        verifyAimedAt(4);
        QTest::mouseClick(work()->guidePage(4)->operateButton(), Qt::LeftButton);
        QVERIFY(!work()->isGuideShowing());
        QVERIFY(!bubble()->isVisible());
        QVERIFY(!frame()->isVisible());
        QCOMPARE(page(), 4);

        m_window.reset();
        openWindow();
        QTest::qWait(300);
        QVERIFY(!work()->guideBubble());
        QVERIFY(!work()->isGuideShowing());
        QCOMPARE(guideSetting(), QString("N"));
        m_window.reset();
    }
};

WORKAREA_DISPLAY_TEST_MAIN(tst_FirstRunGuide)

#include "tst_firstrunguide.moc"
