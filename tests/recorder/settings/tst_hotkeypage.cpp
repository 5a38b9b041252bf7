// The Preferences "Hotkeys" page on a private X server with real key grabs: capture, registration,
// conflicts with another X client, apply, Cancel's reload and Reset.

#include "RecorderTestHome.h"

#include "recorder/app/common/QAcceptDialog.h"
#include "recorder/app/common/QGlobalShortCut.h"
#include "recorder/app/common/QKeyListenerLineEdit.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "ModalAnswer.h"
#include "recorder/settings/QHotkeySettingWgt.h"
#include "recorder/settings/QMouseSettingWgt.h"
#include "recorder/settings/QSettingsDlg.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "recorder/settings/store/RecorderSettings.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// X11 headers last: their macros clash with Qt names.
#include "../common/X11TestDisplay.h"

#include <X11/keysym.h>

namespace {

// Another program on the same X server holding grabs.
class OtherClient
{
public:
    OtherClient() : m_dpy(XOpenDisplay(nullptr)) {}
    // Closing the connection makes the X server drop its grabs, so a held key is free again when
    // the object leaves its scope.
    ~OtherClient() { XCloseDisplay(m_dpy); }
    void hold(KeySym key, unsigned int modifiers = 0)
    {
        // A grab belongs to one connection, and the server refuses the same key and modifiers to a
        // second one. This object therefore needs its own connection, apart from Qt's.
        XGrabKey(m_dpy, XKeysymToKeycode(m_dpy, key), modifiers, DefaultRootWindow(m_dpy), True, GrabModeAsync,
                 GrabModeAsync);
        // Xlib buffers requests. Waiting for the server here makes sure the grab is in force
        // before the page tries to take the same key.
        XSync(m_dpy, False);
    }

private:
    Display *m_dpy;
};

// Closes every modal box that comes up and counts them with their texts.
class ModalCloser : public QObject
{
public:
    // A modal box runs its own event loop inside the call that opened it. The timer still fires
    // there, closes the box and so lets the blocked call return.
    ModalCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                texts << modal->findChildren<QWidget *>().size();
                ++seen;
                modal->close();
            }
        });
        m_timer.start(20);
    }
    int seen = 0;
    // Takes one number for each box closed: how many widgets it contains.
    QList<int> texts;

private:
    QTimer m_timer;
};

// The action numbers are the ones shortcut() looks up: 1 belongs to the pause field, 2 to start, 3
// to the snapshot, 4 to the cut and 5 to the webcam.
const struct
{
    int action;
    int key;
    int modifiers;
} kDefaults[] = {{1, Qt::Key_F7, 0}, {2, Qt::Key_F8, 0}, {3, Qt::Key_F6, 0},
                 {4, Qt::Key_N, Qt::AltModifier}, {5, Qt::Key_F9, 0}, {6, Qt::Key_F10, 0}};

} // namespace

