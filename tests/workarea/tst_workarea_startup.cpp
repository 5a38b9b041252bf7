// The work area's start-up: the load thread with its tasks, the one-time build after loading, build steps with
// children missing, and the "Reverse" work folder emptied at the end. Runs from a private installation folder
// of its own (a two-category library, the format catalogue, one text style, test-drawn images).

#include "attributes/QAttributeEditor.h"
#include "attributes/QTextStyleManager.h"
#include "editor/QLibraryLoadingDlg.h"
#include "editor/QProjectLoadThread.h"
#include "engine/QTLPlayManager.h"
#include "export/dialogs/QFormatSourceMgr.h"
#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMBaseResourceFileCreator.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QTMResourceExCreator.h"
#include "library/views/QGMTMPanelTag.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "player/preview/QPlayAreaWgt.h"
#include "player/preview/QTLPlayWidget.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMWidgetGeometryController.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/QTLOperateToolWgt.h"

#include "tests/workarea/WorkAreaTestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray category(const QString &name, const QString &type)
{
    return QStringLiteral("<Item><TemplateName>%1</TemplateName><Description>About %1</Description>"
                          "<CategoryId>%1</CategoryId><TemplateType>%2</TemplateType><ResourceDir>%1</ResourceDir>"
                          "<Visible>1</Visible><ListMode>0</ListMode></Item>")
        .arg(name, type)
        .toUtf8();
}

bool writeLibraryConfig(const QStringList &categories)
{
    QByteArray xml = "<Root>";
    for (const QString &entry : categories) {
        const QStringList parts = entry.split(':');
        xml += category(parts.at(0), parts.at(1));
    }
    return writeFile(appFilePath(QStringLiteral("/library/template_module_config.xml")), xml + "</Root>");
}

int categoryCount(QGMTMTemplateModule *module)
{
    return module ? module->templateManager()->managers().size() : -1;
}

// The build steps, to be run in their order or with some left out.
enum Step {
    Timeline = 1,
    PlayArea = 2,
    PlayManager = 4,
    Panels = 8,
    FormatSource = 16,
    Layout = 32,
    Painters = 64,
    Gesture = 128,
    Observers = 256,
    Templates = 512,
    AllSteps = 1023
};

void runSteps(QMainWorkWgt &work, int steps)
{
    if (steps & Timeline)
        work.buildTimeline();
    if (steps & PlayArea)
        work.buildPlayArea();
    if (steps & PlayManager)
        work.buildPlayManager();
    if (steps & Panels)
        work.buildPanels();
    if (steps & FormatSource)
        work.buildFormatSource();
    if (steps & Layout)
        work.buildLayout();
    if (steps & Painters)
        work.wirePainters();
    if (steps & Gesture)
        work.bindGesture();
    if (steps & Observers)
        work.buildObservers();
    if (steps & Templates)
        work.buildTemplates();
}

} // namespace

class TestWorkAreaStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(writeLibraryConfig({"Media:Media", "Sounds:Audio"}));
        QVERIFY(QDir().mkpath(appFilePath(QStringLiteral("/library/Media"))));
        QVERIFY(writeFile(appFilePath(QStringLiteral("/library/Sounds/config/config.xml")), "<data></data>"));
        QFile::remove(appFilePath(QStringLiteral("/profile/profiles_win.plist")));
        QVERIFY(QDir().mkpath(appFilePath(QStringLiteral("/profile"))));
        QVERIFY(QFile::copy(QStringLiteral(CB_SOURCE_DIR "/resources/profile/profiles_win.plist"),
                            appFilePath(QStringLiteral("/profile/profiles_win.plist"))));
        QVERIFY(QDir().mkpath(appFilePath(QStringLiteral("/TextStyles/Plain"))));
        QVERIFY(QFile::copy(QStringLiteral(CB_SOURCE_DIR "/resources/TextStyles/01_ClassicWhite/config.xml"),
                            appFilePath(QStringLiteral("/TextStyles/Plain/config.xml"))));
        QImage add(24 * 4, 24, QImage::Format_ARGB32);
        add.fill(QColor(200, 60, 60));
        QVERIFY(QDir().mkpath(appFilePath(QStringLiteral("/image/Timeline"))));
        QVERIFY(add.save(appFilePath(QStringLiteral("/image/Timeline/btn_add.png"))));
    }

    // Runs first: initAfterLoad is once per process.
    void loadTasksThenOneBuild()
    {
        auto work = std::make_unique<QMainWorkWgt>();
        QProjectLoadThread *thread = work->loadThread();
        QVERIFY(thread);
        QCOMPARE(work->loadThread(), thread);
        QVERIFY(work->libraryModule());
        QCOMPARE(QGMTMBaseResourceFileCreator::instance(),
                 static_cast<QGMTMBaseResourceFileCreator *>(work->resourceFileCreator()));

        QFormatSourceMgr *handed = nullptr;
        QThread *handedFrom = nullptr;
        connect(work.get(), &QMainWorkWgt::emitCreateFormatSourceMgr, this,
                [&](QFormatSourceMgr *source) {
                    handed = source;
                    handedFrom = QThread::currentThread();
                },
                Qt::DirectConnection);
        // The splash as the program runs it: it starts the thread, shows each tip and step, closes at the end.
        QStringList shown;
        QList<double> steps;
        int accepted = 0;
        {
            QLibraryLoadingDlg splash;
            splash.setLoadThread(thread);
            connect(thread, &QProjectLoadThread::emitLoadTips, &splash, &QLibraryLoadingDlg::setLoadText);
            connect(thread, &QProjectLoadThread::emitLoadProgress, &splash, &QLibraryLoadingDlg::setLoadProgress);
            connect(thread, &QProjectLoadThread::emitLoadFinish, &splash, &QLibraryLoadingDlg::OnFinishClose);
            // Queued after the splash's own slots: what the splash shows once it took the tip.
            connect(thread, &QProjectLoadThread::emitLoadTips, &splash, [&] {
                shown << splash.loadTextLabel()->text();
                steps << splash.progressBar()->value();
            });
            accepted = splash.exec();
        }
        QCOMPARE(accepted, 1);
        QVERIFY(thread->wait(10000));

        // Tasks A, B and C, once each, in order, each a step further.
        QCOMPARE(shown, (QStringList{"Loading libraries...", "Initiating...", "Initiating..."}));
        QCOMPARE(steps.size(), 3);
        QVERIFY(steps.at(0) < steps.at(1) && steps.at(1) < steps.at(2));
        QCOMPARE(categoryCount(work->libraryModule()), 2);
        QVERIFY(!QTextStyleManager::instance()->isEmpty());
        // B built the catalogue service on the load thread and handed it to the GUI thread.
        QVERIFY(handed);
        QVERIFY(handedFrom && handedFrom != qApp->thread());
        QTRY_COMPARE(work->formatSourceMgr(), handed);
        QCOMPARE(handed->thread(), qApp->thread());
        QVERIFY(!handed->categories().empty());

        // The library configuration changes on disk after task A: the build only refreshes what A read.
        QVERIFY(writeLibraryConfig({"Media:Media", "Sounds:Audio", "Extra:Audio"}));
        work->resize(1280, 769);
        work->initAfterLoad();
        QCOMPARE(categoryCount(work->libraryModule()), 2);
        // The catalogue is not read a second time: the service of task B stays.
        QCOMPARE(work->formatSourceMgr(), handed);

        QVERIFY(work->timeline() && work->playArea() && work->playWidget() && work->playManager());
        QVERIFY(work->converter() && work->operateToolBar() && work->zoomBar() && work->attributeEditor());
        QVERIFY(work->libraryWidget() && work->gestureWindow() && work->settingsSubject() && work->audioSubject());
        QVERIFY(work->templateFile() && work->templateRuleFile() && work->verticalSplitter());
        QVERIFY(work->toolArea() && work->addTrackButton() && work->kindDelegateControl());
        QVERIFY(!work->operateToolBar()->undoButton()->isEnabled());
        QVERIFY(work->operateToolBar()->settingsButton()->isChecked());

        // A second call changes nothing.
        const QList<QObject *> before = work->findChildren<QObject *>();
        QTLPlayManager *manager = work->playManager();
        QFormatSourceMgr *source = work->formatSourceMgr();
        work->initAfterLoad();
        QCOMPARE(work->findChildren<QObject *>(), before);
        QCOMPARE(work->playManager(), manager);
        QCOMPARE(work->formatSourceMgr(), source);
        QVERIFY(QMainWorkWgt::isInitialized());

        // The layout: a 450-px library pane beside the preview, whose attribute panel is 285 px on the right;
        // the 40-px tool bar over the timeline with its 38-px ruler and 128-px headers.
        work->show();
        QVERIFY(QTest::qWaitForWindowExposed(work.get()));
        QCOMPARE(work->verticalSplitter()->geometry(), QRect(0, 0, 1280, 769));
        QCOMPARE(work->libraryPane()->width(), 450);
        QCOMPARE(work->libraryWidget()->parentWidget(), work->libraryPane());
        QCOMPARE(work->attributeEditor()->width(), 285);
        QCOMPARE(work->attributeEditor()->geometry().right(), work->previewPane()->width() - 1);
        QCOMPARE(work->playArea()->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(work->playArea()->width() + 285, work->previewPane()->width());
        QCOMPARE(work->operateToolBar()->geometry(), QRect(0, 0, work->timelinePane()->width(), 40));
        QCOMPARE(work->timeline()->y(), 40);
        QCOMPARE(work->timeline()->rulerHeight(), 38);
        QCOMPARE(work->timeline()->headerWidth(), 128);
        QVERIFY(work->timelinePane()->height() >= 250);
        const QRect line = work->timeline()->geometry();
        QCOMPARE(work->timelineGrip()->geometry(), QRect(line.right() - 9, line.height() - 10, 10, 10));
        QCOMPARE(work->timelineGrip()->parentWidget(), work->timeline());

        // The library's tag column, below its two tags, shows the grey of this screen, not the module's own tint.
        auto *library = qobject_cast<QGMTMTemplateWidget *>(work->libraryWidget());
        QVERIFY(library && library->panelTag());
        QWidget *tags = library->panelTag();
        QVERIFY(tags->isVisible() && tags->height() > 200);
        const QImage column = tags->grab().toImage();
        QCOMPARE(column.pixelColor(2, column.height() * 3 / 4), QColor(49, 49, 49));
    }

    // Without a load thread the panel build reads the library configuration itself; a resource-file
    // creator registered before is left in place.
    void panelBuildWithoutLoadThread()
    {
        QVERIFY(writeLibraryConfig({"Media:Media", "Sounds:Audio", "Extra:Audio"}));
        QTMResourceExCreator registered;
        QGMTMBaseResourceFileCreator::setInstance(&registered);
        {
            QMainWorkWgt work;
            runSteps(work, Timeline | PlayArea | PlayManager | Panels);
            QCOMPARE(categoryCount(work.libraryModule()), 3);
            // The drag formats were handed over before the categories existed; the categories still carry the
            // clip format, or nothing of theirs could be dragged onto the timeline.
            for (QGMTMIManager *manager : work.libraryModule()->templateManager()->managers())
                QCOMPARE(dynamic_cast<QGMTMBaseManager *>(manager)->name(), QString("image/x-timeLine-block"));
            QVERIFY(work.libraryWidget());
            QVERIFY(work.resourceFileCreator());
            QCOMPARE(QGMTMBaseResourceFileCreator::instance(), static_cast<QGMTMBaseResourceFileCreator *>(&registered));
        }
        QCOMPARE(QGMTMBaseResourceFileCreator::instance(), static_cast<QGMTMBaseResourceFileCreator *>(&registered));
        QGMTMBaseResourceFileCreator::setInstance(nullptr);
        {
            QMainWorkWgt work;
            runSteps(work, Panels);
            QCOMPARE(QGMTMBaseResourceFileCreator::instance(),
                     static_cast<QGMTMBaseResourceFileCreator *>(work.resourceFileCreator()));
        }
        // The work area takes its own creator away with it.
        QCOMPARE(QGMTMBaseResourceFileCreator::instance(), static_cast<QGMTMBaseResourceFileCreator *>(nullptr));
    }

    void stepsWithChildrenMissing_data()
    {
        QTest::addColumn<int>("steps");
        QTest::newRow("no timeline") << (AllSteps & ~Timeline);
        QTest::newRow("no play area") << (AllSteps & ~PlayArea);
        QTest::newRow("no play manager") << (AllSteps & ~PlayManager);
        QTest::newRow("no library, tool bar or attribute panel") << (AllSteps & ~Panels);
        QTest::newRow("no timeline, player or panels") << (Layout | Painters | Gesture | Observers | Templates);
    }

    void stepsWithChildrenMissing()
    {
        QFETCH(int, steps);
        QPointer<QMainWorkWgt> guard;
        {
            QMainWorkWgt work;
            guard = &work;
            work.resize(1280, 769);
            runSteps(work, steps);
            // A step whose child is missing builds nothing that needs it.
            QCOMPARE(!!work.timeline(), bool(steps & Timeline));
            QCOMPARE(!!work.playArea(), bool(steps & PlayArea));
            QCOMPARE(!!work.playManager(), (steps & (Timeline | PlayManager)) == (Timeline | PlayManager));
            QCOMPARE(!!work.converter(), !!work.playManager());
            QCOMPARE(!!work.attributeEditor(), bool(steps & Panels));
            QCOMPARE(!!work.libraryModule(), bool(steps & Panels));
            QCOMPARE(!!work.gestureWindow(), bool(steps & PlayArea));
            QVERIFY(work.verticalSplitter() && work.settingsSubject() && work.templateFile());
            QCOMPARE(!!work.timelineGrip(), bool(steps & Timeline));
            if (work.playArea())
                QCOMPARE(work.playArea()->parentWidget(), work.previewPane());
            work.show();
            QVERIFY(QTest::qWaitForWindowExposed(&work));
            QCOMPARE(work.verticalSplitter()->geometry(), work.rect());
            work.retranslate();
            work.syncFormatInfo();
            work.muteForRecording();
            work.setRecorderState(true, false);
            QCOMPARE(work.recordStartTime(), qint64(0));
            QCoreApplication::processEvents();
        }
        QVERIFY(!guard);
    }

    void reverseFolderEmptied_data()
    {
        QTest::addColumn<bool>("folderIsLink");
        QTest::newRow("folder") << false;
        QTest::newRow("folder is a link") << true;
    }

    // The work folder is emptied when the work area goes: files and sub-folders below it go, the folder stays,
    // and no link is followed (the link goes, its target and the target's files stay).
    void reverseFolderEmptied()
    {
        QFETCH(bool, folderIsLink);
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        QVERIFY(writeFile(outside.filePath("kept/inside.txt"), "keep"));
        QVERIFY(writeFile(outside.filePath("kept.txt"), "keep"));
        const QString folder = QMainWorkWgt::reverseWorkFolder();
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        if (folderIsLink) {
            QVERIFY(QFile::link(outside.filePath("kept"), folder));
        } else {
            QVERIFY(writeFile(folder + "/clip_reverse.mp4", "x"));
            QVERIFY(writeFile(folder + "/sub/deeper/part.tmp", "x"));
            QVERIFY(QFile::link(outside.filePath("kept"), folder + "/linked-folder"));
            QVERIFY(QFile::link(outside.filePath("kept.txt"), folder + "/linked-file"));
            QVERIFY(QFile::link(outside.filePath("kept"), folder + "/sub/linked-folder"));
        }
        {
            QMainWorkWgt work;
        }
        QVERIFY(QFileInfo::exists(outside.filePath("kept/inside.txt")));
        QVERIFY(QFileInfo::exists(outside.filePath("kept.txt")));
        if (folderIsLink) {
            QVERIFY(QFileInfo(folder).isSymLink());
        } else {
            QVERIFY(QFileInfo(folder).isDir());
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     QStringList());
        }
        QFile::remove(folder);
    }
};

WORKAREA_TEST_MAIN(TestWorkAreaStartup)

#include "tst_workarea_startup.moc"
