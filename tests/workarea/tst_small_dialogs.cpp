// The small modal dialogs of the timeline commands on a real desktop (Xvfb with openbox): how each run ends, the
// speed editor's three linked controls, the marker time, the wait dialog's keys and the target-path chooser.

#include "tests/editor/PrivateInstallFolder.h"
#include "tests/workarea/WorkAreaTestMain.h"
#include "tests/workarea/ToolBarFixture.h"
#include "tests/support/FileDialogInput.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/SettingsStore.h"
#include "player/QTLPlayTimeEdit.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMTextEdit.h"
#include "workarea/QDurationEditDlg.h"
#include "workarea/QMarkerDlg.h"
#include "workarea/QOutPathSelectDlg.h"
#include "workarea/QSpeedEditDlg.h"
#include "workarea/QWaitProgressDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <functional>

// Each test builds a dialog on the stack, drives it with synthetic keys and clicks and compares
// its values or its exit code. Tests of how a run ends go through runModal(), which posts the
// input before exec() and puts a time limit on the run. The others set values directly, or show
// the dialog and give one control the focus first, because typing needs it and the speed slider
// ignores changes without it. All times are in microseconds, and this is one second.
constexpr qint64 kSec = 1000000;

namespace {

// Waits until the window manager has really activated the window; keyboard focus inside it does
// not take hold before that. False after 10 s.
bool showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w, 10000);
}

// Focus may arrive only after the activation has gone through, so it is waited for instead of read
// straight after the request.
bool giveFocus(QWidget *w)
{
    w->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([w] { return w->hasFocus(); }, 5000);
}

// Runs the dialog modally; once it is shown and active, action works on it. A dialog still open 10 s later ends
// with 42, so a run that should have ended but did not shows as 42, never as a hang.
int runModal(QDialog &dialog, const std::function<void()> &action)
{
    // exec() blocks, so the work is queued beforehand and runs inside the dialog's own event loop.
    // The action is captured by value, and the dialog as context cancels the call if it is gone.
    QTimer::singleShot(0, &dialog, [&dialog, action] {
        // If the dialog never becomes active the action is skipped, and the guard ends the run
        // with 42.
        if (QTest::qWaitFor([&dialog] { return dialog.isVisible() && dialog.isActiveWindow(); }, 10000))
            action();
    });
    // Lives on the stack, so it is gone once exec() returns and cannot end a later run.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&dialog] { dialog.done(42); });
    guard.start(10000);
    return dialog.exec();
}

// Sends the key where a real one would go, to the widget with the focus or else to the active
// window. A key the widget ignores travels on to its dialog.
void press(int key)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    QTest::keyClick(target, Qt::Key(key));
}

// The slider's fraction for position p, safely inside p's unit.
double fractionOf(int p) { return (p + 0.5) / 10000.0; }

} // namespace