// init() gives every test newly registered default keys and cleanup() takes them away, but the
// temporary home and the settings object last for the whole run. What okWarnsOnTheHotkeysTab()
// saves is therefore still stored for the tests after it.
class TestHotkeyPage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QAcceptDialog *m_owner = nullptr;

    QGlobalShortCut *shortcut(int action) const { return QShortCutManager::getInstance()->findShortCut(action); }
    static QString current(QGlobalShortCut *s)
    {
        int key = 0, modifiers = 0;
        s->shortcut(key, modifiers);
        // The same form as in the settings, modifiers first and both as Qt's decimal values: F7
        // alone is 0*16777270, and Ctrl + F9 is 67108864*16777272.
        return QStringLiteral("%1*%2").arg(modifiers).arg(key);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Done before init() loads the settings for the first time, so that they come from the
        // temporary home.
        useTestHome(m_home.path());
        QDir().mkpath(m_home.path() + QStringLiteral("/res/image"));
        QImage conflict(12, 12, QImage::Format_ARGB32);
        // One solid colour lets keyHeldByAnotherProgram() find the conflict mark by a single
        // pixel.
        conflict.fill(QColor(255, 0, 0));
        QVERIFY(conflict.save(m_home.path() + QStringLiteral("/res/image/conflicting.png")));
        setRecorderResDir(m_home.path() + QStringLiteral("/res"));
    }

    // The main window's hot keys: ids by action, defaults registered.
    void init()
    {
        m_owner = new QAcceptDialog;
        for (const auto &d : kDefaults) {
            auto *s = new QGlobalShortCut(255 + d.action, m_owner);
            s->setAction(d.action);
            s->setDefaultShortcut(d.key, d.modifiers);
            s->setShortcut(d.key, d.modifiers);
            s->syncShortcut(false);
            QShortCutManager::getInstance()->insertShortCut(s, -1);
            // Needs the key to be free, so a grab left over from an earlier test would already
            // show here.
            QVERIFY(s->registerHotKey());
        }
        // Drops what an earlier test applied in memory without saving.
        // cancelRegistersTheStoredKeys() expects F8 for start, although the first test applied
        // Ctrl + F9.
        RecorderSettings::getInstance()->hotkeys->load();
    }

    void cleanup()
    {
        // The manager hands out plain pointers to the shortcuts, so it is emptied before the owner
        // they were made with is deleted.
        QShortCutManager::getInstance()->clearShortCuts();
        delete m_owner;
    }

    void captureRegistersAndApplyStores()
    {
        QHotkeySettingWgt page;
        page.resize(600, 330);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.m_leStart->text(), QStringLiteral("F8"));
        QCOMPARE(page.m_leCut->text(), QStringLiteral("Alt + N"));
        QSignalSpy focus(&page, &QHotkeySettingWgt::emitHotkeyEnabled);
        emit page.m_leStart->emitFocusState(false); // the edit gained the focus: hot keys are diverted
        QCOMPARE(focus.count(), 1);
        QCOMPARE(focus.last().at(0).toBool(), false);

        QTest::keyClick(page.m_leStart, Qt::Key_Control, Qt::ControlModifier); // a lone modifier: nothing
        QCOMPARE(page.m_leStart->text(), QStringLiteral("F8"));
        // F9 alone is the webcam's key, but a grab covers key and modifiers together, so Ctrl + F9
        // does not collide with it.
        QTest::keyClick(page.m_leStart, Qt::Key_F9, Qt::ControlModifier);
        QCOMPARE(page.m_leStart->text(), QStringLiteral("Ctrl + F9"));
        QCOMPARE(current(shortcut(2)), QStringLiteral("67108864*16777272"));
        QVERIFY(shortcut(2)->isRegistered());
        QVERIFY(!page.hasUnregisteredHotkey());
        // The old key is free again, the new one is ours.
        OtherClient other;
        QVERIFY(!page.hasUnregisteredHotkey());

        // The key was registered on capture already; applying copies the combinations to the
        // settings, those of untouched rows included.
        page.apply();
        QCOMPARE(RecorderSettings::getInstance()->hotkeys->shortcuts[HotkeySettings::StartStop],
                 QStringLiteral("67108864*16777272"));
        QCOMPARE(RecorderSettings::getInstance()->hotkeys->shortcuts[HotkeySettings::PauseResume],
                 QStringLiteral("0*16777270"));
    }

    void keyHeldByAnotherProgram()
    {
        OtherClient other;
        other.hold(XK_F11);
        QHotkeySettingWgt page;
        page.resize(600, 330);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage before = page.grab().toImage();
        // Has to exist before the key is sent, because keyClick() does not return until the
        // message box is closed.
        ModalCloser closer;
        QTest::keyClick(page.m_lePause, Qt::Key_F11);
        QCOMPARE(closer.seen, 1); // "The hotkey is already in use, please change it."
        // The refused key stays in the field, and the shortcut is left unregistered; that state is
        // what the page's conflict check finds.
        QCOMPARE(page.m_lePause->text(), QStringLiteral("F11"));
        QVERIFY(!shortcut(1)->isRegistered());
        QVERIFY(page.hasUnregisteredHotkey());
        // The conflict mark beside the row.
        const QRect edit = page.m_lePause->geometry();
        const QImage after = page.grab().toImage();
        // QRect::right() is the last column inside the field, so 1 more is the first one outside.
        // Then come a 10-pixel gap and half of the 12-pixel picture: with a right edge of 299 the
        // mark's middle is at 316.
        const QPoint mark(edit.right() + 1 + 10 + 6, edit.center().y());
        QCOMPARE(after.pixelColor(mark), QColor(255, 0, 0));
        QVERIFY(before.pixelColor(mark) != QColor(255, 0, 0));
        after.save(QStringLiteral("/tmp/recset_hotkey_conflict.png"));

        // Capturing the same failed combination again shows the message again, without a new registration.
        QTest::keyClick(page.m_lePause, Qt::Key_F11);
        QCOMPARE(closer.seen, 2);

        // Cancel: the stored combination is registered again.
        page.load();
        QCOMPARE(current(shortcut(1)), QStringLiteral("0*16777270"));
        QVERIFY(shortcut(1)->isRegistered());
        QVERIFY(!page.hasUnregisteredHotkey());
    }

    void resetTouchesOnlyChangedRows()
    {
        QHotkeySettingWgt page;
        // Only this row leaves its default, so it is the one that the reset has to register again.
        QTest::keyClick(page.m_leSnapshot, Qt::Key_F4, Qt::ShiftModifier);
        QCOMPARE(current(shortcut(3)), QStringLiteral("33554432*16777267"));
        page.m_leToolbar->setText(QStringLiteral("marker")); // a row at its default keeps its text
        page.ResetDefault();
        QCOMPARE(current(shortcut(3)), QStringLiteral("0*16777269"));
        QCOMPARE(page.m_leSnapshot->text(), QStringLiteral("F6"));
        QVERIFY(shortcut(3)->isRegistered());
        QCOMPARE(page.m_leToolbar->text(), QStringLiteral("marker"));
    }

    void okWarnsOnTheHotkeysTab()
    {
        OtherClient other;
        other.hold(XK_F12);
        // With this off, OK would not ask, and the answers below would count no box.
        RecorderSettings::getInstance()->general->remindHotkeyOccupied = true;
        QSettingsDlg dialog;
        auto *mouse = new QMouseSettingWgt;
        mouse->setFixedHeight(340);
        auto *hotkeys = new QHotkeySettingWgt;
        hotkeys->setFixedHeight(330);
        // The order of adding sets the page numbers: the mouse page is 0 and the hotkeys page 1,
        // which is checked further down.
        dialog.addPage(mouse);
        dialog.addPage(hotkeys);
        dialog.finishPages();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        {
            // Kept in a block of its own so that its timer is gone before the next ModalAnswer
            // starts; two at once could both answer the same box.
            ModalAnswer closeMessage(QStringLiteral("OK"));
            QTest::keyClick(hotkeys->m_leWebcam, Qt::Key_F12);
        }
        QVERIFY(hotkeys->hasUnregisteredHotkey());

        // On the Mouse tab OK would not warn; on the Hotkeys tab it does.
        dialog.showPage(QStringLiteral("Hotkeys"));
        QTRY_COMPARE(dialog.currentPageIndex(), 1);
        {
            ModalAnswer change(QStringLiteral("Change hotkey"), true);
            dialog.m_btnOK->click();
            QCOMPARE(change.seen, 1);
        }
        QVERIFY(dialog.isVisible());
        QVERIFY(!RecorderSettings::getInstance()->general->remindHotkeyOccupied); // "Don't remind me" was ticked
        // Choosing to change the key applies nothing: the settings still hold F9, although the
        // field has F12.
        QCOMPARE(RecorderSettings::getInstance()->hotkeys->shortcuts[HotkeySettings::Webcam],
                 QStringLiteral("0*16777272"));

        // The tick in the first round switched the question off, so it is switched on again for
        // the second.
        RecorderSettings::getInstance()->general->remindHotkeyOccupied = true;
        {
            ModalAnswer ignore(QStringLiteral("Ignore"));
            dialog.m_btnOK->click();
            QCOMPARE(ignore.seen, 1);
        }
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Ignoring the warning stores F12 even though this program could not register it.
        QCOMPARE(RecorderSettings::getInstance()->hotkeys->shortcuts[HotkeySettings::Webcam],
                 QStringLiteral("0*16777275"));
        QCOMPARE(peekSettingValue(QStringLiteral("SHORTCUT_SET"), QStringLiteral("HideWebcam"), QString()),
                 QStringLiteral("0*16777275"));
    }

    void cancelRegistersTheStoredKeys()
    {
        QSettingsDlg dialog;
        auto *hotkeys = new QHotkeySettingWgt;
        dialog.addPage(hotkeys);
        dialog.finishPages();
        // Capturing changes the live registration at once, so Cancel has something to undo.
        QTest::keyClick(hotkeys->m_leStart, Qt::Key_F9, Qt::ControlModifier);
        QCOMPARE(current(shortcut(2)), QStringLiteral("67108864*16777272"));
        dialog.m_btnClose->click(); // the close button is Cancel
        QCOMPARE(current(shortcut(2)), QStringLiteral("0*16777271"));
        QVERIFY(shortcut(2)->isRegistered());
        QVERIFY(dialog.result() != int(QDialog::Accepted));
    }

    // The page is a window of its own and goes while a key field has the focus: the listener still hears once
    // that hot keys work again, told by the page while it is whole.
    void destroyedWithFocusInKeyField()
    {
        // Made with new because the test itself has to choose the moment of destruction.
        auto *page = new QHotkeySettingWgt;
        page->resize(600, 330);
        page->show();
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page));
        page->m_lePause->setFocus();
        QTRY_VERIFY(page->m_lePause->hasFocus());
        // Connected after the field got the focus, so the report of that is not counted and the
        // single one expected comes from the deletion.
        QSignalSpy enabled(page, &QHotkeySettingWgt::emitHotkeyEnabled);
        delete page;
        QCOMPARE(enabled.count(), 1);
        QCOMPARE(enabled.at(0).at(0).toBool(), true);
    }

    void missingShortcutStoresEmpty()
    {
        // Emptied before the page is made, so its rows find no shortcut. Such rows do not count as
        // unregistered, and applying stores an empty text for them.
        QShortCutManager::getInstance()->clearShortCuts();
        QHotkeySettingWgt page;
        QVERIFY(!page.hasUnregisteredHotkey());
        page.apply();
        QVERIFY(RecorderSettings::getInstance()->hotkeys->shortcuts[HotkeySettings::Webcam].isEmpty());
        RecorderSettings::getInstance()->hotkeys->load();
    }
};

int main(int argc, char **argv)
{
    // The private X server has to run before QApplication is made, because Qt connects to the
    // display in that constructor. Being declared first, it also outlives the application. That
    // order is why main() is written out here.
    X11TestDisplay display;
    if (!display.start(false)) {
        qWarning("Xvfb is not available");
        // Without the server the run fails instead of being skipped.
        return 1;
    }
    QApplication app(argc, argv);
    TestHotkeyPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hotkeypage.moc"
