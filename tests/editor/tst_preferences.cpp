// The Preferences dialog as the main window opens it, on a real desktop (Xvfb, openbox, trayer): what OK stores
// (only what changed) and re-applies, Reset All, the language preview, the warnings reset, the split option's usage
// events, refused folders and durations; and a grab of each page.

#include "editor/common/EditorSettings.h"
#include "editor/GeneralWidget.h"
#include "editor/common/LanguageTables.h"
#include "editor/QFolderPreferWgt.h"
#include "editor/QPreferencesDlg.h"
#include "editor/QTimePreferWgt.h"
#include "editor/common/SettingsStore.h"
#include "editor/app/MainWindow.h"
#include "online/OnlineSettings.h"
#include "online/QGMGAManager.h"
#include "project/QAutoSaveFileMgr.h"
#include "tests/editor/InstalledFiles.h"
#include "tests/editor/PrivateInstallFolder.h"
#include "tests/editor/XSession.h"
#include "tests/online/OnlineTestServer.h"
#include "timeline/edit/QTLCutEventFilter.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBtnScrollTabFrame.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMTabScrollView.h"
#include "workarea/QMainWorkWgt.h"

#include <QDomDocument>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <functional>
#include <memory>

using DialogAction = std::function<void(QPreferencesDlg *)>;
using Values = QMap<QString, QString>;
// Test columns travel through QVariant, so QTest::addColumn and QFETCH need the std::function type
// declared to the meta-type system. Values needs no such line, because Qt declares a QMap of known
// types by itself.
Q_DECLARE_METATYPE(DialogAction)

namespace {

// Every value of the settings file as "group/attribute".
Values settingsValues()
{
    Values values;
    QDomDocument document;
    // A file that is missing or does not parse leaves the document without a root element. The
    // loop below then runs zero times and the result is an empty map, which the comparisons treat
    // as "nothing stored".
    document.setContent(readAll(settingsFilePath()));
    for (QDomElement group = document.documentElement().firstChildElement(); !group.isNull();
         group = group.nextSiblingElement()) {
        const QDomNamedNodeMap attributes = group.attributes();
        // The element name becomes the part before the slash: a Temp_Path_Key element with the
        // attribute Temp_Path_Value="/x" gives the entry "Temp_Path_Key/Temp_Path_Value" with the
        // value "/x". Elements nested deeper than one level are not visited.
        for (int i = 0; i < attributes.count(); ++i)
            values.insert(group.tagName() + "/" + attributes.item(i).nodeName(), attributes.item(i).nodeValue());
    }
    return values;
}

// The values that are new or different in after.
Values changedValues(const Values &before, const Values &after)
{
    Values changed;
    // The fallback is a character that XML 1.0 cannot hold, so a key absent from before differs
    // from whatever after holds, even from an empty string. Keys that were dropped from after are
    // not reported, since the loop walks after alone.
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key(), QStringLiteral("\x01")) != it.value())
            changed.insert(it.key(), it.value());
    return changed;
}

void writeValues(const Values &values)
{
    // The key is cut at its first slash: section 0 names the group and the rest names the
    // attribute. A failing QVERIFY marks the test as failed but returns from this helper only, so
    // the calling test goes on.
    for (auto it = values.begin(); it != values.end(); ++it)
        QVERIFY(writeSetting(it.key().section('/', 0, 0), it.key().section('/', 1), it.value()));
}

// What the editor keeps in memory is taken from the file again, as at a new start.
void reloadStore()
{
    // The braced list compiles only as long as the six setters share one signature. An empty
    // folder clears the remembered one, so that the next question for it goes back to the settings
    // file.
    for (auto set : {&setTempFolder, &setRecordFolder, &setSnapshotFolder, &setAutoSaveFolder, &setProjectSaveFolder,
                     &setArchiveFolder})
        set(QString());
    // The kinds are walked as consecutive numbers and 0 stands for "not cached". A kind numbered
    // outside PhotoDuration to TextDuration would carry its value over from the test before.
    for (int kind = PhotoDuration; kind <= TextDuration; ++kind)
        setCachedDefaultDuration(kind, 0);
    loadEditingSettings();
}

// Runs act on the modal T once it is up (polled, so that it also works from inside another modal loop).
template <class T>
void whenModal(std::function<void(T *)> act)
{
    // The timer lives on the heap because this function returns before the modal exists. Call it
    // before the code that blocks in the modal's event loop, and open one T for each call: a timer
    // that has found no T stays armed and acts on the next one.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // The cast picks the modal by type, so a timer waiting for a QFileDialog passes over the
        // Preferences dialog that is already open and fires once the folder dialog lies on top of
        // it.
        auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!widget || !widget->isVisible())
            return;
        // Stopped before act runs: act may itself enter a nested event loop, such as a folder
        // dialog opened from Preferences, and a timer still running there could call act a second
        // time.
        timer->stop();
        timer->deleteLater();
        act(widget);
    });
    timer->start();
}

