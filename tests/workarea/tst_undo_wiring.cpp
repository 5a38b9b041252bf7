// The work area's single undo stack: the title's changed mark and the undo and redo buttons and menu flags follow
// it; the cut button's shortcut text; manager mode; the reset of the two reminders; the feedback form's types.

#include "tests/workarea/ToolBarFixture.h"
#include "tests/workarea/WorkAreaFixture.h"
#include "tests/workarea/WorkAreaTestMain.h"

#include "attributes/QUndoManager.h"
#include "editor/QGMAppShortcutManager.h"
#include "editor/QUIStTextObj.h"
#include "editor/common/SettingsStore.h"
#include "library/common/LibraryPaths.h"
#include "online/feedback/QGMFeedbackDialog.h"
#include "widgets/QGMSDComboBox.h"
#include "timeline/edit/QTLCutEventFilter.h"
#include "timeline/view/QTLCutBtnDrawWgt.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackHeaderView.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMTextEdit.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/common/QManagerMode.h"
#include "workarea/QTLOperateToolWgt.h"
#include "workarea/QTimelineMenuMgr.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>

namespace {

// Answers the next modal window once it is up.
void whenModal(const std::function<void(QWidget *)> &answer)
{
    QTimer::singleShot(0, [answer] {
        QWidget *modal = nullptr;
        QTest::qWaitFor([&modal] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 10000);
        if (modal)
            answer(modal);
    });
}

} // namespace

class tst_UndoWiring : public QObject
{
    Q_OBJECT

    static QString lastTitle(const QSignalSpy &spy) { return spy.isEmpty() ? QString() : spy.last().at(0).toString(); }

private slots:
    void initTestCase() { QVERIFY(toolbarfixture::installImages()); }

    // An edit marks the title and enables undo; undoing to the saved state clears the mark; after a save the
    // stack's clean index moves, so undo marks it again and redo clears it.
    void titleAndButtonsFollowTheStack()
    {
        QMainWorkWgt work;
        work.buildTimeline();
        work.buildPanels();
        QMenuController menu;
        work.setMenuController(&menu);
        work.buildUndo();
        QUndoStack *stack = work.undoStack();
        QVERIFY(stack);
        // Timeline edits and attribute commands land on the one stack.
        QCOMPARE(work.timeline()->undoManager()->undoStack(), stack);
        QCOMPARE(undoContext()->undoManager, work.undoManager());
        QCOMPARE(undoContext()->undoManager->undoStack(), stack);
        QCOMPARE(undoContext()->timeline, work.timeline());

        QGMBaseButton *undo = work.operateToolBar()->undoButton();
        QGMBaseButton *redo = work.operateToolBar()->redoButton();
        QSignalSpy titles(&work, &QMainWorkWgt::emitProjectName);
        auto state = [&] {
            return QStringLiteral("%1 undo=%2/%3 redo=%4/%5")
                .arg(lastTitle(titles))
                .arg(undo->isEnabled())
                .arg(menu.editState()[0])
                .arg(redo->isEnabled())
                .arg(menu.editState()[1]);
        };
        QCOMPARE(state(), QString(" undo=0/0 redo=0/0"));
        // Without a project file manager the name part is empty: "name[*] - duration".

        work.timeline()->insertTrack(-1, 1);
        QCOMPARE(stack->count(), 1);
        QCOMPARE(state(), QString("* - 00:00:00.000 undo=1/1 redo=0/0"));
        work.OnUndo();
        QCOMPARE(state(), QString(" - 00:00:00.000 undo=0/0 redo=1/1"));
        work.OnRedo();
        QCOMPARE(state(), QString("* - 00:00:00.000 undo=1/1 redo=0/0"));
        QVERIFY(work.isModified());

        // Saved here.
        stack->setClean();
        QCOMPARE(state(), QString(" - 00:00:00.000 undo=1/1 redo=0/0"));
        QVERIFY(!work.isModified());
        work.OnUndo();
        QCOMPARE(state(), QString("* - 00:00:00.000 undo=0/0 redo=1/1"));
        // Nothing left to undo: a further undo changes nothing.
        const int sent = titles.count();
        work.OnUndo();
        QCOMPARE(titles.count(), sent);
        work.OnRedo();
        QCOMPARE(state(), QString(" - 00:00:00.000 undo=1/1 redo=0/0"));
    }

    // Without a menu controller the buttons are left as they are.
    void withoutMenuControllerButtonsStay()
    {
        QMainWorkWgt work;
        work.buildTimeline();
        work.buildPanels();
        work.buildUndo();
        work.timeline()->insertTrack(-1, 1);
        QVERIFY(work.undoStack()->canUndo());
        QVERIFY(!work.operateToolBar()->undoButton()->isEnabled());
        QVERIFY(work.isModified());
    }

