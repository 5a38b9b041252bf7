// The play area, the detached "Play" canvas window and the work area moving the preview between them.
#include "../../widgets/WidgetTestUtil.h"

#include "player/preview/QMediaPlayControlWgt.h"
#include "player/preview/QPlayAreaWgt.h"
#include "player/preview/QTLPlayWidget.h"
#include "widgets/QGMBaseButton.h"
#include "workarea/QMainWorkWgt.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace {

// Replaces the reattach text of the play area.
class ReattachTranslator : public QTranslator
{
public:
    // Takes the text to hand out for the button, so that a test can choose how long it is without
    // a translation file.
    explicit ReattachTranslator(const QString &text) : m_text(text) {}
    // A QTranslator without loaded data reports itself as empty, and installing an empty one does
    // not count as a success. The text here comes from code, so the answer has to be false.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Both context and source text must match, so the rest of the interface keeps its own
        // texts.
        if (QLatin1String(context) == QLatin1String("QPlayAreaWgt") && QLatin1String(source) == "Reattach Canvas")
            return m_text;
        // A null string means that there is no translation here, and Qt goes on to other
        // translators and then to the source text.
        return QString();
    }

private:
    QString m_text;
};

// True for a direct child that is not hidden itself. isVisibleTo() leaves out whether the parent's
// window is on screen, so this also works inside a hidden canvas window. A null widget gives
// false.
bool isChildOf(const QWidget *w, const QWidget *parent) { return w && w->parentWidget() == parent && w->isVisibleTo(parent); }

} // namespace

// Tests the preview's surroundings from the inside out: first the play area alone, then the canvas
// window around one, then the work area that moves player and bar between its docked area and the
// canvas. The tests share no state; each builds its own widgets, and plain QWidgets take the place
// of player and bar where only the layout counts.
class TestPlayArea : public QObject
{
    Q_OBJECT

private slots:
    // The expected places in an area of 500 x 400. The bar takes 85 px at the bottom, which leaves
    // 400 - 85 = 315 for the player. An empty rectangle means that there is nothing to compare.
    void layout_data()
    {
        QTest::addColumn<bool>("withPlayer");
        QTest::addColumn<bool>("withBar");
        QTest::addColumn<bool>("barHidden");
        QTest::addColumn<QRect>("playerRect");
        QTest::addColumn<QRect>("barRect");
        QTest::newRow("player and bar") << true << true << false << QRect(0, 0, 500, 315) << QRect(0, 315, 500, 85);
        QTest::newRow("hidden bar") << true << true << true << QRect(0, 0, 500, 400) << QRect();
        QTest::newRow("player alone") << true << false << false << QRect(0, 0, 500, 400) << QRect();
        QTest::newRow("empty") << false << false << false << QRect() << QRect();
    }

    void layout()
    {
        QFETCH(bool, withPlayer);
        QFETCH(bool, withBar);
        QFETCH(bool, barHidden);
        QFETCH(QRect, playerRect);
        QFETCH(QRect, barRect);

        QPlayAreaWgt area;
        area.resize(500, 400);
        area.initPlaceholder();
        QWidget player;
        QWidget bar;
        // Puts both widgets into the area as children; a null pointer leaves that place empty.
        area.setPlayWidget(withPlayer ? &player : nullptr, withBar ? &bar : nullptr);
        if (barHidden) {
            // A hidden bar leaves the player the whole height.
            bar.hide();
            // The bar has to be hidden before this call, since the new layout goes by the bar's
            // state at that moment.
            area.updateDrawLayout();
        }
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        QCOMPARE(area.placeholderLabel()->isVisible(), !withPlayer);
        QCOMPARE(area.reattachButton()->isVisible(), !withPlayer);
        if (withPlayer) {
            QCOMPARE(player.parentWidget(), &area);
            QCOMPARE(player.geometry(), playerRect);
        }
        // QRect() is not valid, so rows without a visible bar skip this check.
        if (barRect.isValid())
            QCOMPARE(bar.geometry(), barRect);
        if (!withPlayer) {
            // Label 20 px above the centre, button 5 px below it.
            QCOMPARE(area.placeholderLabel()->geometry(), QRect(10, 180, 480, 20));
            const QGMBaseButton *b = area.reattachButton();
            QCOMPARE(b->pos(), QPoint((500 - b->width()) / 2, 205));
            QCOMPARE(area.placeholderLabel()->text(), QStringLiteral("Canvas is detached"));
            QCOMPARE(b->text(), QStringLiteral("Reattach Canvas"));
        }
        // The area never owns what it shows.
        area.setPlayWidget(nullptr, nullptr);
        QVERIFY(area.placeholderLabel()->isVisible());
        // A Qt parent deletes its children, and these two live on the stack, so they are left
        // without a parent before the test ends.
        player.setParent(nullptr);
        bar.setParent(nullptr);
    }