// Answers the next folder dialog with folder; an empty folder cancels it.
void answerFolderDialog(const QString &folder, QString *caption = nullptr)
{
    // The answer comes later, from inside the dialog's own event loop, so folder is captured by
    // value. The string behind caption must stay alive until the dialog has closed.
    whenModal<QFileDialog>([folder, caption](QFileDialog *dialog) {
        if (caption)
            *caption = dialog->windowTitle();
        if (folder.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        // With no entry selected the dialog then answers with the directory set just before.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// The page getters rely on the order General, Folders, Editing, Save, which pagesGrabbed checks by
// title. An index past the end or a page of another class yields a null pointer rather than a
// wrong page.
GeneralWidget *generalPage(QPreferencesDlg *d) { return qobject_cast<GeneralWidget *>(d->pages().value(0)); }
QFolderPreferWgt *folderPage(QPreferencesDlg *d) { return qobject_cast<QFolderPreferWgt *>(d->pages().value(1)); }
QTimePreferWgt *editingPage(QPreferencesDlg *d) { return qobject_cast<QTimePreferWgt *>(d->pages().value(2)); }
QSavePreferWgt *savePage(QPreferencesDlg *d) { return qobject_cast<QSavePreferWgt *>(d->pages().value(3)); }

// The mouse events are delivered synchronously, so whatever the button triggers, including a modal
// dialog, has ended by the time this returns.
void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

// The folder a "Change" button's dialog picks.
void changeFolder(QGMBaseButton *button, const QString &folder)
{
    // Armed first, because the click does not return until the folder dialog has been answered.
    answerFolderDialog(folder);
    click(button);
}

void chooseLanguage(QPreferencesDlg *d, const QString &name)
{
    QGMComboBox *list = generalPage(d)->m_cmbLan;
    list->setCurrentIndex(list->findText(name));
    // setCurrentIndex does not emit activated, which QComboBox keeps for choices made by the user.
    // It is emitted by hand here, so that the page reacts as it would to a click in the list.
    emit list->activated(list->currentIndex());
}

void setDuration(QPreferencesDlg *d, int kind, const QTime &time)
{
    // The field works in milliseconds while the settings file holds microseconds: QTime(0, 0, 1,
    // 500) ends up stored as 1500000.
    editingPage(d)->durationEditor(kind)->timeEdit()->setTime(time);
}

// 90000000000 microseconds, a length that a QTime cannot express because it ends at 23:59:59.999.
// The LL suffix keeps the product out of 32-bit arithmetic, where it would overflow.
const qint64 dayAndAnHour = 25LL * 3600 * 1000000;

} // namespace

// The tests drive a real MainWindow through runPreferences and judge the result by comparing the
// settings file before and after. init() resets the file and the values in memory, but the shared
// window lives through the whole run and keeps what an earlier OK applied to it. A test that
// depends on the window's state has to set that state itself, or build a window of its own as the
// language tests do.
class tst_Preferences : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folders;
    // Built in initTestCase rather than with the test object, since the language list and the
    // online settings have to be in place before a window is constructed.
    std::unique_ptr<MainWindow> m_window;
    // The usage-statistics collector.
    OnlineTestServer m_collector;

    // Creates the folder if needed and returns its path in the form the product stores, so the
    // result can be compared as plain text with a settings value. The same name gives the same
    // path throughout the run.
    QString folder(const QString &name)
    {
        QString path = m_folders.path() + "/" + name;
        QDir().mkpath(path);
        normalizeNativePath(path);
        return path;
    }

    // Opens Preferences from the main window, lets act work on the open dialog (it ends with OK or Cancel) and
    // returns what exec answered through the window's state; the dialog is rejected if act left it open.
    void runPreferences(MainWindow &window, const DialogAction &act)
    {
        // Without this flag a dialog that did not open would skip the checks inside act, and the
        // test would pass without having tested anything.
        bool acted = false;
        // Capturing acted by reference works because ActOnPreferDlg blocks until the dialog is
        // closed. The check of isVisible matters when a QVERIFY inside act fails: that returns
        // from act early with the dialog still open, and without the reject the run would hang in
        // its event loop.
        whenModal<QPreferencesDlg>([&acted, act](QPreferencesDlg *dialog) {
            acted = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        window.ActOnPreferDlg();
        QVERIFY(acted);
    }

private slots:
    // The order matters: translations are compiled and the collector is started first, online.ini
    // is written with the collector's address, the online settings are reloaded, and then the
    // window is built on top of them.
    void initTestCase()
    {
        QVERIFY(m_folders.isValid());
        // The position in the list counts, because Reset All goes to the first entry, English.
        // French names a file that is not created here, which gives languagePreview its case of a
        // missing translation.
        writeInstalled("/Language/Language.xml",
                       "<ROOTITEM>"
                       "<Language Language_Name=\"English\" Language_File=\"\" Language_Type=\"English\"/>"
                       "<Language Language_Name=\"German\" Language_File=\"de.qm\" Language_Type=\"German\"/>"
                       "<Language Language_Name=\"French\" Language_File=\"fr.qm\" Language_Type=\"French\"/>"
                       "</ROOTITEM>");
        // The context names and source texts must match those in the program letter for letter, or
        // the lookup falls back to English. The German text for Reset All is much longer than the
        // English one, which languagePreview uses to check that the button grows.
        writeInstalled("/Language/de.ts",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE TS><TS version=\"2.1\" language=\"de\">"
                       "<context><name>QObject</name>"
                       "<message><source>Close</source><translation>Schließen</translation></message>"
                       "</context><context><name>QPreferencesDlg</name>"
                       "<message><source>Cancel</source><translation>Abbrechen</translation></message>"
                       "<message><source>Reset All to Default</source>"
                       "<translation>Alle Einstellungen auf Standard zurücksetzen</translation></message>"
                       "</context><context><name>GeneralWidget</name>"
                       "<message><source>General</source><translation>Allgemein</translation></message>"
                       "<message><source>Exit</source><translation>Beenden</translation></message>"
                       "</context><context><name>QFolderPreferWgt</name>"
                       "<message><source>Change</source><translation>Ändern</translation></message>"
                       "</context></TS>");
        const QString languages = appFilePath("/Language");
        // lrelease has to be on the PATH. If it cannot be started, execute answers with a negative
        // number instead of 0 and the run stops here.
        QCOMPARE(QProcess::execute("lrelease", {"-silent", languages + "/de.ts", "-qm", languages + "/de.qm"}), 0);
        QVERIFY2(m_collector.start(), qPrintable(m_collector.errorText()));
        // The collector must be listening already, because its base address and its certificate
        // file go into this configuration.
        writeInstalled("/online/online.ini",
                       QStringLiteral("[product]\nbrand=Quorvel\nid=97000\neditorName=Quorvel Cutbench\n"
                                      "[endpoints]\ncollector=%1\n[analytics]\nusage=true\n[network]\ncaFile=%2\n")
                           .arg(m_collector.baseUrl(), m_collector.caFile())
                           .toUtf8());
        writeInstalled("/GAConfigure.dat", readAll(CB_SOURCE_DIR "/resources/GAConfigure.dat"));
        OnlineSettings::reload();
        // The window starts from defaults, not from values that building the environment may have
        // left in the file.
        QFile::remove(settingsFilePath());
        m_window = std::make_unique<MainWindow>();
        // The parts of the editing screen that OK re-applies to: timeline and auto-save object.
        m_window->workArea()->buildTimeline();
        // Without this call there would be no auto-save object for OK to re-apply to, and
        // okReappliesToTheEditor would have nothing to look at.
        m_window->workArea()->initProjectFiles();
        QVERIFY(m_window->workArea()->projectAutoSave());
    }

    // The window is destroyed here, while the collector, the temporary folders and the application
    // it works with still exist.
    void cleanupTestCase() { m_window.reset(); }

    void init()
    {
        // The file goes first. In the other order reloadStore would take the previous test's
        // values back into memory. A test that writes settings itself has to call reloadStore
        // again afterwards.
        QFile::remove(settingsFilePath());
        reloadStore();
    }

    // Opening and OK with nothing touched writes nothing; only the Save page's "Never" stores its interval as 1.
    void okWithoutChangesWritesNothing_data()
    {
        QTest::addColumn<Values>("stored");
        QTest::addColumn<Values>("written");
        QTest::newRow("defaults") << Values() << Values();
        // Several of these values cannot be shown exactly by their control: 1500400 microseconds
        // appears as 1.500 s, 25 hours exceed the time field, 7 minutes is not in the list and one
        // folder ends with a slash. An OK that simply stored what the controls show would write
        // 1500000 for the first one and fail the row.
        QTest::newRow("all changed before")
            << Values{{"Language_item/Language_Name", "German"},
                      {"UPDATES_ITEM/bIsAutoUpdate", "Y"},
                      {"CLOSE_ITEM/bIsCloseDlg", "N"},
                      {"Temp_Path_Key/Temp_Path_Value", folder("temp")},
                      {"Record_Path_Key/Record_Path_Value", folder("record") + "/"},
                      {"AutoSave_Path_Key/AutoSave_Path_Value", folder("backup")},
                      {"Def_Time_Key/Def_Time_Photo_Value", "1500400"},
                      {"Def_Time_Key/Def_Time_Text_Value", QString::number(dayAndAnHour)},
                      {"Show_TL_SPLIT_BTN_Key/Show_TL_SPLIT_BTN_Value", "N"},
                      {"Show_Cursor_Jump_Key/Show_Cursor_Jump_Value", "Y"},
                      {"AutoSave_Time_Key/AutoSave_Time_Value", "7"}}
            << Values();
        QTest::newRow("backups off") << Values{{"AutoSave_Enable_Key/AutoSave_Enable_Value", "N"}}
                                     << Values{{"AutoSave_Time_Key/AutoSave_Time_Value", "1"}};
    }

    void okWithoutChangesWritesNothing()
    {
        QFETCH(Values, stored);
        QFETCH(Values, written);
        // Written before reloadStore, so that the values in memory come from these rows and not
        // from the empty file that init left.
        writeValues(stored);
        reloadStore();
        // A first opening lets the reads add the groups they miss; from then on the file is what OK must keep.
        runPreferences(*m_window, [](QPreferencesDlg *d) { click(d->m_btnCancel); });
        const QByteArray before = readAll(settingsFilePath());
        const Values valuesBefore = settingsValues();
        runPreferences(*m_window, [](QPreferencesDlg *d) { click(d->m_btnOk); });
        // When nothing may be written the bytes are compared, which also catches a rewrite with
        // the same values in another layout. When a change is expected the bytes differ anyway, so
        // the values are compared instead.
        if (written.isEmpty())
            QCOMPARE(readAll(settingsFilePath()), before);
        else
            QCOMPARE(changedValues(valuesBefore, settingsValues()), written);
    }

    // Each page writes what the user changed, and nothing else.
    void pagesApply_data()
    {
        QTest::addColumn<Values>("stored");
        QTest::addColumn<DialogAction>("edit");
        QTest::addColumn<Values>("written");
        // The rows' lambdas run long after this function has returned, so they capture these paths
        // by value.
        const QString a = folder("a"), b = folder("b"), c = folder("c");

        QTest::newRow("updates on") << Values()
                                    << DialogAction([](QPreferencesDlg *d) { click(generalPage(d)->m_chkUpdates); })
                                    << Values{{"UPDATES_ITEM/bIsAutoUpdate", "Y"}};
        // A page that remembered "was clicked" instead of comparing with the starting state would
        // write a value here.
        QTest::newRow("updates on and off again") << Values() << DialogAction([](QPreferencesDlg *d) {
            click(generalPage(d)->m_chkUpdates);
            click(generalPage(d)->m_chkUpdates);
        }) << Values();
        // Entry 0 of the close list hides the window and is stored as "N". Entry 1 exits and is
        // stored as "Y", as the next row shows.
        QTest::newRow("close hides to the tray")
            << Values() << DialogAction([](QPreferencesDlg *d) { generalPage(d)->m_cmbClose->setCurrentIndex(0); })
            << Values{{"CLOSE_ITEM/bIsCloseDlg", "N"}};
        QTest::newRow("close exits") << Values{{"CLOSE_ITEM/bIsCloseDlg", "N"}}
                                     << DialogAction([](QPreferencesDlg *d) { generalPage(d)->m_cmbClose->setCurrentIndex(1); })
                                     << Values{{"CLOSE_ITEM/bIsCloseDlg", "Y"}};
        // Klingon is not in the installed language list. Choosing the list's first entry counts as
        // no change, so the unknown name stays in the file.
        QTest::newRow("unlisted language, first chosen")
            << Values{{"Language_item/Language_Name", "Klingon"}}
            << DialogAction([](QPreferencesDlg *d) { chooseLanguage(d, "English"); }) << Values();
        QTest::newRow("folders") << Values() << DialogAction([a, b, c](QPreferencesDlg *d) {
            changeFolder(folderPage(d)->m_btnChange, a);
            changeFolder(folderPage(d)->m_btnChangeRecord, b);
            changeFolder(folderPage(d)->m_btnChangeSnapshot, c);
        }) << Values{{"Temp_Path_Key/Temp_Path_Value", a},
                     {"Record_Path_Key/Record_Path_Value", b},
                     {"Snapshot_Path_Key/Snapshot_Path_Value", c}};
        // The stored text has a doubled separator and a trailing slash but names the folder that
        // is picked. The comparison is by folder, so the old spelling is kept.
        QTest::newRow("same folder, other separators")
            << Values{{"Record_Path_Key/Record_Path_Value", m_folders.path() + "//b/"}}
            << DialogAction([b](QPreferencesDlg *d) { changeFolder(folderPage(d)->m_btnChangeRecord, b); }) << Values();
        QTest::newRow("folder dialog cancelled")
            << Values() << DialogAction([](QPreferencesDlg *d) { changeFolder(savePage(d)->m_btnChangeAuto, QString()); })
            << Values();
        // The text row uses each unit of the field: 1 h 2 min 3.004 s is 3723.004 s, stored as
        // 3723004000 microseconds.
        QTest::newRow("durations") << Values() << DialogAction([](QPreferencesDlg *d) {
            setDuration(d, PhotoDuration, QTime(0, 0, 1, 500));
            setDuration(d, TransitionDuration, QTime(0, 0, 3));
            setDuration(d, TextDuration, QTime(1, 2, 3, 4));
        }) << Values{{"Def_Time_Key/Def_Time_Photo_Value", "1500000"},
                     {"Def_Time_Key/Def_Time_Transition_Value", "3000000"},
                     {"Def_Time_Key/Def_Time_Text_Value", "3723004000"}};
        // Once the field is edited, its content replaces the long value entirely: one hour gives
        // 3600000000, and nothing of the former day is added to it.
        QTest::newRow("a 25 h duration edited")
            << Values{{"Def_Time_Key/Def_Time_Photo_Value", QString::number(dayAndAnHour)}}
            << DialogAction([](QPreferencesDlg *d) { setDuration(d, PhotoDuration, QTime(1, 0)); })
            << Values{{"Def_Time_Key/Def_Time_Photo_Value", "3600000000"}};
        // Two rules in one row: the zero typed for photos is not stored, and the untouched text
        // duration of 25 hours survives the OK although its field cannot show it.
        QTest::newRow("a 0 duration is refused, a 25 h one kept")
            << Values{{"Def_Time_Key/Def_Time_Text_Value", QString::number(dayAndAnHour)}}
            << DialogAction([](QPreferencesDlg *d) { setDuration(d, PhotoDuration, QTime(0, 0)); }) << Values();
        // By default the split button is shown and the cursor jump is off, so one click on each
        // box stores "N" for the first and "Y" for the second.
        QTest::newRow("timeline options") << Values() << DialogAction([](QPreferencesDlg *d) {
            click(editingPage(d)->splitCheckBox());
            click(editingPage(d)->cursorJumpCheckBox());
        }) << Values{{"Show_TL_SPLIT_BTN_Key/Show_TL_SPLIT_BTN_Value", "N"},
                     {"Show_Cursor_Jump_Key/Show_Cursor_Jump_Value", "Y"}};
        // Entry 5 is "Never". It switches the backups off and also stores an interval of 1, so two
        // values change.
        QTest::newRow("backups never")
            << Values() << DialogAction([](QPreferencesDlg *d) { savePage(d)->m_cmbMin->setCurrentIndex(5); })
            << Values{{"AutoSave_Enable_Key/AutoSave_Enable_Value", "N"}, {"AutoSave_Time_Key/AutoSave_Time_Value", "1"}};
        // Choosing an interval is what turns the backups on again: entry 3 stores both "Y" and 20.
        QTest::newRow("backups back on, 20 min")
            << Values{{"AutoSave_Enable_Key/AutoSave_Enable_Value", "N"}}
            << DialogAction([](QPreferencesDlg *d) { savePage(d)->m_cmbMin->setCurrentIndex(3); })
            << Values{{"AutoSave_Enable_Key/AutoSave_Enable_Value", "Y"}, {"AutoSave_Time_Key/AutoSave_Time_Value", "20"}};
        QTest::newRow("unoffered interval replaced")
            << Values{{"AutoSave_Time_Key/AutoSave_Time_Value", "7"}}
            << DialogAction([](QPreferencesDlg *d) { savePage(d)->m_cmbMin->setCurrentIndex(2); })
            << Values{{"AutoSave_Time_Key/AutoSave_Time_Value", "10"}};
        QTest::newRow("save folders") << Values() << DialogAction([a, b, c](QPreferencesDlg *d) {
            changeFolder(savePage(d)->m_btnChangeAuto, a);
            changeFolder(savePage(d)->m_btnChangeDefault, b);
            changeFolder(savePage(d)->m_btnChangeArchive, c);
        }) << Values{{"AutoSave_Path_Key/AutoSave_Path_Value", a},
                     {"DefualtSave_Path_Key/DefualtSave_Path_Value", b},
                     {"ArchiveSave_Path_Key/ArchiveSave_Path_Value", c}};
    }

    void pagesApply()
    {
        QFETCH(Values, stored);
        QFETCH(DialogAction, edit);
        QFETCH(Values, written);
        writeValues(stored);
        reloadStore();
        // Opening and cancelling once gets the groups that reading adds into the file before the
        // snapshot is taken. Otherwise they would be counted as written by OK.
        runPreferences(*m_window, [](QPreferencesDlg *d) { click(d->m_btnCancel); });
        const Values before = settingsValues();
        runPreferences(*m_window, [edit](QPreferencesDlg *d) {
            edit(d);
            click(d->m_btnOk);
        });
        QCOMPARE(changedValues(before, settingsValues()), written);
        // What was written is also what is in force now.
        const Values after = settingsValues();
        // When a row stored no folder, the default is the expected value. Comparing as QDir
        // ignores a trailing slash or a doubled separator, which the "same folder" row leaves in
        // the file.
        QCOMPARE(QDir(tempFolder()), QDir(after.value("Temp_Path_Key/Temp_Path_Value", tempPath(true))));
        QCOMPARE(QDir(autoSaveFolder()), QDir(after.value("AutoSave_Path_Key/AutoSave_Path_Value", autoSavePath(true))));
        // With nothing stored, a photo lasts 5 seconds, which is 5000000 microseconds.
        QCOMPARE(QString::number(defaultDuration(PhotoDuration)),
                 after.value("Def_Time_Key/Def_Time_Photo_Value", "5000000"));
        QCOMPARE(showSplitButton(false), after.value("Show_TL_SPLIT_BTN_Key/Show_TL_SPLIT_BTN_Value", "Y") == "Y");
    }

    // After OK the running editor follows: the auto-save object, the timeline's split button and cursor jump, the
    // update check.
    void okReappliesToTheEditor()
    {
        QMainWorkWgt *work = m_window->workArea();
        // The pointer is fetched once and used after each of the three dialogs, so OK has to
        // change this very object and may not replace it.
        QAutoSaveFileMgr *autoSave = work->projectAutoSave();
        const QString backups = folder("backups");
        runPreferences(*m_window, [backups](QPreferencesDlg *d) {
            // Entry 4 is 30 minutes, the interval expected from the auto-save object below.
            savePage(d)->m_cmbMin->setCurrentIndex(4);
            changeFolder(savePage(d)->m_btnChangeAuto, backups);
            click(editingPage(d)->splitCheckBox());
            click(editingPage(d)->cursorJumpCheckBox());
            click(generalPage(d)->m_chkUpdates);
            click(d->m_btnOk);
        });
        QVERIFY(autoSave->isEnabled());
        QCOMPARE(autoSave->interval(), 30);
        QCOMPARE(QDir(autoSave->folder()), QDir(backups));
        QVERIFY(!work->timeline()->trackView()->cutEventFilter()->isCutButtonVisible());
        QVERIFY(work->timeline()->trackView()->cursorJumpPreference());
        QVERIFY(m_window->updateChecker()->automaticCheck());

        // The same controls are changed again but the dialog is cancelled. The editor has to keep
        // the state from the first OK: backups on, split button hidden, update check on.
        runPreferences(*m_window, [](QPreferencesDlg *d) {
            savePage(d)->m_cmbMin->setCurrentIndex(5);
            click(editingPage(d)->splitCheckBox());
            click(generalPage(d)->m_chkUpdates);
            click(d->m_btnCancel);
        });
        QVERIFY(autoSave->isEnabled());
        QVERIFY(!work->timeline()->trackView()->cutEventFilter()->isCutButtonVisible());
        QVERIFY(m_window->updateChecker()->automaticCheck());

        runPreferences(*m_window, [](QPreferencesDlg *d) {
            savePage(d)->m_cmbMin->setCurrentIndex(5);
            click(d->m_btnOk);
        });
        QVERIFY(!autoSave->isEnabled());
        // Besides the option, a timer that was already started must have stopped too.
        QVERIFY(!autoSave->isRunning());
    }

    // Reset All fills every page with its defaults (the two timeline options aside); Cancel then stores nothing,
    // OK stores the defaults.
    void resetAll_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }

    void resetAll()
    {
        QFETCH(bool, ok);
        // These values differ from the defaults, so each default that OK restores shows up as a
        // change. The split option is set to "N" to prove that Reset All leaves it alone.
        writeValues({{"UPDATES_ITEM/bIsAutoUpdate", "Y"},
                     {"CLOSE_ITEM/bIsCloseDlg", "N"},
                     {"Snapshot_Path_Key/Snapshot_Path_Value", folder("snap")},
                     {"ArchiveSave_Path_Key/ArchiveSave_Path_Value", folder("arch")},
                     {"Def_Time_Key/Def_Time_Transition_Value", "7000000"},
                     {"AutoSave_Enable_Key/AutoSave_Enable_Value", "N"},
                     {"Show_TL_SPLIT_BTN_Key/Show_TL_SPLIT_BTN_Value", "N"}});
        reloadStore();
        runPreferences(*m_window, [](QPreferencesDlg *d) { click(d->m_btnCancel); });
        const QByteArray before = readAll(settingsFilePath());
        const Values valuesBefore = settingsValues();
        runPreferences(*m_window, [ok](QPreferencesDlg *d) {
            click(d->resetAllButton());
            // These checks look at the controls before the dialog is closed, so they hold for both
            // rows: Reset All only fills the pages, and storing is left to OK.
            QVERIFY(!generalPage(d)->m_chkUpdates->isChecked());
            QCOMPARE(generalPage(d)->m_cmbClose->currentIndex(), 1);
            QCOMPARE(QDir(folderPage(d)->m_lineEditSnapshot->text()), QDir(snapshotPath(true)));
            QCOMPARE(QDir(savePage(d)->m_lineEditArchive->text()), QDir(archivePath(true)));
            QCOMPARE(savePage(d)->m_cmbMin->currentText(), QString("5 min"));
            QCOMPARE(editingPage(d)->durationEditor(TransitionDuration)->timeEdit()->time(), QTime(0, 0, 2));
            QVERIFY(!editingPage(d)->splitCheckBox()->isChecked());
            click(ok ? d->m_btnOk : d->m_btnCancel);
        });
        if (!ok) {
            // Reset All followed by Cancel must leave the file identical byte for byte.
            QCOMPARE(readAll(settingsFilePath()), before);
            return;
        }
        const Values written = changedValues(valuesBefore, settingsValues());
        QCOMPARE(written.value("UPDATES_ITEM/bIsAutoUpdate"), QString("N"));
        QCOMPARE(written.value("CLOSE_ITEM/bIsCloseDlg"), QString("Y"));
        QCOMPARE(QDir(written.value("Snapshot_Path_Key/Snapshot_Path_Value")), QDir(snapshotPath(true)));
        QCOMPARE(QDir(written.value("ArchiveSave_Path_Key/ArchiveSave_Path_Value")), QDir(archivePath(true)));
        QCOMPARE(written.value("Def_Time_Key/Def_Time_Transition_Value"), QString("2000000"));
        QCOMPARE(written.value("AutoSave_Enable_Key/AutoSave_Enable_Value"), QString("Y"));
        // Seven values were stored and six come back as changes: the split option keeps its "N".
        // An extra entry would mean that OK had written something that was at its default already.
        QCOMPARE(written.size(), 6);
    }

    // The language chosen shows in the open dialog at once; a language without its file keeps the texts and the
    // preview answers false; Cancel leaves the stored language and the window as they were, OK re-translates the
    // window once the dialog is gone.
    void languagePreview_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }

    void languagePreview()
    {
        QFETCH(bool, ok);
        // A window of its own, so that changing the language does not re-translate the window
        // shared by the other tests.
        MainWindow window;
        QCOMPARE(window.closeButton()->toolTip(), QString("Close"));
        runPreferences(window, [ok](QPreferencesDlg *d) {
            // Measured while the texts are still English, to be compared with the width under the
            // longer German text.
            const int englishWidth = d->resetAllButton()->width();
            // fr.qm does not exist, so the call answers false and the next line shows that the
            // English text has stayed.
            QVERIFY(!d->setLanguge(appFilePath("/Language/fr.qm")));
            QCOMPARE(d->m_btnCancel->text(), QString("Cancel"));
            chooseLanguage(d, "German");
            QCOMPARE(d->m_btnCancel->text(), QString("Abbrechen"));
            QCOMPARE(generalPage(d)->headingLabel()->text(), QString("Allgemein"));
            QCOMPARE(generalPage(d)->m_cmbClose->itemText(1), QString("Beenden"));
            QCOMPARE(folderPage(d)->m_btnChangeRecord->text(), QString::fromUtf8("Ändern"));
            // The tab carries its own copy of the page title, so it has to be translated along
            // with the heading on the page.
            QCOMPARE(d->pageView()->tabFrame()->buttonAt(0)->text(), QString("Allgemein"));
            QVERIFY(d->resetAllButton()->width() > englishWidth);
            // The preview is not kept in the application.
            QCOMPARE(QCoreApplication::translate("QPreferencesDlg", "Cancel"), QString("Cancel"));
            // A missing translation file keeps the texts the dialog shows.
            chooseLanguage(d, "French");
            QCOMPARE(d->m_btnCancel->text(), QString("Abbrechen"));
            chooseLanguage(d, "English");
            QCOMPARE(d->m_btnCancel->text(), QString("Cancel"));
            // Reset All previews the first language of the list.
            chooseLanguage(d, "German");
            click(d->resetAllButton());
            QCOMPARE(d->m_btnCancel->text(), QString("Cancel"));
            // The question is whether the choice differs from the stored language, not whether the
            // list was touched: after German and back to English the answer is false.
            QVERIFY(!generalPage(d)->languageChanged());
            chooseLanguage(d, "German");
            QVERIFY(generalPage(d)->languageChanged());
            click(ok ? d->m_btnOk : d->m_btnCancel);
        });
        QCOMPARE(readSetting("Language_item", "Language_Name", "English"), ok ? QString("German") : QString("English"));
        // The dialog's preview does not reach the main window. Its tool tip turns German only
        // through OK, once the dialog has closed.
        QCOMPARE(window.closeButton()->toolTip(), ok ? QString::fromUtf8("Schließen") : QString("Close"));
        QCOMPARE(languageType(), ok ? 2 : 0);
        if (ok) {
            // Back in English for the other tests.
            QVERIFY(writeSetting("Language_item", "Language_Name", "English"));
            // init() would reset the stored language but not the translator installed in the
            // application. The setting is written first because this call loads the language that
            // is stored.
            window.LangugeChangeSet(true);
        }
    }

    // While the dialog runs the window's own translator is out of the application (the dialog previews with its
    // own); Cancel puts it back without reloading the language.
    void cancelKeepsTheWindowsTranslator()
    {
        // Stored before the window is built, because the constructor is what loads the language
        // and installs the translator.
        QVERIFY(writeSetting("Language_item", "Language_Name", "German"));
        MainWindow window;
        QCOMPARE(QCoreApplication::translate("QObject", "Close"), QString::fromUtf8("Schließen"));
        // The stored language now disagrees with the one loaded. That makes the two outcomes of
        // Cancel distinguishable: putting the old translator back gives German, loading the
        // language anew would give English.
        QVERIFY(writeSetting("Language_item", "Language_Name", "English"));
        runPreferences(window, [](QPreferencesDlg *d) {
            QCOMPARE(QCoreApplication::translate("QObject", "Close"), QString("Close"));
            click(d->m_btnCancel);
        });
        // Still German although the stored language changed meanwhile: nothing was reloaded.
        QCOMPARE(QCoreApplication::translate("QObject", "Close"), QString::fromUtf8("Schließen"));
        QCOMPARE(window.closeButton()->toolTip(), QString::fromUtf8("Schließen"));
        // A real reload picks up the stored English, which also leaves the application
        // untranslated for the tests that follow.
        window.LangugeChangeSet(true);
        QCOMPARE(QCoreApplication::translate("QObject", "Close"), QString("Close"));
    }

    // The first press of "Reset" switches every warning on again at once, even if the dialog is then cancelled;
    // later presses in the same dialog do nothing.
    void warningsReset()
    {
        // The keys have to match the attribute names in the file exactly. The last one belongs to
        // another group and also has a copy in memory, which is checked separately through
        // askSplitGroup.
        const QStringList reminders{"REMIND_ITEM/isShowRemind",       "REMIND_ITEM/isSowProFileDlg",
                                    "REMIND_ITEM/isShowMsgCenterDlg", "REMIND_ITEM/isAskResolution",
                                    "REMIND_ITEM/isRecordReset",      "SHOW_ASK_SPLIT_GROUP_Key/SHOW_ASK_SPLIT_GROUP_Value"};
        Values off;
        for (const QString &key : reminders)
            off.insert(key, "N");
        writeValues(off);
        // init() filled the memory before these values were written, so the copy in memory is
        // switched off by hand. Otherwise the later check of askSplitGroup could pass without the
        // button doing anything.
        setAskSplitGroup(false, false);
        // The second round shows that "once" applies to one dialog and not to the program: the
        // first round ends with isShowRemind at "N", and the press in a newly opened dialog has to
        // turn it back to "Y".
        for (int opening = 0; opening < 2; ++opening) {
            runPreferences(*m_window, [&](QPreferencesDlg *d) {
                click(generalPage(d)->m_btnReset);
                const Values now = settingsValues();
                for (const QString &key : reminders)
                    QCOMPARE(now.value(key), QString("Y"));
                QVERIFY(askSplitGroup(false));
                // Switched off again while the dialog is open: a second press leaves it so.
                QVERIFY(writeSetting("REMIND_ITEM", "isShowRemind", "N"));
                click(generalPage(d)->m_btnReset);
                QCOMPARE(readSetting("REMIND_ITEM", "isShowRemind", "Y"), QString("N"));
                click(d->m_btnCancel);
            });
            // The default passed here is "N", so the check fails if the value is missing and not
            // just when it is off.
            QCOMPARE(readSetting("REMIND_ITEM", "isSowProFileDlg", "N"), QString("Y"));
        }
    }

    // A folder that cannot be written to is refused without a word; the page keeps its folder. The dialog asks
    // with the caption "Save to".
    void unwritableFolderRefused()
    {
        const QString good = folder("good");
        // init() removed the file, so this is normally the default folder. It is what the page
        // shows before a choice is made.
        const QString shown = readSetting("Temp_Path_Key", "Temp_Path_Value", tempPath(true));
        runPreferences(*m_window, [&](QPreferencesDlg *d) { click(d->m_btnCancel); });
        const QByteArray before = readAll(settingsFilePath());
        // Any other window that comes up (a message) is noted and closed.
        QStringList others;
        // The timer keeps firing inside the nested event loops of the dialogs. A message box would
        // therefore be noted and closed instead of blocking the run.
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, [&others] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && !qobject_cast<QPreferencesDlg *>(modal) && !qobject_cast<QFileDialog *>(modal)) {
                others << modal->metaObject()->className();
                modal->close();
            }
        });
        watcher.start(10);
        runPreferences(*m_window, [&](QPreferencesDlg *d) {
            QString caption;
            // This directory exists and can be chosen, but the kernel's sysfs lets nobody create a
            // file in it, not even root, so the refusal also happens when the tests run as root.
            answerFolderDialog("/sys/fs", &caption);
            click(folderPage(d)->m_btnChange);
            QCOMPARE(caption, QString("Save to"));
            QCOMPARE(QDir(folderPage(d)->m_lineEditTemp->text()), QDir(shown));
            changeFolder(folderPage(d)->m_btnChange, good);
            QCOMPARE(folderPage(d)->m_lineEditTemp->text(), good);
            QVERIFY(folderPage(d)->m_lineEditTemp->isReadOnly());
            // Refused a second time after an accepted choice: the page must fall back to the
            // folder just picked and not to the stored one.
            answerFolderDialog("/sys/fs");
            click(folderPage(d)->m_btnChange);
            QCOMPARE(folderPage(d)->m_lineEditTemp->text(), good);
            click(d->m_btnCancel);
        });
        QCOMPARE(others, QStringList());
        QCOMPARE(readAll(settingsFilePath()), before);
    }

    // The split option counts every toggle at once, whether or not OK follows; Cancel stores nothing.
    void splitOptionCountedAtEveryToggle()
    {
        // Other tests' windows release the statistics when they go.
        QGMGAManager::instance()->init("id+97000", "Quorvel Cutbench", QString(), "UA-1-1");
        QGMGAManager::instance()->loadConfig(appFilePath("/GAConfigure.dat"));
        runPreferences(*m_window, [](QPreferencesDlg *d) { click(d->m_btnCancel); });
        const QByteArray before = readAll(settingsFilePath());
        // The collector keeps the requests of the whole run. Remembering the count lets the lambda
        // below look at those that arrive from here on.
        const int sent = m_collector.requests().size();
        runPreferences(*m_window, [](QPreferencesDlg *d) {
            click(editingPage(d)->splitCheckBox());
            click(editingPage(d)->splitCheckBox());
            click(d->m_btnCancel);
        });
        const auto events = [&] {
            QStringList names;
            const auto requests = m_collector.requests();
            for (int i = sent; i < requests.size(); ++i) {
                // Action and label are joined into one text, such as "Split preference 0". The
                // action is fully decoded because its spaces arrive percent-encoded in the URL.
                const QUrlQuery query(QUrl(requests[i].path).query());
                names << query.queryItemValue("ea", QUrl::FullyDecoded) + " " + query.queryItemValue("el");
            }
            return names;
        };
        // Requests arrive asynchronously, so the list is read again until it matches or 20 seconds
        // have passed. The option starts switched on, hence 0 for the first click and 1 for the
        // second.
        QTRY_COMPARE_WITH_TIMEOUT(events(), QStringList({"Split preference 0", "Split preference 1"}), 20000);
        QCOMPARE(readAll(settingsFilePath()), before);
    }

    // The time edit: a day or more is kept as stored until the field is edited; OK puts a zero field back to the
    // duration in force.
    void durationField()
    {
        QVERIFY(writeSetting("Def_Time_Key", "Def_Time_Photo_Value", QString::number(dayAndAnHour)));
        QVERIFY(writeSetting("Def_Time_Key", "Def_Time_Text_Value", "4000000"));
        reloadStore();
        // The page works without the dialog around it: it reads the durations when constructed, so
        // reloadStore has to come before it, and apply() does what OK would.
        QTimePreferWgt page;
        QTimeEditWgt *photo = page.durationEditor(PhotoDuration);
        QTimeEditWgt *text = page.durationEditor(TextDuration);
        // duration() answers the stored 25 hours although the edit field cannot hold them, because
        // the field has not been edited.
        QCOMPARE(photo->duration(), dayAndAnHour);
        QCOMPARE(text->timeEdit()->text(), QString("00:00:04.000"));
        text->timeEdit()->setTime(QTime(0, 0));
        // Zero is not a usable length, so apply() stores nothing for it and fills the field with
        // the 4 seconds still in force. The photo duration passes through unchanged.
        page.apply();
        QCOMPARE(text->duration(), 4000000LL);
        QCOMPARE(text->timeEdit()->time(), QTime(0, 0, 4));
        QCOMPARE(defaultDuration(TextDuration), 4000000LL);
        QCOMPARE(defaultDuration(PhotoDuration), dayAndAnHour);
        QCOMPARE(readSetting("Def_Time_Key", "Def_Time_Text_Value", ""), QString("4000000"));
    }

    // No compositing manager runs here: the dialog's window is cut to its skin, so its shadow margin shows what
    // lies beneath (a red sheet over the screen) rather than a black box.
    void shadowShowsWhatLiesBeneath()
    {
        // The sheet must be on the screen before the dialog opens above it, since its colour is
        // the proof that the margin lets the background through.
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        QPalette palette = sheet.palette();
        palette.setColor(QPalette::Window, Qt::red);
        sheet.setPalette(palette);
        sheet.setGeometry(QGuiApplication::primaryScreen()->geometry());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        runPreferences(*m_window, [](QPreferencesDlg *d) {
            QVERIFY(QTest::qWaitForWindowExposed(d));
            // Being exposed does not mean that the X server has finished drawing, so a short wait
            // precedes the screen grab.
            QTest::qWait(200);
            // Window 0 is the whole screen. Grabbing the dialog alone would not show what lies
            // beneath it.
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            // bottomRight() of a QRect is the last pixel inside it, so both samples are taken one
            // pixel inwards. A dialog at (100, 50) with 776 x 666 pixels is sampled at (101, 51)
            // and (874, 714).
            const QRect frame = d->geometry();
            for (const QPoint &corner : {frame.topLeft(), frame.bottomRight()})
                QCOMPARE(screen.pixelColor(corner + (corner == frame.topLeft() ? QPoint(1, 1) : QPoint(-1, -1))),
                         QColor(Qt::red));
            // The skin itself stays whole: its middle is the dialog's own.
            QVERIFY(screen.pixelColor(frame.center()) != QColor(Qt::red));
            // The mask is what cuts the window to shape; it must still cover the middle, or the
            // dialog would have a hole there.
            QVERIFY(d->mask().contains(d->rect().center()));
        });
    }

    // Every page under the window manager, grabbed for a look; no control reaches out of its page.
    void pagesGrabbed()
    {
        runPreferences(*m_window, [](QPreferencesDlg *d) {
            QCOMPARE(d->size(), QSize(776, 666));
            // This order is also the one that generalPage, folderPage, editingPage and savePage
            // rely on, so a page that is moved has to be moved there as well.
            const QStringList titles{"General", "Folders", "Editing", "Save"};
            for (int i = 0; i < d->pages().size(); ++i) {
                QBasePreferWgt *page = d->pages().at(i);
                QCOMPARE(page->title(), titles.at(i));
                // The page is made current and given a moment in the event loop, so that its
                // layout is finished before geometries are read and the picture is taken.
                d->pageView()->setCurrentIndex(i);
                QTest::qWait(50);
                // Direct children only, because geometry() is relative to the parent: the position
                // of a deeper widget could not be compared with the page's rectangle.
                for (QWidget *child : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                    if (!child->isVisibleTo(page))
                        continue;
                    QVERIFY2(page->rect().contains(child->geometry()),
                             qPrintable(child->objectName() + " outside " + titles.at(i)));
                }
                QVERIFY(d->grab().save(QStringLiteral(CB_BINARY_DIR "/tests/editor/preferences_%1.png").arg(titles.at(i))));
            }
            click(d->m_btnCancel);
        });
    }
};