class tst_SmallDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // pathChooser() finds the chooser among Qt's own widgets and types into it, which a native
        // file dialog would not allow.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY(toolbarfixture::drawStrip("/image/btn_close.png", QColor(200, 40, 40), 16));
    }

    void standardRunEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "ok" << 1;
        QTest::newRow("Cancel") << "cancel" << 0;
        QTest::newRow("Escape") << "escape" << 0;
        QTest::newRow("title-bar close") << "close" << 0;
        // The two Return rows expect Escape's 0; had Return accepted the dialog, the result would
        // be 1.
        QTest::newRow("Return and Enter, then Escape") << "return" << 0;
        QTest::newRow("Return on the focused OK button, then Escape") << "return on ok" << 0;
    }

    // Every derived dialog ends the same way; the duration editor stands for them.
    void standardRunEnds()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        QDurationEditDlg dialog;
        const int code = runModal(dialog, [&] {
            if (how == "ok") {
                QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            } else if (how == "cancel") {
                QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
            } else if (how == "escape") {
                press(Qt::Key_Escape);
            } else if (how == "close") {
                // A failed check here leaves only the lambda. The dialog then stays open until the
                // guard ends it with 42, and the comparison at the end fails as well.
                QVERIFY(dialog.closeButton() && dialog.closeButton()->isVisible());
                QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
            } else {
                // With the focus on OK the button itself receives the key, the case in which a
                // default button would normally fire.
                if (how == "return on ok")
                    QVERIFY(giveFocus(dialog.okButton()));
                press(Qt::Key_Return);
                press(Qt::Key_Enter);
                // Lets a close that was only queued take effect before the dialog is checked for
                // being open.
                QCoreApplication::processEvents();
                QVERIFY(dialog.isVisible());
                press(Qt::Key_Escape);
            }
        });
        QCOMPARE(code, result);
    }

    void durationRoundTrip()
    {
        QDurationEditDlg dialog;
        // 3723 s is 1 h (3600) + 2 min (120) + 3 s, and the remaining 4000 are 4 ms.
        dialog.setDuration(3723004000LL);
        QCOMPARE(dialog.timeEdit()->text(), QString("01:02:03.004"));
        QCOMPARE(dialog.duration(), 3723004000LL);
        QCOMPARE(dialog.inputLabel()->text(), QString("Input Duration:"));
    }

    // The rate is base divided by current, so a shorter duration means a higher speed. The shown
    // duration can differ from the one passed in when a limit applies.
    void speedFromDurations_data()
    {
        QTest::addColumn<qlonglong>("base");
        QTest::addColumn<qlonglong>("current");
        QTest::addColumn<qlonglong>("shown");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("slider");
        // 10 s / 5 s = 2x. On this side a slider position is 5000 + 50 x rate, here 5100.
        QTest::newRow("half the time: 2x") << 10 * kSec << 5 * kSec << 5 * kSec << 2.0 << 5100;
        QTest::newRow("same time: 1x at the centre") << 10 * kSec << 10 * kSec << 10 * kSec << 1.0 << 5000;
        QTest::newRow("twice the time: 0.5x") << 10 * kSec << 20 * kSec << 20 * kSec << 0.5 << 2525;
        // 200x is beyond the spin box, which shows 100; the slider stops at its end.
        QTest::newRow("0.05 s of 10 s") << 10 * kSec << 50000LL << 50000LL << 100.0 << 10001;
        // The slowest rate is 0.01x, so 10 s can stretch to 1000 s at most; the 5000 s asked for
        // come back as 1000 s.
        QTest::newRow("longer than base x 100 is capped") << 10 * kSec << 5000 * kSec << 1000 * kSec << 0.01 << 50;
        // No finite rate gives a duration of 0: the controls stop at 100x while the duration stays
        // 0.
        QTest::newRow("duration 0 shows the 100x limit") << 10 * kSec << 0LL << 0LL << 100.0 << 10000;
        // With nothing to divide, the 5 s passed in are dropped and the duration becomes 0 as
        // well.
        QTest::newRow("base 0 shows 1x") << 0LL << 5 * kSec << 0LL << 1.0 << 5000;
        QTest::newRow("both 0") << 0LL << 0LL << 0LL << 1.0 << 5000;
    }

    void speedFromDurations()
    {
        QFETCH(qlonglong, base);
        QFETCH(qlonglong, current);
        QFETCH(qlonglong, shown);
        QFETCH(double, rate);
        QFETCH(int, slider);
        QSpeedEditDlg dialog;
        dialog.setDurations(base, current);
        QCOMPARE(dialog.duration(), shown);
        QCOMPARE(dialog.speedSpinBox()->value(), rate);
        QCOMPARE(dialog.speedSpinBox()->text(), QString::number(rate, 'f', 2) + "x");
        // The slider's value is a double, and QCOMPARE wants equal types.
        QCOMPARE(dialog.speedSlider()->value(), double(slider));
    }

    void speedTypedIntoSpinBox()
    {
        QSpeedEditDlg dialog;
        dialog.setDurations(10 * kSec, 10 * kSec);
        QVERIFY(showActive(&dialog));
        QVERIFY(giveFocus(dialog.speedSpinBox()));
        // Selects the old text so that the typed digits replace it instead of joining it.
        dialog.speedSpinBox()->selectAll();
        QTest::keyClicks(dialog.speedSpinBox(), "0.5");
        QCOMPARE(dialog.speedSpinBox()->value(), 0.5);
        QCOMPARE(dialog.speedSlider()->value(), 2525.0);
        // 10 s / 0.5 = 20 s, with the slider where the 0.5x row of speedFromDurations() has it.
        QCOMPARE(dialog.duration(), 20 * kSec);
    }

    // Positions 4950 to 5050, ends included, all mean exactly 1x, which makes normal speed easy to
    // hit by hand.
    void speedSliderPositions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qlonglong>("duration");
        // 10 s / 0.01 = 1000 s.
        QTest::newRow("left end") << 0 << 0.01 << 1000 * kSec;
        QTest::newRow("just left of the dead zone") << 4949 << 0.99 << 10204081LL;
        QTest::newRow("dead zone start") << 4950 << 1.0 << 10 * kSec;
        QTest::newRow("centre") << 5000 << 1.0 << 10 * kSec;
        QTest::newRow("dead zone end") << 5050 << 1.0 << 10 * kSec;
        QTest::newRow("just right of the dead zone") << 5051 << 2.01 << 5 * kSec;
        // 10000000 / 99.98 gives 100020 in whole microseconds.
        QTest::newRow("right end") << 9999 << 99.98 << 100020LL;
    }

    // While the user drags the slider (it has the focus) the rate and the duration follow it.
    void speedSliderPositions()
    {
        QFETCH(int, position);
        QFETCH(double, rate);
        QFETCH(qlonglong, duration);
        QSpeedEditDlg dialog;
        // Starts at 2x and not at 1x, so the dead-zone rows have to see a real change.
        dialog.setDurations(10 * kSec, 5 * kSec);
        QVERIFY(showActive(&dialog));
        QVERIFY(giveFocus(dialog.speedSlider()));
        // sliderValue() takes a fraction of the range, not a position; position 4950 goes in as
        // 0.49505, which rounding cannot turn into 4949.
        dialog.sliderValue(fractionOf(position));
        QCOMPARE(dialog.speedSpinBox()->text(), QString::number(rate, 'f', 2) + "x");
        QCOMPARE(dialog.duration(), duration);
    }

    // A real click in the middle of the groove lands in the dead zone; a signal without the user's drag (no
    // focus on the slider) changes nothing.
    void speedSliderByMouse()
    {
        QSpeedEditDlg dialog;
        dialog.setDurations(10 * kSec, 20 * kSec);
        QVERIFY(showActive(&dialog));
        QGMBaseSlider *slider = dialog.speedSlider();
        // Takes the focus away from the slider, so the call below looks like a change made by the
        // program.
        QVERIFY(giveFocus(dialog.okButton()));
        // Close to the right end, this would give nearly 100x if it were obeyed; 0.5x and 20 s
        // must stay.
        dialog.sliderValue(fractionOf(9999));
        QCOMPARE(dialog.speedSpinBox()->value(), 0.5);
        QCOMPARE(dialog.duration(), 20 * kSec);

        // The groove starts after the margin, so its middle is not the middle of the widget. The
        // dead zone covers only about a hundredth of the length, which leaves little room for an
        // offset.
        const int middle = slider->startMargin() + slider->usableLength() / 2;
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(middle, slider->height() / 2));
        // The click itself brings the focus, and that is what lets this change through.
        QVERIFY(slider->hasFocus());
        QCOMPARE(dialog.speedSpinBox()->value(), 1.0);
        QCOMPARE(dialog.duration(), 10 * kSec);
    }

    // A duration typed into the time editor longer than base x 100 is taken as base x 100 at 0.01x.
    void speedTypedDuration()
    {
        QSpeedEditDlg dialog;
        dialog.setDurations(1 * kSec, 1 * kSec);
        QVERIFY(showActive(&dialog));
        QTLPlaySpinBox *minutes = dialog.timeEdit()->minutesField();
        QVERIFY(giveFocus(minutes));
        minutes->selectAll();
        // The minutes become 5 while the seconds keep their 1, so the editor asks for 301 s
        // against a limit of 1 s x 100.
        QTest::keyClicks(minutes, "5");
        QCOMPARE(dialog.duration(), 100 * kSec);
        // The capped value is written back into the editor in which the user is typing: 100 s is 1
        // min 40 s.
        QCOMPARE(dialog.timeEdit()->text(), QString("00:01:40.000"));
        QCOMPARE(dialog.speedSpinBox()->value(), 0.01);
        QCOMPARE(dialog.speedSlider()->value(), 50.0);
    }

    void speedChangeRate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<qlonglong>("duration");
        // 10 s / 4 = 2.5 s.
        QTest::newRow("4x") << 4.0 << 2500000LL;
        // Without a lower limit this would divide by zero; at 0.01 it gives 10 s / 0.01 = 1000 s.
        QTest::newRow("zero is taken as 0.01") << 0.0 << 1000 * kSec;
        QTest::newRow("negative is taken as 0.01") << -2.0 << 1000 * kSec;
    }

    void speedChangeRate()
    {
        QFETCH(double, rate);
        QFETCH(qlonglong, duration);
        QSpeedEditDlg dialog;
        dialog.setDurations(10 * kSec, 10 * kSec);
        dialog.changeSpeedRate(rate);
        QCOMPARE(dialog.duration(), duration);
        // changeSpeedRate() changes the duration only; the spin box keeps the 1x that
        // setDurations() gave it.
        QCOMPARE(dialog.speedSpinBox()->value(), 1.0);
    }

    // What the edit shows and what time() gives back are separate columns, because beyond 24 h
    // they part.
    void markerTime_data()
    {
        QTest::addColumn<qlonglong>("time");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qlonglong>("back");
        QTest::newRow("sub-millisecond part dropped") << 3723004500LL << "01:02:03.004" << 3723004000LL;
        QTest::newRow("zero") << 0LL << "00:00:00.000" << 0LL;
        // One microsecond short of 24 h. Rounding up would show midnight, so the rest below a
        // millisecond has to be cut off.
        QTest::newRow("last millisecond of the day") << 86399999999LL << "23:59:59.999" << 86399999000LL;
        // The edit's clock ends at 24 h: a later marker keeps its time instead of coming back as midnight.
        QTest::newRow("25 hours") << 90000123456LL << "00:00:00.000" << 90000123000LL;
    }

    void markerTime()
    {
        QFETCH(qlonglong, time);
        QFETCH(QString, shown);
        QFETCH(qlonglong, back);
        QMarkerDlg dialog;
        dialog.setTime(time);
        QCOMPARE(dialog.timeEdit()->text(), shown);
        // Comes back in whole milliseconds, even for a marker that was never edited.
        QCOMPARE(dialog.time(), back);
    }

    // Name and comment come back as typed; the time is shown, not edited; the name field has the focus.
    void markerFields()
    {
        QMarkerDlg dialog;
        dialog.setName("Intro");
        // Taken as plain text: markup-like comments come back unchanged.
        dialog.setComment("a <b>bold</b> note\nsecond");
        QVERIFY(showActive(&dialog));
        // The focus can settle a little after the window becomes active, so it is waited for.
        QTRY_VERIFY(dialog.nameEdit()->hasFocus());
        // Puts the cursor behind the text and drops any selection, so that the typing appends and
        // does not replace the name.
        QTest::keyClick(dialog.nameEdit(), Qt::Key_End);
        QTest::keyClicks(dialog.nameEdit(), " cut");
        QCOMPARE(dialog.name(), QString("Intro cut"));
        QCOMPARE(dialog.comment(), QString("a <b>bold</b> note\nsecond"));
        QVERIFY(!dialog.timeEdit()->isEnabled());
        QCOMPARE(dialog.commentEdit()->textEdit()->placeholder(), QString("Add your comments here"));
    }

    // A long project name keeps its start and its extension within the line; the whole name is the tool tip.
    void waitDialogLongName()
    {
        QWaitProgressDlg dialog;
        // The 200 letters in the middle make the name wider than the line, while its start and end
        // remain recognisable.
        const QString name = "Loading file: Summer " + QString(200, QLatin1Char('x')) + " trip.qvproj";
        dialog.setName(name);
        const QString shown = dialog.nameLabel()->text();
        // U+2026 is the ellipsis that stands for the part left out.
        QVERIFY2(shown.startsWith("Loading file: Summer") && shown.endsWith("trip.qvproj") && shown.contains(QChar(0x2026)),
                 qPrintable(shown));
        QVERIFY(showActive(&dialog));
        // Measured only after the dialog is shown, since the label has its final width only once
        // it has been laid out.
        QVERIFY(dialog.nameLabel()->fontMetrics().horizontalAdvance(shown) <= dialog.nameLabel()->width());
        QCOMPARE(dialog.nameLabel()->toolTip(), name);
        // A short name after a long one: the tool tip of the first must not linger.
        dialog.setName("Intro.qvproj");
        QCOMPARE(dialog.nameLabel()->text(), QString("Intro.qvproj"));
        QVERIFY(dialog.nameLabel()->toolTip().isEmpty());
    }

    // Keys never end the wait; the job's end, signalled from its own thread, does.
    void waitDialogKeys()
    {
        QWaitProgressDlg dialog;
        dialog.setName("Please wait, processing...");
        QThread worker;
        QObject job;
        // An object living in the worker gives invokeMethod() a thread to run in; the lambda below
        // is queued there and does not run in the dialog's thread.
        job.moveToThread(&worker);
        worker.start();
        // The dialog belongs to the main thread, so the end of the worker reaches finishClose() as
        // a queued call.
        QObject::connect(&worker, &QThread::finished, &dialog, &QWaitProgressDlg::finishClose);
        // Noted here and verified after the run. A failing QVERIFY inside the action would return
        // before the job is queued, and worker.wait() would then never come back.
        bool openAfterKeys = false;
        const int code = runModal(dialog, [&] {
            for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
                press(key);
            QCoreApplication::processEvents();
            openAfterKeys = dialog.isVisible();
            QMetaObject::invokeMethod(&job, [&dialog] {
                // Queued to the dialog before the thread quits, so all three values are handled
                // ahead of the close and the bar ends at 100.
                for (int p : {10, 60, 100})
                    QMetaObject::invokeMethod(&dialog, "setProgress", Qt::QueuedConnection, Q_ARG(int, p));
                // Ends the worker's event loop from inside; the finished signal that follows
                // closes the dialog.
                QThread::currentThread()->quit();
            });
        });
        // A QThread must not be destroyed while it still runs, and job may be destroyed from here
        // only once its thread has stopped.
        worker.wait();
        QVERIFY(openAfterKeys);
        // 0 comes from finishClose(); a wait that went on would give the guard's 42.
        QCOMPARE(code, 0);
        QCOMPARE(dialog.progressBar()->value(), 100.0);
    }

    void waitDialogButtons()
    {
        QWaitProgressDlg dialog;
        QVERIFY(!dialog.cancelButton());
        dialog.addCancelButton();
        QGMBaseButton *cancel = dialog.cancelButton();
        // Adding the button again must neither replace the first nor leave a second one, so both
        // the pointer and the number of buttons reading Cancel are checked.
        dialog.addCancelButton();
        QCOMPARE(dialog.cancelButton(), cancel);
        int cancels = 0;
        for (QGMBaseButton *button : dialog.findChildren<QGMBaseButton *>())
            cancels += button->text() == "Cancel";
        QCOMPARE(cancels, 1);
        dialog.addCloseButton();
        dialog.setRange(0, 100000);
        dialog.setProgress(50000);
        // 50000 of 100000 is one half, which shows that the new range is used for the drawn part.
        QCOMPARE(dialog.progressBar()->fraction(dialog.progressBar()->value()), 0.5);
        QCOMPARE(runModal(dialog, [&] { QTest::mouseClick(cancel, Qt::LeftButton); }), 0);
        // A second dialog with only the close button, so each button has to end a run by itself.
        QWaitProgressDlg second;
        second.addCloseButton();
        QCOMPARE(runModal(second, [&] { QTest::mouseClick(second.closeButton(), Qt::LeftButton); }), 0);
    }

    // A file chosen in another folder becomes the path (native separators) and its folder the remembered open
    // folder; a cancelled chooser changes nothing.
    void pathChooser()
    {
        QTemporaryDir dir;
        // The chooser accepts a file only in a folder that exists. The start path's own folder is
        // never created, and setPath() takes it all the same.
        QVERIFY(QDir().mkpath(dir.filePath("elsewhere")));
        QOutPathSelectDlg dialog;
        dialog.resize(450, 220);
        dialog.setFilter("Project Files (*.qvproj)");
        // The doubled slash and the backslash must both come back as single forward slashes.
        dialog.setPath(dir.path() + "//start\\Project.qvproj");
        const QString start = dir.path() + "/start/Project.qvproj";
        QCOMPARE(dialog.path(), start);
        // The path can be changed only through the chooser, never by typing.
        QVERIFY(dialog.pathEdit()->textEdit()->isReadOnly());
        QVERIFY(showActive(&dialog));

        // Has to be called before the click, because the click does not return until the chooser
        // is closed. The zero timer then fires inside the chooser's event loop, where it either
        // rejects the chooser or types the name and accepts.
        auto answer = [](const QString &file) {
            QTimer::singleShot(0, [file] {
                QFileDialog *chooser = nullptr;
                // The chooser may not be up yet when the timer fires; it is recognised as the
                // active modal widget.
                QTest::qWaitFor([&chooser] {
                    chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                    return chooser != nullptr;
                }, 10000);
                if (!chooser)
                    return;
                if (file.isEmpty()) {
                    chooser->reject();
                    return;
                }
                typeFileName(chooser, file);
                // accept() is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(chooser, "accept");
            });
        };
        // Taken before the cancelled run, to show that cancelling leaves the remembered folder
        // alone too.
        const QString before = openPath();
        answer(QString());
        QTest::mouseClick(dialog.changeButton(), Qt::LeftButton);
        QCOMPARE(dialog.path(), start);
        QCOMPARE(openPath(), before);

        const QString chosen = dir.filePath("elsewhere/Unpacked.qvproj");
        answer(chosen);
        QTest::mouseClick(dialog.changeButton(), Qt::LeftButton);
        QCOMPARE(dialog.path(), chosen);
        QCOMPARE(openPath(), dir.filePath("elsewhere"));
        // The folder also has to be in the settings store, not only in what openPath() answers.
        QCOMPARE(readSetting("Open_path", "Open_path_value", QString()), dir.filePath("elsewhere"));
    }

    // The six faces, for a look: each grab is saved to the temporary folder.
    void faces()
    {
        QDurationEditDlg duration;
        duration.setDuration(5 * kSec);
        QSpeedEditDlg speed;
        speed.setDurations(10 * kSec, 5 * kSec);
        QMarkerDlg marker;
        marker.setName("Intro");
        marker.setTime(3723004500LL);
        QOutPathSelectDlg path;
        path.resize(450, 220);
        path.setPath("/home/user/Projects/Holiday.qvproj");
        QWaitProgressDlg wait;
        wait.setName("Please wait, processing...");
        wait.addCancelButton();
        wait.setProgress(40);
        const QList<QPair<QWidget *, QString>> faces = {
            {&duration, "duration"}, {&speed, "speed"}, {&marker, "marker"}, {&path, "path"}, {&wait, "wait"}};
        for (const auto &face : faces) {
            face.first->show();
            // Layout is settled once the window is exposed; sizes taken earlier would not be the
            // final ones.
            QVERIFY(QTest::qWaitForWindowExposed(face.first));
            const QImage grab = face.first->grab().toImage();
            QVERIFY(grab.save(QDir::temp().filePath("dlg50_" + face.second + ".png")));
            // Every control lies inside its dialog.
            for (QWidget *child : face.first->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (child->isVisible())
                    QVERIFY2(face.first->rect().contains(child->geometry()),
                             qPrintable(face.second + ": " + child->metaObject()->className()));
        }
    }
};

WORKAREA_DISPLAY_TEST_MAIN(tst_SmallDialogs)

#include "tst_small_dialogs.moc"
