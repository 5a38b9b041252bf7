// The keyboard settings dialog on the installed table: capturing keys, refused keys, conflicts, the reset
// buttons, Reset All, the two columns of rows and elided titles. Only edited pairs change while it is open.

#include "editor/QGMAppShortcutManager.h"
#include "editor/common/QShortcutKeyText.h"
#include "editor/QShortcutSetWgt.h"
#include "editor/QUIShortcutDelegate.h"
#include "editor/QkeyboardSettingDlg.h"
#include "tests/editor/ModalBoxAnswer.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The table in the source tree stays untouched: init copies it into the temporary directory for
// each test, and columns only reads it.
const QString kInstalled = QStringLiteral(CB_SOURCE_DIR "/resources/keyboard/shortcutDefault.xml");
// Compared as a whole, so it fixes the key's text form and the command's name as well as the
// wording. Command 29 is "Group" and holds Ctrl+G in the installed table.
const QString kConflict =
    QStringLiteral("The \"Ctrl + G\" shortcut is already assigned to the \"Group\" command. Do you wish to replace it?");

// Names from the program's delegate, one command with a long one.
struct LongNames : QUIShortcutDelegate
{
    // Only command 16 gets the long name; the others keep the base delegate's, which the expected
    // titles such as "Split:" rely on.
    QString commandName(int id) const override
    {
        return id == 16 ? QStringLiteral("Go to the very beginning of the whole project and its timeline")
                        : QUIShortcutDelegate::commandName(id);
    }
};

// The pair comes back modifiers first, although editShortcut fills the key first. Expected values
// must follow that order: Ctrl+B is {ControlModifier, Key_B}.
QList<int> edited(const QGMShortCutItem *item)
{
    int key = 0, modifiers = 0;
    item->editShortcut(key, modifiers);
    return {modifiers, key};
}

// Same order as edited(), so the pair in force and the pair being edited can be checked against
// the same literal.
QList<int> applied(const QGMShortCutItem *item)
{
    int key = 0, modifiers = 0;
    item->shortcut(key, modifiers);
    return {modifiers, key};
}

// A command without a shortcut holds Key_unknown, not key 0, with no modifiers.
const QList<int> kNone{0, Qt::Key_unknown};

} // namespace

class tst_KeyboardDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QGMAppShortcutManager *m_manager = nullptr;
    // Handed to the manager by address; as a member it outlasts the managers, which cleanup
    // deletes.
    LongNames m_names;
    QkeyboardSettingDlg *m_dialog = nullptr;

    QShortcutSetWgt *page() const { return m_dialog->page(); }
    // Takes a command's id, not a position on the page. The tests use the result unchecked, so the
    // id must be one in the loaded table.
    QSTItemWgt *row(int id) const { return page()->rowForId(id); }
    QGMShortCutItem *item(int id) const { return m_manager->currentShortcuts()->findById(id); }

    // Gives the field the focus, then sends it a press and release. When the key raises a message
    // box, this returns only after the box is answered, so a ModalBoxAnswer has to exist before
    // the call.
    void press(int id, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QSTLineEdit *field = row(id)->lineEdit();
        field->setFocus();
        QTest::keyClick(field, key, modifiers);
    }

