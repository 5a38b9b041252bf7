// The six system-wide hot keys on a private X server: grabs, presses made with XTest, changes and texts.

#include "editor/common/QShortcutKeyText.h"
#include "recorder/app/common/KeyApplication.h"
#include "recorder/app/common/QAcceptDialog.h"
#include "recorder/app/common/QGlobalShortCut.h"
#include "recorder/app/common/QKeyListenerLineEdit.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// X11 headers last: their macros clash with Qt names.
#include "X11TestDisplay.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// A second X client: presses keys through XTest and grabs keys the way another program would.
class OtherClient
{
public:
    // Each object opens its own connection, so the X server treats it as a separate client whose
    // grabs compete with the application's.
    OtherClient() : m_dpy(XOpenDisplay(nullptr)) {}
    ~OtherClient()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }

    // The modifier goes down before the key and up after it, as on a real keyboard. XSync returns
    // once the server has processed the events, but the application still has to read them, so
    // callers wait for its signals.
    void press(KeySym key, KeySym modifier = NoSymbol)
    {
        const KeyCode code = XKeysymToKeycode(m_dpy, key);
        const KeyCode mod = modifier == NoSymbol ? 0 : XKeysymToKeycode(m_dpy, modifier);
        // 0 is not a valid X keycode, so it can mean "no modifier" here.
        if (mod)
            XTestFakeKeyEvent(m_dpy, mod, True, 0);
        XTestFakeKeyEvent(m_dpy, code, True, 0);
        XTestFakeKeyEvent(m_dpy, code, False, 0);
        if (mod)
            XTestFakeKeyEvent(m_dpy, mod, False, 0);
        XSync(m_dpy, False);
    }

    // True when this client could grab the key (no one else holds it); the grab is released again.
    bool canGrab(KeySym key, unsigned int modifiers = 0)
    {
        m_failed = false;
        // The X error handler belongs to the whole process, so the previous one is put back before
        // returning.
        const auto previous = XSetErrorHandler(&OtherClient::onError);
        const KeyCode code = XKeysymToKeycode(m_dpy, key);
        XGrabKey(m_dpy, code, modifiers, DefaultRootWindow(m_dpy), True, GrabModeAsync, GrabModeAsync);
        // A refused grab is reported asynchronously. Without this round trip m_failed would be
        // read before the error could arrive, and a taken key would look free.
        XSync(m_dpy, False);
        const bool grabbed = !m_failed;
        if (grabbed)
            XUngrabKey(m_dpy, code, modifiers, DefaultRootWindow(m_dpy));
        // Flushes the release while the temporary handler is still installed, so an error from it
        // does not reach the restored one.
        XSync(m_dpy, False);
        XSetErrorHandler(previous);
        return grabbed;
    }

    // Grabs the key without modifiers only, and keeps it until it is ungrabbed or this connection
    // closes.
    void holdGrab(KeySym key)
    {
        XGrabKey(m_dpy, XKeysymToKeycode(m_dpy, key), 0, DefaultRootWindow(m_dpy), True, GrabModeAsync,
                 GrabModeAsync);
        XSync(m_dpy, False);
    }

    bool numLockOn()
    {
        unsigned int state = 0;
        XkbGetIndicatorState(m_dpy, XkbUseCoreKbd, &state);
        return state & 0x2; // the second indicator is Num Lock on Xvfb's keyboard
    }

    Display *display() const { return m_dpy; }

private:
    static int onError(Display *, XErrorEvent *) { m_failed = true; return 0; }
    // Static because Xlib passes the handler no user data. It is shared by all clients, so canGrab
    // resets it at the start.
    static bool m_failed;
    Display *m_dpy;
};
bool OtherClient::m_failed = false;

} // namespace

class TestGlobalHotKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firesOncePerPress_data();
    void firesOncePerPress();
    void takenKeyReportsFalse();
    void unregisteredKeysStaySilent();
    void changedKeyHoldsOnlyTheNewOne();
    void earlierShortcutWinsASharedPair();
    void clearingReleasesEveryKey();
    void managerPositions();
    void displayTexts_data();
    void displayTexts();
    void storedTexts();
    void captureEditIgnoresLoneModifiers();

private:
    // Creates a shortcut and appends it to the manager, but does not grab the key; the caller
    // still has to call registerHotKey.
    QGlobalShortCut *make(int id, int action, int key, int modifiers);
    QAcceptDialog *m_owner = nullptr;
};

QGlobalShortCut *TestGlobalHotKeys::make(int id, int action, int key, int modifiers)
{
    auto *shortCut = new QGlobalShortCut(id, m_owner);
    shortCut->setShortcut(key, modifiers);
    shortCut->setAction(action);
    // Position -1 appends, so the order of make calls is the order in the manager.
    QShortCutManager::getInstance()->insertShortCut(shortCut, -1);
    return shortCut;
}

