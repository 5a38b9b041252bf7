// The start-up project chooser and the close prompt as dialogs on a real desktop (Xvfb, openbox): the recent table
// built from the recent list, its search, deleting a row, the ways the chooser ends, the picture cut, and the close
// prompt's preselection and answers.

#include "editor/common/EditorSettings.h"
#include "editor/QProFileParserWgt.h"
#include "editor/QProjectSelectDlg.h"
#include "editor/QShowCloseDlg.h"
#include "editor/common/SettingsStore.h"
#include "project/RecentProjectList.h"
#include "tests/editor/PrivateInstallFolder.h"
#include "tests/editor/WidgetHand.h"
#include "tests/editor/XSession.h"
#include "tests/support/FileDialogInput.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMTableView.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Runs the dialog modally; once it is up, `action` drives it from inside its event loop.
int execWith(QDialog &dialog, const std::function<void()> &action)
{
    // The zero timer is armed before exec() because exec() blocks; it fires from the dialog's own
    // event loop. Capturing by reference is sound, since the captured objects outlive the exec()
    // call below.
    QTimer::singleShot(0, &dialog, [&] {
        // If the window is not exposed in time, the action is skipped and the dialog still ends
        // below.
        if (QTest::qWaitForWindowExposed(&dialog))
            action();
        // A failed check inside the action leaves the dialog open: end it so that the test can report.
        if (dialog.isVisible())
            dialog.done(-1);
    });
    // The -1 given by the forced end differs from Accepted (1) and Rejected (0), so a caller's
    // result check fails instead of mistaking it for a user's answer.
    return dialog.exec();
}

// Answers the next message box with the button of that result.
void answerNextMessageBox(int result)
{
    // Call this before the step that opens the box: a modal box holds the caller, so the answer
    // has to come from a timer that runs in the box's own event loop. The timer lives on the heap
    // because this function returns long before the box appears.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, result] {
        QGMMessageBox *box = visibleTopLevel<QGMMessageBox>();
        if (!box)
            return;
        // A box without a button of the wanted result stays open, and the timer looks again at the
        // next tick.
        for (QGMBaseButton *button : box->buttons())
            if (button->resultCode() == result) {
                // The timer is retired before the click, so that one call answers one box even if
                // the click runs further events. It is deleted later rather than at once because
                // this code runs inside its own timeout signal.
                poll->deleteLater();
                poll->stop();
                button->click();
                return;
            }
    });
    poll->start(20);
}

// Reads the names through the proxy, so the result has the rows as the user sees them: filtered by
// the search, in view order. The display text is lower case, which is why the expected names below
// are too, such as "gamma" for Gamma.qvproj.
QStringList visibleNames(QProFileParserWgt *list)
{
    QStringList names;
    QGMBaseSortModel *proxy = list->proxy();
    for (int row = 0; row < proxy->rowCount(); ++row)
        names << proxy->index(row, 1).data(Qt::DisplayRole).toString();
    return names;
}

} // namespace

// The project files live in one temporary folder that the whole run shares, so a test may find
// files of an earlier one. The recent list is replaced by setRecent() at the start of the tests
// that need it, and init() drops the settings file.
class tst_ProjectChooser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_projects;

    // Returns the path of a project file in the shared folder and creates the file if needed. A
    // file that is already there is left untouched, modification time included.
    QString project(const QString &name)
    {
        // The content written below is 10 bytes long; the "10 B" expected in the row test comes
        // from it.
        const QString path = m_projects.filePath(name);
        QFile file(path);
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write("<Project/>");
        return path;
    }

    // The recent list holds these paths, oldest first.
    void setRecent(const QStringList &paths, const QString &image = QString())
    {
        // The old instance is needed to learn the file's path. Once the file is gone the instance
        // is released too, so that entries it holds in memory do not leak into the list built
        // next.
        RecentProjectList *list = RecentProjectList::instance();
        QFile::remove(list->filePath());
        RecentProjectList::release();
        list = RecentProjectList::instance();
        for (const QString &path : paths)
            list->add(RecentProjectEntry{path, QStringLiteral("00:00:05"), image}, true);
    }

    // Returns the paths, oldest first, from a fresh instance rather than the one the widgets
    // worked with, so a change that was made in memory but not saved shows up as a failure.
    QStringList storedRecent()
    {
        RecentProjectList::release();
        return RecentProjectList::instance()->paths();
    }