    void reattachButtonFitsItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("minimum");
        QTest::newRow("short") << QStringLiteral("Go") << true;
        QTest::newRow("long") << QStringLiteral("Put the detached canvas back into the work area") << false;
    }

    // The button is as wide as its text plus 20 px, but at least 120 px. The translator supplies a
    // short and a long text to reach both cases.
    void reattachButtonFitsItsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, minimum);
        ReattachTranslator translator(text);
        // Installed before initPlaceholder(), which sets the button's text, and removed straight
        // after it. The comparison below shows that the button keeps the text it was given.
        QCoreApplication::installTranslator(&translator);
        QPlayAreaWgt area;
        area.resize(600, 300);
        area.initPlaceholder();
        QCoreApplication::removeTranslator(&translator);

        const QGMBaseButton *b = area.reattachButton();
        QCOMPARE(b->text(), text);
        QCOMPARE(b->height(), 25);
        // Measured with the button's own font, so the expected width holds whatever font the
        // system has.
        const int advance = QFontMetrics(b->font()).horizontalAdvance(text);
        if (minimum) {
            QCOMPARE(b->width(), 120);
        } else {
            // Makes sure that the long text really passes the minimum; otherwise the row would not
            // test the growth.
            QVERIFY(advance + 20 > 120);
            QCOMPARE(b->width(), advance + 20);
        }
        // Half of 300 plus 5 is 155. The short text's button starts at x (600 - 120) / 2 = 240.
        QCOMPARE(b->pos(), QPoint((600 - b->width()) / 2, 155));

        QSignalSpy detach(&area, &QPlayAreaWgt::emitDetach);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QTest::mouseClick(area.reattachButton(), Qt::LeftButton);
        QCOMPARE(detach.count(), 1);
        // False asks to put the canvas back, the same meaning as in separateCanvas(false).
        QCOMPARE(detach.at(0).at(0).toBool(), false);
    }

    // Full screen takes the area out of its parent and back. Escape alone does not end it: the
    // area reports the wish through emitExitFullScreen, and the caller then has to call
    // playExitFullScreen().
    void fullScreenAndEscape()
    {
        QWidget host;
        host.resize(640, 480);
        // Owned by the host, which deletes it at the end of the test.
        auto *area = new QPlayAreaWgt(&host);
        area->setGeometry(10, 20, 300, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QSignalSpy exitSpy(area, &QPlayAreaWgt::emitExitFullScreen);

        // While the area sits in its parent, Escape must not ask to leave full screen.
        QTest::keyClick(area, Qt::Key_Escape);
        QCOMPARE(exitSpy.count(), 0);

        // Saved before playFullScreen(), because going full screen changes both the parent and the
        // geometry that have to come back.
        area->saveLocation();
        area->playFullScreen();
        QVERIFY(area->isWindow());
        QTRY_VERIFY(area->windowState() & Qt::WindowFullScreen);
        QTest::keyClick(area, Qt::Key_Escape);
        QCOMPARE(exitSpy.count(), 1);

        area->playExitFullScreen();
        QVERIFY(!area->isWindow());
        QCOMPARE(area->parentWidget(), &host);
        QVERIFY(!(area->windowState() & Qt::WindowFullScreen));
        QCOMPARE(area->geometry(), QRect(10, 20, 300, 200));
        // Qt hides a widget when its parent changes, so being visible again is part of the way
        // back.
        QVERIFY(area->isVisible());
    }

    void canvasWindow()
    {
        QPlayCanvasDlg canvas;
        QCOMPARE(canvas.size(), QSize(600, 430));
        QCOMPARE(canvas.minimumSize(), QSize(600, 430));
        QCOMPARE(canvas.titleText(), QStringLiteral("Play"));
        QCOMPARE(canvas.windowTitle(), QStringLiteral("Quorvel Cutbench"));
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        // 600 - 2 for the frame at both sides, and 430 - 32 for the title band and the frame.
        QCOMPARE(canvas.playArea()->geometry(), QRect(1, 31, 598, 398));
        QGMBaseButton *close = canvas.closeButton();
        QVERIFY(close && close->isVisible());
        // The right edge of a QRect is its last pixel. The window's columns run from 0 to 599 and
        // the frame takes 599, so the button ends at 598, just inside it.
        QCOMPARE(close->geometry().topRight(), QPoint(598, 1));
        QCOMPARE(close->toolTip(), QStringLiteral("Close"));

        // Escape does not close the window; its close button does and asks for a reattach.
        QSignalSpy detach(&canvas, &QPlayCanvasDlg::emitDetach);
        QTest::keyClick(&canvas, Qt::Key_Escape);
        QVERIFY(canvas.isVisible());
        QCOMPARE(detach.count(), 0);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!canvas.isVisible());
        QCOMPARE(detach.count(), 1);
        QCOMPARE(detach.at(0).at(0).toBool(), false);
    }

    // Follows player and bar through a whole round trip, with each way to start it: the bar's
    // button, the canvas window's close button, a direct call and the placeholder's button. After
    // each move the parents, the placeholders and the parent of the gesture window have to agree.
    void workAreaDetachesAndAttaches()
    {
        QMainWorkWgt work;
        work.buildPlayArea();
        work.resize(800, 600);
        QWidget gesture;
        work.setGestureWindow(&gesture);
        work.show();
        QVERIFY(QTest::qWaitForWindowExposed(&work));
        // Sized by hand so that the docked area has a known size before anything moves.
        work.playArea()->resize(500, 400);

        QTLPlayWidget *player = work.playWidget();
        QMediaPlayControlWgt *bar = work.playControl();
        QPlayAreaWgt *docked = work.playArea();
        QPlayCanvasDlg *canvas = work.canvasDialog();
        QPlayAreaWgt *detached = canvas->playArea();

        // Docked at start-up: the canvas hidden and empty, the bar offers to detach.
        QVERIFY(isChildOf(player, docked) && isChildOf(bar, docked));
        QVERIFY(!canvas->isVisible());
        // The bar shows one of the two buttons at a time. isVisibleTo(bar) looks at this choice
        // alone, wherever the bar is at the moment.
        QVERIFY(bar->separateButton()->isVisibleTo(bar) && !bar->attachButton()->isVisibleTo(bar));
        QVERIFY(detached->placeholderLabel()->isVisibleTo(detached));
        // The gesture window belongs to the work area while docked and to the player while
        // detached.
        QCOMPARE(gesture.parentWidget(), &work);
        QVERIFY(docked->minimumWidth() >= 410);

        // The bar's detach button moves player and bar into the canvas window.
        QTest::mouseClick(bar->separateButton(), Qt::LeftButton);
        QVERIFY(canvas->isVisible());
        QVERIFY(isChildOf(player, detached) && isChildOf(bar, detached));
        QVERIFY(docked->placeholderLabel()->isVisible() && docked->reattachButton()->isVisible());
        QVERIFY(bar->attachButton()->isVisibleTo(bar) && !bar->separateButton()->isVisibleTo(bar));
        QCOMPARE(gesture.parentWidget(), player);
        QVERIFY(gesture.isVisible());
        // The canvas area is 598 x 398, and the bar takes 85 px of its height.
        QCOMPARE(player->geometry(), QRect(0, 0, 598, 398 - 85));

        // The canvas window follows the player when it moves.
        canvas->move(canvas->pos() + QPoint(30, 20));
        // The gesture window starts 10 px inside the player's corner, in screen coordinates. Move
        // events may come later, so the position is polled.
        QTRY_COMPARE(gesture.geometry().topLeft(), player->mapToGlobal(QPoint(10, 10)));

        // Closing the canvas window brings the preview back.
        QTest::mouseClick(canvas->closeButton(), Qt::LeftButton);
        QVERIFY(!canvas->isVisible());
        QVERIFY(isChildOf(player, docked) && isChildOf(bar, docked));
        QVERIFY(!docked->placeholderLabel()->isVisible());
        QVERIFY(detached->placeholderLabel()->isVisibleTo(detached));
        QCOMPARE(gesture.parentWidget(), &work);

        // The docked area's placeholder button reattaches, too.
        work.separateCanvas(true);
        QVERIFY(isChildOf(player, detached));
        QTest::mouseClick(docked->reattachButton(), Qt::LeftButton);
        QVERIFY(isChildOf(player, docked));
        QVERIFY(!canvas->isVisible());
        QVERIFY(!work.isCanvasDetached());
    }

    // A widget with a parent is deleted along with it, and this one lives on the stack outside the
    // block. The work area therefore has to give it up before its own widgets go, even while the
    // canvas is detached and the player is the parent.
    void workAreaLeavesTheOverlayAlive()
    {
        QWidget gesture;
        {
            QMainWorkWgt work;
            work.buildPlayArea();
            work.setGestureWindow(&gesture);
            work.separateCanvas(true);
            QCOMPARE(gesture.parentWidget(), work.playWidget());
        }
        // Still a live widget of its own: the work area only lent it a parent.
        QVERIFY(!gesture.parentWidget());
        // Using the widget after the work area has gone shows that it still works.
        gesture.setWindowTitle("still here");
        QCOMPARE(gesture.windowTitle(), QStringLiteral("still here"));
    }

    // Detaching during full screen has to hand the state over: the docked area goes back to its
    // place, and the canvas area becomes the full-screen window with the player in it.
    void fullScreenCarriesOver()
    {
        QMainWorkWgt work;
        work.buildPlayArea();
        work.resize(800, 600);
        QWidget gesture;
        work.setGestureWindow(&gesture);
        work.show();
        QVERIFY(QTest::qWaitForWindowExposed(&work));
        QPlayAreaWgt *docked = work.playArea();
        const QRect dockedRect(0, 0, 500, 400);
        docked->setGeometry(dockedRect);
        // The place to return to; the docked area is compared with it after the switch.
        docked->saveLocation();
        docked->playFullScreen();
        QTRY_VERIFY(docked->windowState() & Qt::WindowFullScreen);

        work.separateCanvas(true);
        QPlayAreaWgt *detached = work.canvasDialog()->playArea();
        QVERIFY(!docked->isWindow());
        QCOMPARE(docked->geometry(), dockedRect);
        QVERIFY(detached->isWindow());
        QTRY_VERIFY(detached->windowState() & Qt::WindowFullScreen);
        QCOMPARE(work.playWidget()->parentWidget(), detached);
        // The flag keeps the gesture window above the full-screen picture.
        QVERIFY(gesture.windowFlags() & Qt::WindowStaysOnTopHint);

        // Escape in the full-screen canvas area asks to leave full screen.
        QSignalSpy exitSpy(detached, &QPlayAreaWgt::emitExitFullScreen);
        QTest::keyClick(detached, Qt::Key_Escape);
        QCOMPARE(exitSpy.count(), 1);
        // The key press only sent the request, so the test attaches the canvas itself. The canvas
        // area then has to be back in its dialog and the player in the docked area.
        work.separateCanvas(false);
        QVERIFY(!detached->isWindow());
        QCOMPARE(detached->parentWidget(), work.canvasDialog());
        QCOMPARE(work.playWidget()->parentWidget(), docked);
    }
};

QTEST_MAIN(TestPlayArea)
#include "tst_play_area.moc"