void TestGlobalHotKeys::init()
{
    m_owner = new QAcceptDialog;
}

void TestGlobalHotKeys::cleanup()
{
    // The manager is a singleton that outlives each test, so it is emptied here, while the owner
    // passed to the shortcuts still exists.
    QShortCutManager::getInstance()->clearShortCuts();
    delete m_owner;
    m_owner = nullptr;
    OtherClient client;
    // Num Lock is state of the X server, not of a client, and would carry over into the next test.
    // The key toggles it, so it is pressed only when the lock is on.
    if (client.numLockOn())
        client.press(XK_Num_Lock);
}

void TestGlobalHotKeys::firesOncePerPress_data()
{
    QTest::addColumn<bool>("numLock");
    QTest::newRow("plain") << false;
    // X counts Num Lock as a modifier and a passive grab matches modifiers exactly, so a grab for
    // bare F8 alone would miss the key while the lock is on.
    QTest::newRow("NumLock on") << true;
}

void TestGlobalHotKeys::firesOncePerPress()
{
    QFETCH(bool, numLock);
    QGlobalShortCut *stop = make(256, 2, Qt::Key_F8, 0);
    QGlobalShortCut *cut = make(259, 4, Qt::Key_N, Qt::AltModifier);
    QVERIFY(stop->registerHotKey());
    QVERIFY(cut->registerHotKey());
    QSignalSpy stopSpy(stop, &QGlobalShortCut::activated);
    QSignalSpy cutSpy(cut, &QGlobalShortCut::activated);

    OtherClient client;
    if (numLock) {
        client.press(XK_Num_Lock);
        // Waits for the lock to take effect; otherwise the presses below could be tested with it
        // still off.
        QTRY_VERIFY(client.numLockOn());
    }
    client.press(XK_F8);
    QTRY_COMPARE(stopSpy.count(), 1);
    client.press(XK_n, XK_Alt_L);
    QTRY_COMPARE(cutSpy.count(), 1);
    client.press(XK_F8);
    QTRY_COMPARE(stopSpy.count(), 2);
    // N without Alt is not the hot key.
    client.press(XK_n);
    // A signal that must not come cannot be polled for, so a fixed wait gives a wrong one time to
    // arrive.
    QTest::qWait(150);
    QCOMPARE(cutSpy.count(), 1);
    QCOMPARE(stopSpy.count(), 2);
}

void TestGlobalHotKeys::takenKeyReportsFalse()
{
    OtherClient other;
    // The other client has to hold F7 before registerHotKey is tried, because the server refuses
    // only the later grab.
    other.holdGrab(XK_F7);
    QGlobalShortCut *pause = make(257, 1, Qt::Key_F7, 0);
    QVERIFY(!pause->registerHotKey());
    QVERIFY(!pause->isRegistered());
    // Nothing of ours stays grabbed: once the other client lets go, anyone may take it.
    XUngrabKey(other.display(), XKeysymToKeycode(other.display(), XK_F7), 0, DefaultRootWindow(other.display()));
    XSync(other.display(), False);
    // A fresh connection asks for the key, so neither the earlier holder nor the application can
    // succeed on a grab of its own.
    OtherClient third;
    QVERIFY(third.canGrab(XK_F7));
    // A key outside the table registers nothing either.
    QGlobalShortCut *odd = make(258, 3, Qt::Key_Exclam, 0);
    QVERIFY(!odd->registerHotKey());
}

void TestGlobalHotKeys::unregisteredKeysStaySilent()
{
    QGlobalShortCut *stop = make(256, 2, Qt::Key_F8, 0);
    QVERIFY(stop->registerHotKey());
    QSignalSpy spy(stop, &QGlobalShortCut::activated);
    OtherClient client;
    client.press(XK_F2);
    // F8 is registered without modifiers, so Ctrl+F8 counts as a different key and must stay
    // silent.
    client.press(XK_F8, XK_Control_L);
    QTest::qWait(200);
    QCOMPARE(spy.count(), 0);
}

