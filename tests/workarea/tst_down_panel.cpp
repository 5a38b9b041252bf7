// The volume pop-up panel on a real desktop (Xvfb with openbox): it hides when another window is activated and on
// nothing else; events of other widgets it watches pass untouched.

#include "tests/editor/XSession.h"

#include "workarea/common/QDownWgt.h"

#include <QApplication>
#include <QHash>
#include <QtTest>

namespace {

// Counts the events that get past the panel's own filter.
class CountingPanel : public QDownWgt
{
public:
    using QDownWgt::QDownWgt;
    QHash<int, int> seen;

protected:
    bool event(QEvent *e) override
    {
        ++seen[e->type()];
        return QDownWgt::event(e);
    }
};

class CountingWidget : public QWidget
{
public:
    QHash<int, int> seen;

protected:
    bool event(QEvent *e) override
    {
        ++seen[e->type()];
        return QWidget::event(e);
    }
};

bool activate(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w, 10000);
}

} // namespace

class tst_DownPanel : public QObject
{
    Q_OBJECT

private slots:
    // Shown over its owner like the control bar does it; activating another window hides it.
    void hidesWhenAnotherWindowActivates()
    {
        QWidget owner;
        owner.setGeometry(100, 100, 500, 300);
        QVERIFY(activate(&owner));
        QDownWgt panel(&owner);
        panel.setGeometry(200, 150, 40, 120);
        QVERIFY(activate(&panel));
        QVERIFY(panel.isVisible());
        QWidget other;
        other.setGeometry(700, 100, 300, 200);
        QVERIFY(activate(&other));
        QTRY_VERIFY_WITH_TIMEOUT(panel.isHidden(), 10000);
    }

    // Only the panel's own deactivation is taken; its other events and those of other watched widgets pass.
    void onlyOwnDeactivationConsumed()
    {
        CountingPanel panel;
        panel.setGeometry(200, 150, 40, 120);
        QVERIFY(activate(&panel));
        QEvent activateEvent(QEvent::WindowActivate);
        QApplication::sendEvent(&panel, &activateEvent);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&panel, &leave);
        QVERIFY(panel.seen.value(QEvent::WindowActivate) > 0);
        QVERIFY(panel.seen.value(QEvent::Leave) > 0);
        QVERIFY(panel.isVisible());

        CountingWidget watched;
        watched.installEventFilter(&panel);
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&watched, &deactivate);
        QCOMPARE(watched.seen.value(QEvent::WindowDeactivate), 1);
        QVERIFY(panel.isVisible());

        const int before = panel.seen.value(QEvent::WindowDeactivate);
        QEvent own(QEvent::WindowDeactivate);
        QVERIFY(QApplication::sendEvent(&panel, &own));
        QCOMPARE(panel.seen.value(QEvent::WindowDeactivate), before);
        QVERIFY(panel.isHidden());
    }

    // Dark fill inside a 1-px frame.
    void paint()
    {
        QDownWgt panel;
        panel.resize(40, 120);
        const QImage grab = panel.grab().toImage();
        QVERIFY(grab.save(QDir::temp().filePath("wa49b_down_panel.png")));
        QCOMPARE(grab.pixelColor(0, 0), QColor(24, 24, 24));
        QCOMPARE(grab.pixelColor(39, 60), QColor(24, 24, 24));
        QCOMPARE(grab.pixelColor(20, 119), QColor(24, 24, 24));
        QCOMPARE(grab.pixelColor(20, 60), QColor(36, 36, 36));
        QCOMPARE(grab.pixelColor(1, 1), QColor(36, 36, 36));
    }
};

int main(int argc, char **argv)
{
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb and openbox");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    tst_DownPanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_down_panel.moc"