    // The cut button's tip carries the split command's key right after the text; without a key only the two
    // lines. The tool bar's tips and the timeline menus follow at the same call.
    void cutButtonShortcutText()
    {
        QTemporaryDir files;
        const QString defaults = files.filePath("shortcutDefault.xml");
        const QString user = files.filePath("shortcut.xml");
        QVERIFY(toolbarfixture::writeShortcutFile(defaults, {{14, "67108864*66"}}));
        QVERIFY(toolbarfixture::writeShortcutFile(user, {}));
        QGMAppShortcutManager shortcuts;
        shortcuts.load(user, defaults);
        QUIStTextObj::instance()->setManager(&shortcuts);

        WorkAreaFixture fixture(true);
        QMainWorkWgt &work = *fixture.work;
        QTLCutEventFilter *cut = work.timeline()->trackView()->cutEventFilter();
        QVERIFY(cut);
        cut->setCutButtonVisible(true);
        QVERIFY(cut->cutButton());

        work.setKeybordShortcut(14, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(cut->cutButton()->toolTip(), QString("Click to split(Ctrl + B)\nDrag to move playhead"));

        QVERIFY(toolbarfixture::writeShortcutFile(user, {{14, "33554432*83"}}));
        shortcuts.load(user, defaults);
        work.setKeybordShortcut(14, Qt::Key_S, Qt::ShiftModifier);
        QCOMPARE(cut->cutButton()->toolTip(), QString("Click to split(Shift + S)\nDrag to move playhead"));
        QVERIFY(work.operateToolBar()->splitButton()->toolTip().contains("Shift + S"));
        // The timeline menus get the same key.
        QVERIFY(work.timelineMenu());
        QCOMPARE(work.timelineMenu()->action("Split")->shortcut(), QKeySequence(Qt::SHIFT + Qt::Key_S));

        QVERIFY(toolbarfixture::writeShortcutFile(user, {{14, "0*33554431"}}));
        shortcuts.load(user, defaults);
        work.setKeybordShortcut(14, Qt::Key_unknown, Qt::NoModifier);
        QCOMPARE(cut->cutButton()->toolTip(), QString("Click to split\nDrag to move playhead"));
        QUIStTextObj::instance()->setManager(nullptr);
    }

    // Both copies of the flag follow, and every call shows its box, the same state twice included.
    void managerMode()
    {
        QMainWorkWgt work;
        QStringList shown;
        auto answerBox = [&shown] {
            whenModal([&shown](QWidget *modal) {
                auto *box = qobject_cast<QGMMessageBox *>(modal);
                shown << (box ? box->wrappedText() : QString(modal->metaObject()->className()));
                modal->close();
            });
        };
        for (bool on : {true, true, false}) {
            answerBox();
            work.showMangerMode(on);
            QCOMPARE(workAreaManagerMode(), on);
            QCOMPARE(libraryManagerMode(), on);
        }
        QCOMPARE(shown, QStringList({"Manarger Mode: open", "Manarger Mode: open", "Manarger Mode: close"}));
    }

    void resetWarnings()
    {
        QVERIFY(writeSetting("REMIND_ITEM", "isAskResolution", "N"));
        QVERIFY(writeSetting("REMIND_ITEM", "isRecordReset", "N"));
        QMainWorkWgt work;
        work.resetWarnings();
        QCOMPARE(readSetting("REMIND_ITEM", "isAskResolution", "?"), QString("Y"));
        QCOMPARE(readSetting("REMIND_ITEM", "isRecordReset", "?"), QString("Y"));
    }

    // The form lists the twelve types in order with their ids; the two "Other" types keep sending off until
    // there is a description, the others allow it at once.
    void feedbackForm()
    {
        QMainWorkWgt work;
        QStringList types;
        QList<int> ids;
        QStringList sendable;
        whenModal([&](QWidget *modal) {
            auto *form = qobject_cast<QGMFeedbackDialog *>(modal);
            if (!form) {
                modal->close();
                return;
            }
            QFBComboBox *combo = form->issueCombo();
            for (int i = 0; i < combo->count(); ++i) {
                types << combo->itemText(i);
                ids << combo->itemData(i).value<QGMFeedItemInfo>().typeKey;
            }
            sendable << QString::number(combo->currentIndex()) + ":" + QString::number(form->submitButton()->isEnabled());
            for (const QString &type : {"Other issues", "Other suggestions", "Crash"}) {
                combo->setCurrentIndex(combo->findText(type));
                sendable << type + ":" + QString::number(form->submitButton()->isEnabled());
            }
            combo->setCurrentIndex(combo->findText("Other issues"));
            form->descriptionEdit()->textEdit()->setPlainText("It stops when I export.");
            sendable << "described:" + QString::number(form->submitButton()->isEnabled());
            form->reject();
        });
        work.OnFeedback();
        QCOMPARE(types.size(), 12);
        QCOMPARE(types.first(), QString("Crash"));
        QCOMPARE(types.at(9), QString("Software launches slowly"));
        QCOMPARE(types.at(10), QString("Other issues"));
        QCOMPARE(types.last(), QString("Other suggestions"));
        QCOMPARE(ids, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        QCOMPARE(sendable,
                 QStringList({"-1:0", "Other issues:0", "Other suggestions:0", "Crash:1", "described:1"}));
    }
};

WORKAREA_TEST_MAIN(tst_UndoWiring)

#include "tst_undo_wiring.moc"