void TestGlobalHotKeys::changedKeyHoldsOnlyTheNewOne()
{
    QGlobalShortCut *pause = make(257, 1, Qt::Key_F7, 0);
    QVERIFY(pause->registerHotKey());
    QSignalSpy spy(pause, &QGlobalShortCut::activated);

    // The settings page's order: stage, take over, grab the new one, release exactly the old one.
    pause->setPendingShortcut(Qt::Key_F5, 0);
    // The staged F5 differs from the current F7, which is what makes the shortcut count as
    // changed.
    QVERIFY(!pause->isUnchanged());
    int oldKey = 0, oldModifiers = 0;
    // The old pair must be read before syncShortcut(true), which makes the staged F5 current and
    // would leave nothing to say that F7 is still grabbed.
    pause->shortcut(oldKey, oldModifiers);
    pause->syncShortcut(true);
    QVERIFY(pause->registerHotKey());
    // The pair is passed explicitly because the object already stands for F5; F7 is known only
    // from the saved values.
    QVERIFY(pause->unregisterHotKey(oldKey, oldModifiers));
    QVERIFY(pause->isUnchanged());
    QCOMPARE(pause->shortcutText(), QStringLiteral("F5"));

    OtherClient other;
    QVERIFY(other.canGrab(XK_F7));
    QVERIFY(!other.canGrab(XK_F5));
    OtherClient client;
    // F7 is pressed first on purpose: if it were still grabbed, its signal would come ahead of the
    // one for F5 and the count would reach 2.
    client.press(XK_F7);
    client.press(XK_F5);
    QTRY_COMPARE(spy.count(), 1);
    QTest::qWait(100);
    QCOMPARE(spy.count(), 1);
}

void TestGlobalHotKeys::earlierShortcutWinsASharedPair()
{
    // Both shortcuts use the same key without modifiers; only their order in the manager decides
    // which one is activated.
    QGlobalShortCut *first = make(260, 5, Qt::Key_F9, 0);
    QGlobalShortCut *second = make(261, 6, Qt::Key_F9, 0);
    QVERIFY(first->registerHotKey());
    second->registerHotKey(); // the same client may grab again; the pair is what matters
    QSignalSpy firstSpy(first, &QGlobalShortCut::activated);
    QSignalSpy secondSpy(second, &QGlobalShortCut::activated);
    OtherClient client;
    client.press(XK_F9);
    QTRY_COMPARE(firstSpy.count(), 1);
    QCOMPARE(secondSpy.count(), 0);
}

void TestGlobalHotKeys::clearingReleasesEveryKey()
{
    make(256, 2, Qt::Key_F8, 0)->registerHotKey();
    make(259, 4, Qt::Key_N, Qt::AltModifier)->registerHotKey();
    OtherClient other;
    // Shows that F8 really was grabbed; without this, finding it free after the clear would prove
    // nothing.
    QVERIFY(!other.canGrab(XK_F8));
    QShortCutManager::getInstance()->clearShortCuts();
    QCOMPARE(QShortCutManager::getInstance()->count(), 0);
    QVERIFY(other.canGrab(XK_F8));
    QVERIFY(other.canGrab(XK_n, Mod1Mask));
}

void TestGlobalHotKeys::managerPositions()
{
    QShortCutManager *manager = QShortCutManager::getInstance();
    QGlobalShortCut *a = make(256, 2, Qt::Key_F8, 0);
    QGlobalShortCut *b = make(257, 1, Qt::Key_F7, 0);
    // Built without make, because make always appends and this shortcut must go into the middle.
    auto *c = new QGlobalShortCut(258, m_owner);
    c->setAction(3);
    // The call returns the position actually used. Inserting at 1 pushes b from 1 to 2, and b's
    // own listPosition must follow.
    QCOMPARE(manager->insertShortCut(c, 1), 1);
    QCOMPARE(manager->shortCutAt(0), a);
    QCOMPARE(manager->shortCutAt(1), c);
    QCOMPARE(manager->shortCutAt(2), b);
    QCOMPARE(b->listPosition(), 2);
    QCOMPARE(manager->shortCutAt(3), nullptr);
    QCOMPARE(manager->shortCutAt(-1), nullptr);
    QCOMPARE(manager->findShortCut(3), c);
    QCOMPARE(manager->findShortCut(9), nullptr);
    auto *d = new QGlobalShortCut(259, m_owner);
    // Position 7 lies beyond the three entries, so the shortcut is appended and 3 is returned.
    QCOMPARE(manager->insertShortCut(d, 7), 3);
    QCOMPARE(d->listPosition(), 3);
}