private slots:
    void initTestCase()
    {
        // A failure here makes QtTest skip the test functions, which could not create their
        // project files anyway.
        QVERIFY(m_projects.isValid());
        // The installation's images, so that the grabs show the real look.
        QFile::link(QStringLiteral(CB_INSTALL_DIR "/image"), appFilePath(QStringLiteral("/image")));
    }

    // QtTest runs this before each data row as well as each plain test, so the stored close choice
    // and open folder of one row cannot influence the next.
    void init() { QFile::remove(settingsFilePath()); }

    void rowsAreTheExistingProjectsNewestFirst()
    {
        // Covers the name rules: beta.v2.qvproj loses just its last suffix, and a file called
        // .qvproj, which has nothing before the suffix, is shown as "/.qvproj".
        const QString a = project("Alpha.qvproj"), b = project("beta.v2.qvproj"), c = project("Gamma.qvproj");
        const QString bare = project(".qvproj");
        const QString missing = m_projects.filePath("Gone.qvproj");
        setRecent({a, missing, b, bare, c});
        QProFileParserWgt list;
        // Added as Alpha, Gone, beta.v2, .qvproj, Gamma; reversed and without the missing Gone,
        // that leaves four rows with Gamma first.
        QCOMPARE(visibleNames(&list), (QStringList{"gamma", "/.qvproj", "beta.v2", "alpha"}));
        QCOMPARE(list.rowCount(), 4);
        // The missing project is not shown but stays on the list.
        QVERIFY(storedRecent().contains(missing));
        // The record comes from the source model, not the proxy, and keeps the file name's own
        // case: "Gamma" here against "gamma" in the view.
        IBaseChunk *row = list.model()->recordAt(0);
        QCOMPARE(QString::fromUtf8(row->name()), QString("Gamma"));
        QCOMPARE(QString::fromUtf8(row->getString(RecentRowKey::path)), c);
        QCOMPARE(QString::fromUtf8(row->getString(RecentRowKey::size)), QString("10 B"));
        QCOMPARE(QString::fromUtf8(row->getString(RecentRowKey::duration)), QString("00:00:05"));
        QCOMPARE(QString::fromUtf8(row->getString(RecentRowKey::lastTime)),
                 QFileInfo(c).lastModified().toString("dd/MM/yyyy hh:mm"));
    }

    void emptyWhenNothingExists_data()
    {
        QTest::addColumn<bool>("missingOnly");
        QTest::newRow("empty list") << false;
        QTest::newRow("only missing files") << true;
    }

    void emptyWhenNothingExists()
    {
        QFETCH(bool, missingOnly);
        // The second path of the missing case does exist but is a folder, so this also checks that
        // a folder does not count as a project.
        setRecent(missingOnly ? QStringList{m_projects.filePath("x.qvproj"), m_projects.path()} : QStringList());
        QProjectSelectDlg chooser;
        QVERIFY(chooser.isRecentEmpty());
    }

    void searchIgnoresCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("visible");
        // "trip 2" comes first because it is added last; a search narrows the rows but keeps them
        // newest first.
        QTest::newRow("capitals") << "TRIP" << QStringList{"trip 2", "trip 1"};
        QTest::newRow("mixed") << "tRiP 1" << QStringList{"trip 1"};
        QTest::newRow("other name") << "sea" << QStringList{"seaside"};
        QTest::newRow("nothing matches") << "zzz" << QStringList();
    }

    void searchIgnoresCase()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, visible);
        // The two trip files differ in case on disk, so a match has to ignore the case of the name
        // as well as that of the typed text.
        setRecent({project("Trip 1.qvproj"), project("Seaside.qvproj"), project("trip 2.qvproj")});
        QProjectSelectDlg chooser;
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QTest::keyClicks(chooser.searchEdit(), typed);
        QCOMPARE(visibleNames(chooser.recentList()), visible);
        // Clearing the box shows every row again.
        chooser.searchEdit()->clear();
        QCOMPARE(visibleNames(chooser.recentList()), (QStringList{"trip 2", "seaside", "trip 1"}));
    }

    void deleteButtonKeepsTheFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("yes") << int(QGMMessageBox::YesResult) << true;
        QTest::newRow("no") << int(QGMMessageBox::NoResult) << false;
    }

    void deleteButtonKeepsTheFile()
    {
        QFETCH(int, answer);
        QFETCH(bool, removed);
        // The older project A ends up in the second row, so a deletion that wrongly took the first
        // row would be noticed.
        const QString a = project("Keep A.qvproj"), b = project("Keep B.qvproj");
        setRecent({a, b});
        QProjectSelectDlg chooser;
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QGMTableView *table = chooser.recentList()->table();
        // The Delete button of the second row (project A), where the delegate draws it.
        const QModelIndex cell = table->model()->index(1, 2);
        auto *delegate = qobject_cast<QGMControlStyleDelegate *>(table->itemDelegate());
        QVERIFY(delegate);
        const QRect cellRect = table->visualRect(cell);
        // Asks the delegate for the button's rectangle instead of hard-coding a position, so the
        // test follows layout changes. View row 1 and source record 1 are taken to be the same
        // project, which needs an empty search box.
        const auto placed = delegate->placeButtons(delegate->itemButtonList(2), chooser.recentList()->model()->recordAt(1),
                                                   cellRect, 1);
        QCOMPARE(placed.size(), 1);
        const QPoint centre = placed.first().rect.center();
        QTest::mouseMove(table->viewport(), centre);
        // Has to be armed before the mouse events, because the confirmation box they open may hold
        // this function until it is answered.
        answerNextMessageBox(answer);
        QTest::mousePress(table->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, centre);
        // Keeps the event loop running until the box has gone, so that the checks below see the
        // outcome of the answer.
        QTRY_VERIFY(!visibleTopLevel<QGMMessageBox>());
        QCOMPARE(visibleNames(chooser.recentList()),
                 removed ? QStringList{"keep b"} : (QStringList{"keep b", "keep a"}));
        // The stored list runs oldest first and the view newest first, hence the opposite order of
        // the two expectations when the answer is no.
        QCOMPARE(storedRecent(), removed ? QStringList{b} : (QStringList{a, b}));
        QVERIFY(QFile::exists(a));
    }

    void contextMenuDeleteTakesTheSelectedRow()
    {
        const QString a = project("Menu A.qvproj"), b = project("Menu B.qvproj");
        setRecent({a, b});
        QProFileParserWgt list;
        list.resize(520, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QGMTableView *table = list.table();
        // Row 0 is the newest project, B. The click selects it, and the action then works on the
        // selection without the menu being opened.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
        // Armed before the trigger for the same reason as with the Delete button: the confirmation
        // has to be answered from the event loop.
        answerNextMessageBox(QGMMessageBox::YesResult);
        list.deleteAction()->trigger();
        QCOMPARE(storedRecent(), QStringList{a});
        QVERIFY(QFile::exists(b));
    }

    void doubleClickChoosesThePath()
    {
        const QString a = project("Pick A.qvproj"), b = project("Pick B.qvproj");
        setRecent({a, b});
        QProjectSelectDlg chooser;
        const int result = execWith(chooser, [&] {
            QGMTableView *table = chooser.recentList()->table();
            // Row 1 is the older project, A; picking it shows that the path belongs to the clicked
            // row and not simply to the first one.
            doubleClick(table->viewport(), table->visualRect(table->model()->index(1, 1)).center());
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(chooser.selectedPath(), a);
    }

    void createChoosesNoPath()
    {
        setRecent({project("Any.qvproj")});
        QProjectSelectDlg chooser;
        const int result = execWith(chooser, [&] { QTest::mouseClick(chooser.createButton(), Qt::LeftButton); });
        // Creating a project is accepted with an empty path. A caller tells it from a cancelled
        // chooser by the result, and from a picked project by the path.
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(chooser.selectedPath().isEmpty());
    }

    void openButtonTakesAProjectFile_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("file chosen") << true;
        QTest::newRow("file dialog cancelled") << false;
    }

    // Open asks for a project file; a chosen file ends the chooser with it and becomes the folder to open from,
    // a cancelled file dialog leaves the chooser open.
    void openButtonTakesAProjectFile()
    {
        QFETCH(bool, choose);
        setRecent({project("Any.qvproj")});
        const QString chosen = project("Chosen.qvproj");
        // Starts from a known folder that differs from the one holding the chosen file, so that
        // both a change and a missing change can be seen.
        setOpenPath(QDir::homePath());
        QProjectSelectDlg chooser;
        QString filter;
        bool openAfterFileDialog = false;
        bool fileDialogRefused = false;
        const int result = execWith(chooser, [&] {
            // A local timer is enough here: the click on Open returns after the file dialog has
            // ended, and the timer works from that dialog's event loop meanwhile.
            QTimer poll;
            connect(&poll, &QTimer::timeout, [&] {
                auto *files = visibleTopLevel<QFileDialog>();
                if (!files)
                    return;
                // Stopped before the dialog is driven, so that events processed while typing the
                // name cannot start this handler a second time.
                poll.stop();
                filter = files->nameFilters().join(';');
                if (choose) {
                    typeFileName(files, chosen);
                    // accept() is protected in QFileDialog, so it is called by name through the
                    // meta-object.
                    QMetaObject::invokeMethod(files, "accept");
                }
                // A dialog still open here would hold the chooser, and the test, for good.
                if (files->isVisible()) {
                    // After a cancel it is normal to find the dialog still open here. After a
                    // choice it means that accept() did not take the typed name, which is noted
                    // for the check at the end.
                    fileDialogRefused = choose;
                    files->reject();
                }
            });
            poll.start(20);
            QTest::mouseClick(chooser.openButton(), Qt::LeftButton);
            // Read right after the file dialog has ended: a chosen file must have closed the
            // chooser by now, while a cancelled one leaves it to be ended by Escape with result 0.
            openAfterFileDialog = chooser.isVisible();
            if (openAfterFileDialog)
                QTest::keyClick(&chooser, Qt::Key_Escape);
        });
        QCOMPARE(filter, QString("Project Files (*.qvproj)"));
        QVERIFY(!fileDialogRefused);
        QCOMPARE(openAfterFileDialog, !choose);
        QCOMPARE(result, choose ? 1 : 0);
        QCOMPARE(chooser.selectedPath(), choose ? chosen : QString());
        QCOMPARE(openPath(), choose ? m_projects.path() : QDir::homePath());
    }

    void endsWithZeroWithoutChoice_data()
    {
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("Escape") << false;
        QTest::newRow("close button") << true;
    }

    void endsWithZeroWithoutChoice()
    {
        QFETCH(bool, closeButton);
        setRecent({project("Any.qvproj")});
        QProjectSelectDlg chooser;
        bool openAfterReturn = false;
        const int result = execWith(chooser, [&] {
            // Return does nothing, not even with the table focused.
            chooser.recentList()->table()->setFocus();
            // Return and Enter go to the dialog, the table and the search box in turn, because a
            // plain QDialog reacts to these keys by pressing its default button and a focused view
            // may activate its current row.
            QTest::keyClick(&chooser, Qt::Key_Return);
            QTest::keyClick(chooser.recentList()->table(), Qt::Key_Enter);
            QTest::keyClick(chooser.searchEdit(), Qt::Key_Return);
            // Kept in a variable and checked after exec(), because a failing check inside the
            // lambda would leave just the lambda, not the test.
            openAfterReturn = chooser.isVisible();
            chooser.grab().save(QStringLiteral("/tmp/shell51_chooser.png"));
            if (closeButton)
                QTest::mouseClick(chooser.closeButton(), Qt::LeftButton);
            else
                QTest::keyClick(&chooser, Qt::Key_Escape);
        });
        QVERIFY(openAfterReturn);
        QCOMPARE(result, 0);
        QVERIFY(chooser.selectedPath().isEmpty());
    }

    void pictureIsCutToItsMiddle_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(400, 100);
        QTest::newRow("tall") << QSize(100, 400);
    }

    // The picture: its middle half green, the outer quarters red and blue (across its long side). The cell shows
    // only its middle.
    void pictureIsCutToItsMiddle()
    {
        // In the wide picture of 400 x 100, red covers x 0 to 99, green 100 to 299 and blue 300 to
        // 399. Scaled to fill a 108 x 60 area it becomes 240 x 60, of which the middle 108
        // columns, 66 to 173, lie inside the green ones, 60 to 179. Squeezing the whole picture in
        // would show red and blue.
        QFETCH(QSize, size);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QPainter painter(&picture);
        if (size.width() > size.height()) {
            painter.fillRect(0, 0, size.width() / 4, size.height(), Qt::red);
            painter.fillRect(size.width() * 3 / 4, 0, size.width() / 4, size.height(), Qt::blue);
        } else {
            painter.fillRect(0, 0, size.width(), size.height() / 4, Qt::red);
            painter.fillRect(0, size.height() * 3 / 4, size.width(), size.height() / 4, Qt::blue);
        }
        // The painter must let go of the image before it is saved.
        painter.end();
        const QString image = m_projects.filePath(QStringLiteral("picture.png"));
        QVERIFY(picture.save(image));
        setRecent({project("Picture.qvproj")}, image);
        QProFileParserWgt list;
        list.resize(520, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QGMTableView *table = list.table();
        const QRect cell = table->visualRect(table->model()->index(0, 0));
        // The margins and the target below rest on this size: 128 x 80 less 10 pixels on each side
        // leaves 108 x 60.
        QCOMPARE(cell.size(), QSize(128, 80));
        const QImage grab = table->viewport()->grab().toImage();
        grab.save(QStringLiteral("/tmp/shell51_picture_%1.png").arg(QTest::currentDataTag()));
        const QRect target = cell.adjusted(10, 10, -10, -10);
        for (int y = target.top(); y <= target.bottom(); ++y)
            for (int x = target.left(); x <= target.right(); ++x) {
                const QColor c = grab.pixelColor(x, y);
                // The limits leave some room for smoothing during scaling, yet red or blue from
                // the outer quarters fails them. The message names the first bad pixel and its
                // colour.
                QVERIFY2(c.green() > 200 && c.red() < 60 && c.blue() < 60,
                         qPrintable(QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(c.name())));
            }
        // The 10-px margin keeps the row's background.
        QCOMPARE(grab.pixelColor(cell.left() + 4, cell.center().y()), QColor(24, 24, 24));
    }

    void missingPictureLeavesTheCellBlack()
    {
        // The entry names an image file that does not exist; the row must still appear, with its
        // picture area painted black.
        setRecent({project("No Picture.qvproj")}, m_projects.filePath("none.png"));
        QProFileParserWgt list;
        list.resize(520, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QGMTableView *table = list.table();
        const QRect cell = table->visualRect(table->model()->index(0, 0));
        const QImage grab = table->viewport()->grab().toImage();
        QCOMPARE(grab.pixelColor(cell.center()), QColor(Qt::black));
    }

    // ---- close prompt ------------------------------------------------------------------------------------------

    void promptPreselectsTheStoredChoice_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("exit");
        QTest::newRow("nothing stored") << QString() << true;
        QTest::newRow("Y") << "Y" << true;
        QTest::newRow("N") << "N" << false;
        // The stored value is compared with its case: a lower-case "y" counts as something other
        // than "Y" and preselects minimizing, whereas a missing value preselects exit.
        QTest::newRow("y") << "y" << false;
    }

    void promptPreselectsTheStoredChoice()
    {
        QFETCH(QString, stored);
        QFETCH(bool, exit);
        // A null string stands for the row without a stored value; nothing is written then, and
        // init() has already removed the settings file.
        if (!stored.isNull())
            QVERIFY(writeSetting("CLOSE_ITEM", "bIsCloseDlg", stored));
        QShowCloseDlg prompt;
        QCOMPARE(prompt.exitChosen(), exit);
        QCOMPARE(prompt.m_radioMin->isChecked(), !exit);
        QVERIFY(!prompt.dontShowAgain());
        QCOMPARE(prompt.size(), QSize(315, 170));
    }

    void promptAnswers_data()
    {
        // The first column is a script of steps separated by spaces, run in order by the test; the
        // others are the dialog's result and the state that can be read from it afterwards.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("exit");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("OK, exit") << "ok" << 1 << true << false;
        QTest::newRow("minimize, ticked") << "minimize tick ok" << 1 << false << true;
        QTest::newRow("minimize, then exit again") << "minimize exit ok" << 1 << true << false;
        // Escape gives 0 but does not reset the radio buttons or the tick, so whoever uses the
        // prompt has to look at the result before the choices.
        QTest::newRow("Escape") << "minimize tick escape" << 0 << false << true;
        QTest::newRow("close button") << "close" << 0 << true << false;
    }

    void promptAnswers()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        QFETCH(bool, exit);
        QFETCH(bool, ticked);
        QShowCloseDlg prompt;
        const int answer = execWith(prompt, [&] {
            for (const QString &step : how.split(' ')) {
                // The radio buttons and the check box are clicked 8 pixels from the left edge at
                // half height. The default, the widget's centre, could fall on empty space to the
                // right of a short label.
                if (step == "minimize")
                    QTest::mouseClick(prompt.m_radioMin, Qt::LeftButton, {}, QPoint(8, prompt.m_radioMin->height() / 2));
                else if (step == "exit")
                    QTest::mouseClick(prompt.m_radioClose, Qt::LeftButton, {}, QPoint(8, prompt.m_radioClose->height() / 2));
                else if (step == "tick")
                    QTest::mouseClick(prompt.m_chkNote, Qt::LeftButton, {}, QPoint(8, prompt.m_chkNote->height() / 2));
                else if (step == "ok") {
                    // OK sits on the check box's line at the right.
                    QCOMPARE(prompt.m_btnOk->pos(), QPoint(215, 115 + (prompt.m_chkNote->height() - 25) / 2));
                    prompt.grab().save(QStringLiteral("/tmp/shell51_prompt.png"));
                    QTest::mouseClick(prompt.m_btnOk, Qt::LeftButton);
                } else if (step == "escape")
                    QTest::keyClick(&prompt, Qt::Key_Escape);
                else if (step == "close")
                    QTest::mouseClick(prompt.closeButton(), Qt::LeftButton);
            }
        });
        // The prompt is closed by now but still exists, so its choices can be read after exec().
        QCOMPARE(answer, result);
        QCOMPARE(prompt.exitChosen(), exit);
        QCOMPARE(prompt.m_radioMin->isChecked(), !exit);
        QCOMPARE(prompt.dontShowAgain(), ticked);
        // The prompt itself never stores anything.
        QCOMPARE(readSetting("CLOSE_ITEM", "bIsCloseDlg", "unset"), QString("unset"));
    }
};

int main(int argc, char **argv)
{
    // A result of zero or more is the exit code of the run from the private folder and is passed
    // on; a negative one means that this process carries on with the tests.
    const int rerun = rerunFromPrivateInstallFolder(argc, argv);
    if (rerun >= 0)
        return rerun;
    // Declared first and so destroyed last: the private home has to outlast the X session and the
    // application that use it.
    QTemporaryDir folders;
    usePrivateHome(folders);
    // The session is started before the application connects to it and, being declared earlier, is
    // ended after the application is gone.
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb and openbox");
        return 1;
    }
    // Qt reads this variable while QApplication is constructed, so it has to be set before that.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The file dialog of Open is Qt's own, whatever desktop the test runs on.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    // The tests open and close one window after another. With the default, closing the last one
    // would ask the application to quit and could end an event loop that a later step still needs.
    app.setQuitOnLastWindowClosed(false);
    tst_ProjectChooser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectchooser.moc"
