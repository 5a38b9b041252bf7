// Fading a widget in and out on a real display: visibility follows the fade's end, never its middle, the screen
// shows the blend, and an immediate opacity waits for a running fade.

#include "library/views/QOpacityAnimation.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QScreen>
#include <QtTest>

#include "tests/recorder/common/X11TestDisplay.h"

namespace {

// Runs QOpacityAnimation against a child widget in a real window and compares the effect's
// opacity, the widget's visibility and the pixel on the screen. The tests build their own Host,
// attach a fader to its child and start from a known state set with hide() or setOpacity(). The
// fade tests follow the animation's own clock through waitPast() for the midway checks, then its
// finished signal for the end state.
const QColor WindowColour(255, 255, 255);
const QColor ChildColour(200, 0, 0);

void fill(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // A child widget paints its own Window colour only with this set; without it the parent's
    // white would show through.
    widget->setAutoFillBackground(true);
}

// A white window with a red 30 x 30 child.
struct Host
{
    QWidget window;
    QWidget *child = new QWidget(&window);

    Host()
    {
        fill(&window, WindowColour);
        fill(child, ChildColour);
        window.resize(100, 100);
        window.move(200, 200);
        child->setGeometry(10, 10, 30, 30);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }
    // This initializer runs before the constructor body, so it does not overwrite the result
    // stored there.
    bool exposed = false;
    // The screen at the child's centre.
    QColor screen() const
    {
        // The wait runs the event loop so that pending repaints reach the screen; a running fade
        // moves on by these 50 ms too.
        QTest::qWait(50);
        const QPoint at = window.mapToGlobal(QPoint(25, 25));
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    }
};

// Waits until the animation has run past the given fraction of its duration.
bool waitPast(QPropertyAnimation *animation, double fraction)
{
    // This is a lower bound only: 0.5 of 200 ms returns at some time after 100 ms.
    return QTest::qWaitFor([&] { return animation->currentTime() > fraction * animation->duration(); }, 5000);
}

} // namespace

class tst_OpacityAnimation : public QObject
{
    Q_OBJECT

private slots:
    void startsTransparent();
    void fadeInShowsAtTheEnd();
    void fadeOutHidesAtTheEnd();
    void setOpacityWaitsForRunningFade();
    void partialOpacityCountsAsHidden();
    void widgetMayGoFirst();
};

void tst_OpacityAnimation::startsTransparent()
{
    Host host;
    QVERIFY(host.exposed);
    QOpacityAnimation fader(host.child);
    QCOMPARE(fader.shown(), 0);
    QCOMPARE(host.child->graphicsEffect(), fader.effect());
    QCOMPARE(fader.effect()->opacity(), 0.0);
    // A fade-out of a widget that counts as hidden does nothing.
    fader.fadeOut();
    QCOMPARE(fader.animation()->state(), QAbstractAnimation::Stopped);
}

void tst_OpacityAnimation::fadeInShowsAtTheEnd()
{
    Host host;
    QVERIFY(host.exposed);
    // Hidden beforehand, so the midway check proves that the fade has not shown the widget yet.
    host.child->hide();
    QOpacityAnimation fader(host.child);
    fader.setDuration(200);
    QSignalSpy finished(fader.animation(), &QPropertyAnimation::finished);

    fader.fadeIn();
    QVERIFY(waitPast(fader.animation(), 0.5));
    QVERIFY(fader.effect()->opacity() > 0.0 && fader.effect()->opacity() < 1.0);
    QVERIFY(host.child->isHidden());
    QCOMPARE(host.screen(), WindowColour);
    QCOMPARE(fader.shown(), 0);

    // The spy's wait counts only a signal that comes after this call, so the checks above must end
    // before the fade does: about 100 ms plus 50 ms in screen(), out of 200.
    QVERIFY(finished.wait(2000));
    QVERIFY(host.child->isVisible());
    QCOMPARE(fader.effect()->opacity(), 1.0);
    QCOMPARE(fader.shown(), 1);
    QCOMPARE(host.screen(), ChildColour);

    // Already shown: a second fade-in is ignored.
    fader.fadeIn();
    QCOMPARE(fader.animation()->state(), QAbstractAnimation::Stopped);
}