void TestGlobalHotKeys::displayTexts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    // A virtual key of 0 marks a key the table does not know.
    QTest::addColumn<quint32>("virtualKey");
    QTest::newRow("Alt+N") << int(Qt::Key_N) << int(Qt::AltModifier) << "Alt + N" << 0x4Eu;
    // The text puts Shift before Ctrl, although the flags are given the other way round here.
    QTest::newRow("Control+Shift+F1") << int(Qt::Key_F1) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << "Shift + Ctrl + F1" << 0x70u;
    QTest::newRow("Meta+S") << int(Qt::Key_S) << int(Qt::MetaModifier) << "WIN + S" << 0x53u;
    QTest::newRow("F8") << int(Qt::Key_F8) << 0 << "F8" << 0x77u;
    // Function keys are consecutive from F1 at 0x70, so F24 is 0x70 + 23 = 0x87.
    QTest::newRow("F24") << int(Qt::Key_F24) << 0 << "F24" << 0x87u;
    QTest::newRow("keypad star") << int(Qt::Key_Asterisk) << 0 << "*" << 0x6Au;
    QTest::newRow("keypad slash") << int(Qt::Key_Slash) << 0 << "/" << 0x6Fu;
    QTest::newRow("Print") << int(Qt::Key_Print) << 0 << "PRINT" << 0x2Au;
    // Backtab shares its virtual key with Tab but keeps a text of its own; Enter does the same
    // with Return.
    QTest::newRow("Backtab is Tab") << int(Qt::Key_Backtab) << 0 << "BACKTAB" << 0x09u;
    QTest::newRow("Enter is Return") << int(Qt::Key_Enter) << 0 << "ENTER" << 0x0Du;
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << 0 << "PageDown" << 0x22u;
    // The modifier prefix is still written when the key has no name, which leaves "Alt + " with
    // nothing after it.
    QTest::newRow("Alt and a key outside") << int(Qt::Key_Exclam) << int(Qt::AltModifier) << "Alt + " << 0u;
    QTest::newRow("key outside alone") << int(Qt::Key_Exclam) << 0 << "" << 0u;
    QTest::newRow("no key") << int(Qt::Key_unknown) << 0 << "" << 0u;
}

void TestGlobalHotKeys::displayTexts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(quint32, virtualKey);
    QCOMPARE(shortcutText(key, modifiers), text);
    QCOMPARE(qtKeyToVirtualKey(key), virtualKey);
    // The two lookups must agree: a key has a name exactly when it has a virtual key.
    QCOMPARE(keyName(key).isEmpty(), virtualKey == 0);
}

void TestGlobalHotKeys::storedTexts()
{
    int modifiers = -1, key = -1;
    // The stored form is modifiers, a star, then the key, both as decimal Qt values: 134217728 is
    // 0x08000000, Qt::AltModifier, and 78 is the code of N.
    QVERIFY(parseShortcutKeyText(QStringLiteral("134217728*78"), modifiers, key));
    QCOMPARE(modifiers, int(Qt::AltModifier));
    QCOMPARE(key, int(Qt::Key_N));
    // 16777271 is 0x01000037, seven above Qt::Key_F1 at 0x01000030, hence F8.
    QVERIFY(parseShortcutKeyText(QStringLiteral("0*16777271"), modifiers, key));
    QCOMPARE(shortcutText(key, modifiers), QStringLiteral("F8"));
    // Recognisable values show that a text without a star is refused and leaves both outputs as
    // they were.
    modifiers = 5;
    key = 6;
    QVERIFY(!parseShortcutKeyText(QStringLiteral("16777271"), modifiers, key));
    QCOMPARE(modifiers, 5);
    QCOMPARE(key, 6);
}

void TestGlobalHotKeys::captureEditIgnoresLoneModifiers()
{
    // The spy stores signal arguments as QVariant, so both types are registered before it is
    // created.
    qRegisterMetaType<Qt::Key>();
    qRegisterMetaType<Qt::KeyboardModifiers>();
    QKeyListenerLineEdit edit;
    QSignalSpy changes(&edit, &QKeyListenerLineEdit::eimtShortcutChange);
    QSignalSpy focus(&edit, &QKeyListenerLineEdit::emitFocusState);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.activateWindow();
    edit.setFocus();
    QTRY_VERIFY(edit.hasFocus());
    QTRY_VERIFY(!focus.isEmpty());
    // The flag is inverted from what one might expect: false when the edit gains focus, true when
    // it loses it.
    QCOMPARE(focus.last().at(0).toBool(), false);

    // Control on its own is only the start of a combination, so nothing is reported until A
    // arrives with it.
    QTest::keyPress(&edit, Qt::Key_Control, Qt::ControlModifier);
    QCOMPARE(changes.count(), 0);
    QTest::keyPress(&edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<Qt::Key>(), Qt::Key_A);
    QCOMPARE(changes.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ControlModifier));
    QTest::keyPress(&edit, Qt::Key_F6);
    QCOMPARE(changes.count(), 2);

    edit.clearFocus();
    QTRY_COMPARE(focus.last().at(0).toBool(), true);
}

int main(int argc, char **argv)
{
    // Declared before the application, which needs a running X server when it is constructed.
    // Locals are destroyed in reverse order, so the server also outlives the application.
    X11TestDisplay display;
    if (!display.start(false)) {
        qWarning("No X server for the hot-key tests (Xvfb missing)");
        // Returning 0 makes a machine without Xvfb count as passed, with only the warning to show
        // for it.
        return 0;
    }
    QTemporaryDir runtime;
    // Set before KeyApplication is constructed, so whatever it looks up there already finds the
    // private runtime folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    KeyApplication app(argc, argv);
    TestGlobalHotKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_GlobalHotKeys.moc"