private slots:
    // QSignalSpy keeps a signal's arguments as QVariants, which needs their types known to the
    // meta-type system before a spy is made.
    void initTestCase()
    {
        qRegisterMetaType<Qt::Key>();
        qRegisterMetaType<Qt::KeyboardModifiers>();
    }

    // Runs before each data row too, so a row never sees the edits of the one before it.
    void init()
    {
        // QFile::copy refuses to overwrite, and the directory is shared by the whole run, so the
        // last copy must go first. The result is ignored because the first time there is nothing
        // to remove.
        QFile::remove(m_dir.filePath("shortcutDefault.xml"));
        QVERIFY(QFile::copy(kInstalled, m_dir.filePath("shortcutDefault.xml")));
        m_manager = new QGMAppShortcutManager;
        m_manager->load(m_dir.filePath("shortcut.xml"), m_dir.filePath("shortcutDefault.xml"));
        // Has to come before the dialog takes the manager: the row titles are built from these
        // names when the page is filled.
        m_manager->setInfoDelegate(&m_names);
        // Applied and edited differ before the dialog opens: filling the page starts every edit from applied.
        item(14)->setEditShortcut(Qt::Key_Q, Qt::ControlModifier);
        m_dialog = new QkeyboardSettingDlg;
        m_dialog->setShortcutManager(m_manager);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    }

    // The dialog goes first, since its page works on the manager's items.
    void cleanup()
    {
        delete m_dialog;
        delete m_manager;
    }

    void filledFromTheTable()
    {
        QCOMPARE(m_dialog->size(), QSize(816, 691));
        QCOMPARE(m_dialog->titleText(), QStringLiteral("Keyboard Shortcuts"));
        QCOMPARE(page()->rows().size(), 30);
        // The Ctrl+Q that init put into the edit is gone: filling the page replaced it with the
        // applied Ctrl+B.
        QCOMPARE(edited(item(14)), QList<int>({int(Qt::ControlModifier), int(Qt::Key_B)}));
        QCOMPARE(row(14)->lineEdit()->text(), QStringLiteral("Ctrl + B"));
        QCOMPARE(row(14)->titleLabel()->text(), QStringLiteral("Split:"));
        QCOMPARE(item(14)->description(), QStringLiteral("Split"));
        for (QSTItemWgt *r : page()->rows())
            QVERIFY2(!r->resetButton()->isVisible(), qPrintable(r->title()));
        // Buttons in their band: Reset All left, OK then Cancel right.
        QCOMPARE(m_dialog->resetAllButton()->x(), 28);
        // QRect::right() is x + width - 1, hence the extra 1: a margin of 28 in a width of 816
        // puts the last pixel at 787.
        QCOMPARE(m_dialog->cancelButton()->geometry().right(), 816 - 28 - 1);
        QVERIFY(m_dialog->okButton()->geometry().right() < m_dialog->cancelButton()->x());
        // The page leaves 8 pixels on each side (816 - 16 = 800). It is 595 high from y 38, which
        // leaves 58 pixels below it for the buttons.
        QCOMPARE(page()->geometry(), QRect(8, 38, 800, 691 - 96));
    }

    // "first" is how many rows the left column takes, half rounded up: 29 commands give 15 and 14,
    // and a single one leaves the right column empty.
    void columns_data()
    {
        QTest::addColumn<int>("commands");
        QTest::addColumn<int>("first");
        QTest::newRow("30 commands") << 30 << 15;
        QTest::newRow("29 commands") << 29 << 15;
        QTest::newRow("1 command") << 1 << 1;
    }

    void columns()
    {
        QFETCH(int, commands);
        QFETCH(int, first);
        QFile source(kInstalled);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = source.readAll().split('\n');
        QByteArray shorter;
        // Counts item lines only, as the || skips the increment for other lines. With 29 commands
        // the item lines numbered 0 to 28 stay and the next is dropped. This needs each st_item to
        // start on its own line.
        int kept = 0;
        for (const QByteArray &line : lines)
            if (!line.contains("<st_item") || kept++ < commands)
                shorter += line + '\n';
        const QString file = m_dir.filePath("short.xml");
        QFile::remove(file);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(shorter);
        out.close();
        // The test never creates none.xml, so the commands come from the shortened defaults.
        m_manager->load(QString(m_dir.filePath("none.xml")), file);
        page()->setManager(m_manager);
        // Fetched after setManager, which builds the rows anew for the shorter table.
        const QList<QSTItemWgt *> rows = page()->rows();
        QCOMPARE(rows.size(), commands);
        // The page is 800 wide, so half is 400: columns start at x 30 and 420, and each row is 350
        // wide. With 30 commands, row 15 opens the right column at y 30 and row 29 lies at 30 + 36
        // * 14 = 534.
        const int half = page()->width() / 2;
        for (int i = 0; i < rows.size(); ++i) {
            const int inColumn = i < first ? i : i - first;
            QCOMPARE(rows[i]->geometry(), QRect(i < first ? 30 : half + 20, 30 + 36 * inColumn, half - 50, 22));
        }
    }

    void capture_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << int(Qt::ControlModifier) << "Ctrl + K";
        QTest::newRow("plain letter") << int(Qt::Key_J) << 0 << "J";
        // Only the text turns into "."; the stored key is still Key_Greater, as the comparison
        // with the pressed pair shows.
        QTest::newRow("Shift+Greater") << int(Qt::Key_Greater) << int(Qt::ShiftModifier) << "Shift + .";
        // A key without a name is still accepted and stored; its text just ends after the
        // separator.
        QTest::newRow("nameless key with Ctrl") << int(Qt::Key_CapsLock) << int(Qt::ControlModifier) << "Ctrl + ";
    }

    void capture()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, shown);
        QSignalSpy reported(row(14)->lineEdit(), &QSTLineEdit::eimtShortcutChange);
        // A modifier alone reports nothing.
        press(14, Qt::Key_Control, Qt::ControlModifier);
        press(14, Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(reported.count(), 0);
        QCOMPARE(edited(item(14)), QList<int>({int(Qt::ControlModifier), int(Qt::Key_B)}));
        press(14, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(reported.count(), 1);
        QCOMPARE(row(14)->lineEdit()->text(), shown);
        QCOMPARE(edited(item(14)), QList<int>({modifiers, key}));
        QVERIFY(row(14)->resetButton()->isVisible());
        // The dialog edits only: the pair in force stays until the main window applies it.
        QCOMPARE(applied(item(14)), QList<int>({int(Qt::ControlModifier), int(Qt::Key_B)}));
        // The field keeps showing the captured combination after losing focus.
        row(15)->lineEdit()->setFocus();
        QCOMPARE(row(14)->lineEdit()->text(), shown);
    }

    void refusedKeys_data()
    {
        QTest::addColumn<int>("key");
        for (int key : {Qt::Key_Tab, Qt::Key_Escape, Qt::Key_NumLock, Qt::Key_ScrollLock, Qt::Key_Pause,
                        Qt::Key_Insert, Qt::Key_Menu})
            QTest::newRow(qPrintable(QKeySequence(key).toString())) << key;
    }

    void refusedKeys()
    {
        QFETCH(int, key);
        ModalBoxAnswer answer(QStringLiteral("OK"));
        QSTLineEdit *field = row(14)->lineEdit();
        press(14, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(answer.texts, QStringList{QStringLiteral("Not all keys can be used in shortcuts!")});
        // Refusing a key also takes the focus away, which is why the field shows Ctrl + B again
        // and not the empty text of a field waiting for a key.
        QVERIFY(!field->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("Ctrl + B"));
        QCOMPARE(edited(item(14)), QList<int>({int(Qt::ControlModifier), int(Qt::Key_B)}));
        // Escape is among the refused keys, and in a plain QDialog it would reject the dialog.
        QVERIFY(m_dialog->isVisible());
    }

    void conflictConfirmed()
    {
        ModalBoxAnswer answer(QStringLiteral("Confirm"));
        press(14, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(answer.texts, QStringList{kConflict});
        QCOMPARE(answer.buttons.first(), QStringList({"Confirm", "Cancel"}));
        QCOMPARE(edited(item(14)), QList<int>({int(Qt::ControlModifier), int(Qt::Key_G)}));
        // The former holder ends up with no shortcut, so no pair is held twice. That differs from
        // its default, so its reset button appears.
        QCOMPARE(edited(item(29)), kNone);
        QCOMPARE(row(29)->lineEdit()->text(), QString());
        QVERIFY(row(29)->resetButton()->isVisible());
        QCOMPARE(row(14)->lineEdit()->text(), QStringLiteral("Ctrl + G"));
    }

    void conflictCancelled()
    {
        ModalBoxAnswer answer(QStringLiteral("Cancel"));
        press(14, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(answer.texts, QStringList{kConflict});
        QCOMPARE(edited(item(14)), QList<int>({int(Qt::ControlModifier), int(Qt::Key_B)}));
        QCOMPARE(edited(item(29)), QList<int>({int(Qt::ControlModifier), int(Qt::Key_G)}));
        QVERIFY(!row(14)->resetButton()->isVisible());
        // Empty until the field loses focus, then its shortcut again.
        QCOMPARE(row(14)->lineEdit()->text(), QString());
        // The message box took the activation. The field must really have the focus back before it
        // moves on, or no focus loss would restore the text.
        QApplication::setActiveWindow(m_dialog);
        QTRY_VERIFY(row(14)->lineEdit()->hasFocus());
        row(15)->lineEdit()->setFocus();
        QTRY_COMPARE(row(14)->lineEdit()->text(), QStringLiteral("Ctrl + B"));
        // Closing the box is a Cancel too.
        answer.setButton(QString());
        press(14, Qt::Key_G, Qt::ControlModifier);
        // The earlier Cancel is not remembered: the same key asks again.
        QCOMPARE(answer.texts.size(), 2);
        QCOMPARE(edited(item(29)), QList<int>({int(Qt::ControlModifier), int(Qt::Key_G)}));
    }

    void deleteButtonAndReset()
    {
        QSTItemWgt *split = row(14);
        // The delete button shows only while the mouse is over the field, and the move arrives
        // through the event loop, hence the wait.
        QTest::mouseMove(split->lineEdit());
        QTRY_VERIFY(split->lineEdit()->deleteButton()->isVisible());
        split->lineEdit()->deleteButton()->click();
        QCOMPARE(edited(item(14)), kNone);
        QCOMPARE(split->lineEdit()->text(), QString());
        QVERIFY(split->resetButton()->isVisible());
        // Back to the default, which nobody else holds: no question.
        ModalBoxAnswer answer(QStringLiteral("Confirm"));
        split->resetButton()->click();
        QCOMPARE(edited(item(14)), QList<int>({int(Qt::ControlModifier), int(Qt::Key_B)}));
        QVERIFY(!split->resetButton()->isVisible());
        QVERIFY(answer.texts.isEmpty());
        // Ctrl+B given to Group; resetting Split then asks, and Confirm takes it from Group.
        press(29, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(answer.texts.size(), 1);
        // The one question so far came from giving Ctrl+B to Group, and its Confirm left Split
        // without a shortcut.
        QCOMPARE(edited(item(14)), kNone);
        split->resetButton()->click();
        QCOMPARE(answer.texts.size(), 2);
        QCOMPARE(edited(item(14)), QList<int>({int(Qt::ControlModifier), int(Qt::Key_B)}));
        QCOMPARE(edited(item(29)), kNone);
    }

    void resetAllAsksNothing()
    {
        ModalBoxAnswer answer(QStringLiteral("Confirm"));
        // A chain of moved keys: each default is held by another command when Reset All gives it back.
        press(14, Qt::Key_K, Qt::ControlModifier);
        // The order matters: Ctrl+B is free only because Split has just moved to Ctrl+K, and
        // Ctrl+G only once Group has left it. Another order would raise questions here.
        press(29, Qt::Key_B, Qt::ControlModifier);
        press(24, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(answer.texts.isEmpty());
        m_dialog->resetAllButton()->click();
        QVERIFY(answer.texts.isEmpty());
        const QGMShortcutCombined *table = m_manager->currentShortcuts();
        // Rows stand in the table's order, so one index serves both the item and its row.
        for (int i = 0; i < table->count(); ++i) {
            int key = 0, modifiers = 0;
            table->itemAt(i)->defaultShortcut(key, modifiers);
            QCOMPARE(edited(table->itemAt(i)), QList<int>({modifiers, key}));
            QVERIFY(!page()->rows()[i]->resetButton()->isVisible());
            QCOMPARE(page()->rows()[i]->lineEdit()->text(), keySequenceText(key, modifiers));
        }
    }

    void elidedTitles()
    {
        QSTItemWgt *longRow = row(16);
        const QString full = QStringLiteral("Go to the very beginning of the whole project and its timeline:");
        QCOMPARE(longRow->title(), full);
        // The title is cut in the middle: the ellipsis stands between a kept beginning and a kept
        // end, colon included.
        QVERIFY(longRow->titleLabel()->text().contains(QChar(0x2026)));
        QVERIFY(longRow->titleLabel()->text().startsWith("Go to"));
        QVERIFY(longRow->titleLabel()->text().endsWith("timeline:"));
        QCOMPARE(longRow->titleLabel()->toolTip(), full);
        // Measured in the label's own font; the shortened text must end at least 10 pixels before
        // the field.
        QVERIFY(QFontMetrics(longRow->titleLabel()->font()).horizontalAdvance(longRow->titleLabel()->text())
                <= longRow->lineEdit()->x() - 10);
        QCOMPARE(row(15)->titleLabel()->text(), QStringLiteral("Select All:"));
        QCOMPARE(row(15)->titleLabel()->toolTip(), QString());
        // A title already ending with ":" gets no second one.
        row(15)->setTitle(QStringLiteral("Pick:"));
        QCOMPARE(row(15)->titleLabel()->text(), QStringLiteral("Pick:"));
    }

    void okAndCancel_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "OK" << int(QDialog::Accepted);
        QTest::newRow("Cancel") << "Cancel" << int(QDialog::Rejected);
        QTest::newRow("close button") << "close" << int(QDialog::Rejected);
    }

    void okAndCancel()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        QGMBaseButton *target = button == "OK" ? m_dialog->okButton()
                                : button == "Cancel" ? m_dialog->cancelButton()
                                                     : m_dialog->closeButton();
        // init has already shown the dialog, and a change of modality takes effect only on a
        // hidden window, so it is hidden before exec shows it again.
        m_dialog->hide();
        // exec blocks, so the click is queued first and delivered by the dialog's own event loop.
        QTimer::singleShot(0, target, &QGMBaseButton::click);
        QCOMPARE(m_dialog->exec(), result);
    }
};

QTEST_MAIN(tst_KeyboardDialog)
#include "tst_keyboarddialog.moc"
