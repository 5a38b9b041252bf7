// Fading a widget in and out: visibility follows the fade's end, never its middle, and an immediate opacity waits
// for a running fade.

#include "library/views/QOpacityAnimation.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QtTest>

namespace {

struct Host
{
    QWidget window;
    QWidget *child = new QWidget(&window);

    Host()
    {
        window.resize(100, 100);
        child->setGeometry(10, 10, 30, 30);
        window.show();
    }
};

// Waits until the animation has run past the given fraction of its duration.
bool waitPast(QPropertyAnimation *animation, double fraction)
{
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
    host.child->hide();
    QOpacityAnimation fader(host.child);
    fader.setDuration(200);
    QSignalSpy finished(fader.animation(), &QPropertyAnimation::finished);

    fader.fadeIn();
    QVERIFY(waitPast(fader.animation(), 0.5));
    QVERIFY(fader.effect()->opacity() > 0.0 && fader.effect()->opacity() < 1.0);
    QVERIFY(host.child->isHidden());
    QCOMPARE(fader.shown(), 0);

    QVERIFY(finished.wait(2000));
    QVERIFY(host.child->isVisible());
    QCOMPARE(fader.effect()->opacity(), 1.0);
    QCOMPARE(fader.shown(), 1);

    // Already shown: a second fade-in is ignored.
    fader.fadeIn();
    QCOMPARE(fader.animation()->state(), QAbstractAnimation::Stopped);
}

void tst_OpacityAnimation::fadeOutHidesAtTheEnd()
{
    Host host;
    QOpacityAnimation fader(host.child);
    fader.setDuration(200);
    fader.setOpacity(1);
    QVERIFY(host.child->isVisible());
    QSignalSpy finished(fader.animation(), &QPropertyAnimation::finished);

    fader.fadeOut();
    QVERIFY(waitPast(fader.animation(), 0.5));
    QVERIFY(fader.effect()->opacity() < 1.0 && fader.effect()->opacity() > 0.0);
    QVERIFY(host.child->isVisible());
    QCOMPARE(fader.shown(), 0);

    QVERIFY(finished.wait(2000));
    QVERIFY(host.child->isHidden());
    QCOMPARE(fader.effect()->opacity(), 0.0);
}

void tst_OpacityAnimation::setOpacityWaitsForRunningFade()
{
    Host host;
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
    QCOMPARE(fader.effect()->opacity(), midway);
    QCOMPARE(fader.animation()->state(), QAbstractAnimation::Running);

    QVERIFY(finished.wait(2000));
    QVERIFY(host.child->isVisible());
    QCOMPARE(fader.effect()->opacity(), 1.0);
}

void tst_OpacityAnimation::partialOpacityCountsAsHidden()
{
    Host host;
    QOpacityAnimation fader(host.child);
    fader.setOpacity(1);
    QVERIFY(host.child->isVisible());
    QCOMPARE(fader.effect()->opacity(), 1.0);

    fader.setOpacity(0.5);
    QCOMPARE(fader.shown(), 0);
    QVERIFY(host.child->isHidden());
    QCOMPARE(fader.effect()->opacity(), 0.0);
    QCOMPARE(host.child->graphicsEffect(), fader.effect());
}

void tst_OpacityAnimation::widgetMayGoFirst()
{
    auto *host = new Host;
    QOpacityAnimation fader(host->child);
    fader.setDuration(100);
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
    QApplication app(argc, argv);
    tst_OpacityAnimation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_opacity_animation.moc"