void tst_OpacityAnimation::fadeOutHidesAtTheEnd()
{
    Host host;
    QVERIFY(host.exposed);
    QOpacityAnimation fader(host.child);
    fader.setDuration(600);
    // Without this the widget counts as hidden and fadeOut() would do nothing.
    fader.setOpacity(1);
    QVERIFY(host.child->isVisible());
    QCOMPARE(host.screen(), ChildColour);
    QSignalSpy finished(fader.animation(), &QPropertyAnimation::finished);

    // Midway the screen shows the blend of the child over the window.
    fader.fadeOut();
    QVERIFY(waitPast(fader.animation(), 0.4));
    QVERIFY(fader.effect()->opacity() < 1.0 && fader.effect()->opacity() > 0.0);
    QVERIFY(host.child->isVisible());
    // The shown value drops before the fade ends, while the widget is still visible.
    QCOMPARE(fader.shown(), 0);
    const QColor blend = host.screen();
    // Green is 0 in the child and 255 in the window, red 200 and 255: at opacity 0.5 the blend has
    // green near 128 and red near 228.
    QVERIFY2(blend.green() > 20 && blend.green() < 235 && blend.red() > 190,
             qPrintable(blend.name()));

    QVERIFY(finished.wait(2000));
    QVERIFY(host.child->isHidden());
    QCOMPARE(fader.effect()->opacity(), 0.0);
    QCOMPARE(host.screen(), WindowColour);
}

void tst_OpacityAnimation::setOpacityWaitsForRunningFade()
{
    Host host;
    QVERIFY(host.exposed);
    host.child->hide();
    QOpacityAnimation fader(host.child);
    fader.setDuration(300);
    QSignalSpy finished(fader.animation(), &QPropertyAnimation::finished);

    fader.fadeIn();
    QVERIFY(waitPast(fader.animation(), 0.3));
    const double midway = fader.effect()->opacity();
    fader.setOpacity(1);
    // Only the shown value changed; the widget stays as the fade has it.
    QCOMPARE(fader.shown(), 1);
    QVERIFY(host.child->isHidden());
    // Exact equality holds because no event loop runs between the two readings, so the animation
    // cannot advance.
    QCOMPARE(fader.effect()->opacity(), midway);
    QCOMPARE(fader.animation()->state(), QAbstractAnimation::Running);

    QVERIFY(finished.wait(2000));
    QVERIFY(host.child->isVisible());
    QCOMPARE(fader.effect()->opacity(), 1.0);
}

void tst_OpacityAnimation::partialOpacityCountsAsHidden()
{
    Host host;
    QVERIFY(host.exposed);
    QOpacityAnimation fader(host.child);
    fader.setOpacity(1);
    QVERIFY(host.child->isVisible());
    QCOMPARE(fader.effect()->opacity(), 1.0);

    fader.setOpacity(0.5);
    QCOMPARE(fader.shown(), 0);
    QVERIFY(host.child->isHidden());
    QCOMPARE(host.screen(), WindowColour);
    QCOMPARE(fader.effect()->opacity(), 0.0);
    QCOMPARE(host.child->graphicsEffect(), fader.effect());
}

void tst_OpacityAnimation::widgetMayGoFirst()
{
    // On the heap, so that it can go before the fader; on the stack it would outlive it.
    auto *host = new Host;
    QOpacityAnimation fader(host->child);
    fader.setDuration(100);
    // The window deletes its child, and the child its graphics effect, so the fader must not keep
    // the old pointer.
    delete host;
    QVERIFY(fader.effect() == nullptr);
    fader.fadeIn();
    QCOMPARE(fader.animation()->state(), QAbstractAnimation::Stopped);
    fader.setOpacity(1);
    fader.fadeOut();
    QCOMPARE(fader.animation()->state(), QAbstractAnimation::Stopped);
}

int main(int argc, char **argv)
{
    // Declared before the application, which connects to the display when constructed, and so
    // destroyed after it.
    X11TestDisplay display;
    if (!display.start(true)) {
        qWarning("cannot start Xvfb with openbox");
        return 1;
    }
    QApplication app(argc, argv);
    tst_OpacityAnimation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_opacity_animation.moc"