int main(int argc, char **argv)
{
    // A result of 0 or more is the exit code of the run started from the private folder and is
    // passed on. A negative one means that this process is to run the tests itself.
    const int rerun = rerunFromPrivateInstallFolder(argc, argv);
    if (rerun >= 0)
        return rerun;
    // The skin images of the built installation folder.
    QFile::link(QStringLiteral(CB_INSTALL_DIR "/image"), QString::fromLocal8Bit(qgetenv("CB_TEST_PRIVATE_FOLDER")) + "/image");
    // Declared before the application, so these folders are removed after it has been destroyed,
    // when nothing writes to them any more.
    QTemporaryDir folders;
    usePrivateHome(folders);
    // Without this variable the program does not find the caller's session bus through the
    // environment.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Also declared before the application: local objects are destroyed in reverse order, so the
    // display outlasts the program that is connected to it.
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb, openbox and trayer");
        return 1;
    }
    // Both this variable and the attribute below must be set before QApplication is constructed,
    // since the platform plugin is chosen there.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // A native folder dialog would not be a QFileDialog that activeModalWidget can return, and
    // answerFolderDialog would wait for it without end.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    // Tests close windows while others are still to be opened. With the default setting, closing
    // the last visible one would ask the application to quit in the middle of the run.
    app.setQuitOnLastWindowClosed(false);
    tst_Preferences test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preferences.moc"
