// The media page on a real category tree: the empty-bin placeholder, the bin kept in a project through the media
// cache (read back on a worker thread, as the project reader does), the details dialog's rename, the offer to
// remove missing files and the timeline's refusal of a missing file. Media made with the ffmpeg command.

#include "tests/library/LibraryTestEnv.h"
#include "tests/vidloom/MediaSamples.h"

#include "library/data/MediaCacheInfo.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMFailurePromptedDlg.h"
#include "library/views/QGMMediaInfoDlg.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "library/views/QGMTMThumbnailFile.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMLineEdit.h"

#include <QDomDocument>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <memory>

using librarytest::writeFile;

namespace {

QGMTMDataNode *mediaNode(QGMTMMediaBaseInfo *descriptor)
{
    auto *node = new QGMTMDataNode;
    node->setResourceInfo(descriptor);
    node->refreshData();
    return node;
}

// Answers the next modal dialog from inside its event loop.
template <class Dialog, class Answer> void answerModal(Answer answer)
{
    QTimer::singleShot(50, [answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(dialog);
    });
}

} // namespace

class TestMediaPage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_install;
    QString m_config;
    QString m_video;
    QString m_audio;
    QString m_picture;

    std::unique_ptr<QGMTMTemplateModule> makeModule()
    {
        std::unique_ptr<QGMTMTemplateModule> module(new QGMTMTemplateModule);
        module->templateManager()->setInstallFolder(m_install.path());
        module->initConfigData(m_config, QString());
        return module;
    }

    QGMTMVideoInfo *videoInfo()
    {
        auto *video = new QGMTMVideoInfo;
        video->filePath = m_video;
        video->setTitle(QStringLiteral("clip"));
        video->setThumbnailPath(thumbnailCachePath(m_video));
        video->videoCodec = QStringLiteral("h264");
        video->audioCodec = QStringLiteral("aac");
        video->width = 320;
        video->height = 240;
        video->aspectRatioX = 4;
        video->aspectRatioY = 3;
        video->setVideoFrameRate(30000, 1001);
        video->videoBitRate = 250000;
        video->audioSampleRate = 44100;
        video->audioChannel = 2;
        video->fileSize = QFileInfo(m_video).size();
        video->setDuration(2000000);
        video->createTime = QStringLiteral("2026-12-01 10:00:00");
        return video;
    }

    QGMTMAudioInfo *audioInfo()
    {
        auto *audio = new QGMTMAudioInfo;
        audio->filePath = m_audio;
        audio->setTitle(QStringLiteral("tone"));
        audio->setThumbnailPath(thumbnailCachePath(m_audio));
        audio->audioCodec = QStringLiteral("pcm_s16le");
        audio->audioSampleRate = 48000;
        audio->audioChannel = 1;
        audio->setDuration(1000000);
        return audio;
    }

    QGMTMPictureInfo *pictureInfo()
    {
        auto *picture = new QGMTMPictureInfo;
        picture->filePath = m_picture;
        picture->setTitle(QStringLiteral("still"));
        picture->setThumbnailPath(thumbnailCachePath(m_picture));
        picture->width = 64;
        picture->height = 48;
        picture->fileFormat = QStringLiteral("png");
        return picture;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_install.isValid());
        QDir().mkpath(m_install.path() + "/library/Media");
        m_config = m_install.path() + "/template_module_config.xml";
        QVERIFY(writeFile(m_config, "<Root><Item><TemplateName>Media</TemplateName><CategoryId>Media</CategoryId>"
                                    "<TemplateType>Media</TemplateType><ResourceDir>Media</ResourceDir>"
                                    "<Visible>1</Visible><ListMode>0</ListMode></Item></Root>"));
        const QString media = m_install.path() + "/files/";
        QDir().mkpath(media);
        m_video = media + "clip.mp4";
        m_audio = media + "tone.wav";
        m_picture = media + "still.png";
        QVERIFY(samples::make(m_video, {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30000/1001:duration=2",
                                        "-f", "lavfi", "-i", "sine=duration=2", "-c:v", "libx264", "-pix_fmt",
                                        "yuv420p", "-c:a", "aac", "-shortest"}));
        QVERIFY(samples::make(m_audio, {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ac", "1"}));
        QVERIFY(samples::make(m_picture, {"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1"}));
    }

    void emptyBinPlaceholder()
    {
        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        QVERIFY(page);
        QGMTMTemplateWidget *widget = module->templateWidget();
        widget->resize(700, 500);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QVERIFY(page->importButton()->isVisible());
        QVERIFY(page->hintLabel()->isVisible());
        QCOMPARE(page->hintLabel()->text(), QStringLiteral("Click here to import media."));
        QVERIFY(!page->listWidget()->isVisible());
        QVERIFY(!page->previewTool()->isVisible());
        // Placeholder, button and hint stacked and centred.
        QCOMPARE(page->importButton()->x(), (page->width() - page->importButton()->width()) / 2);
        QCOMPARE(page->importButton()->y(), page->placeholder()->geometry().bottom() + 20);
        QCOMPARE(page->hintLabel()->y(), page->importButton()->geometry().bottom() + 20);

        // Filled through a project load: the views replace the placeholder; cleared: back again.
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("library"));
        writeMediaInfos(document, element, {});
        page->mediaManager()->addNode(mediaNode(audioInfo()));
        page->GetMediaCacheInfosUpdateUI();
        QVERIFY(!page->importButton()->isVisible());
        QVERIFY(page->listWidget()->isVisible());
        QVERIFY(page->previewTool()->isVisible());
        page->clearData();
        QVERIFY(page->mediaManager()->nodes().isEmpty());
        QVERIFY(page->importButton()->isVisible());
        QVERIFY(!page->listWidget()->isVisible());
    }

    void projectRoundTrip()
    {
        QString savedXml;
        {
            auto module = makeModule();
            QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
            QGMTMMediaManager *manager = page->mediaManager();

            // An empty bin writes nothing.
            QDomDocument empty;
            QDomElement emptyElement = empty.createElement(QStringLiteral("library"));
            page->SaveMediaCacheInfos(empty, emptyElement);
            QVERIFY(!emptyElement.hasChildNodes());
            QVERIFY(!emptyElement.hasAttributes());

            manager->addNode(mediaNode(videoInfo()));
            manager->addNode(mediaNode(audioInfo()));
            manager->addNode(mediaNode(pictureInfo()));
            manager->setSortStyle(4);
            QDomDocument document;
            QDomElement element = document.createElement(QStringLiteral("library"));
            document.appendChild(element);
            page->SaveMediaCacheInfos(document, element);
            savedXml = document.toString();
        }
        for (const QString &path : {m_video, m_audio, m_picture})
            QFile::remove(thumbnailCachePath(path));
        // The audio file goes away between save and load.
        const QString movedAudio = m_audio + ".moved";
        QVERIFY(QFile::rename(m_audio, movedAudio));

        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        page->mediaManager()->addNode(mediaNode(pictureInfo())); // what the bin held before the project
        page->GetMediaCacheInfosUpdateUI();
        QDomDocument document;
        QVERIFY(document.setContent(savedXml));
        QDomElement element = document.documentElement();

        page->clearData();
        std::unique_ptr<QThread> reader(QThread::create([&] { page->GetMediaCacheInfos(element); }));
        reader->start();
        // The views keep reading the manager while the project is read.
        while (!reader->isFinished()) {
            QCOMPARE(page->mediaManager()->nodes().size(), 0);
            QCoreApplication::processEvents();
        }
        reader->wait();
        page->GetMediaCacheInfosUpdateUI();
        QVERIFY(QFile::rename(movedAudio, m_audio));

        const QGMTMDataNodeList &nodes = page->mediaManager()->nodes();
        QCOMPARE(nodes.size(), 2);
        QCOMPARE(page->mediaManager()->sortStyle(), 4);
        auto *video = dynamic_cast<QGMTMVideoInfo *>(nodes.at(0)->resourceInfo());
        QVERIFY(video);
        QCOMPARE(video->filePath, m_video);
        QCOMPARE(video->title(), QStringLiteral("clip"));
        QCOMPARE(QString::fromUtf8(nodes.at(0)->name()), QStringLiteral("clip"));
        QCOMPARE(video->width, 320u);
        QCOMPARE(video->height, 240u);
        QCOMPARE(video->aspectRatioX, 4u);
        QCOMPARE(video->videoFrameRate(), 30000u);
        QCOMPARE(video->videoFrameRateScale(), 1001u);
        QCOMPARE(video->videoCodec, QStringLiteral("h264"));
        QCOMPARE(video->audioSampleRate, 44100u);
        QCOMPARE(video->duration(), quint64(2000000));
        QCOMPARE(video->fileSize, QFileInfo(m_video).size());
        QCOMPARE(video->createTime, QStringLiteral("2026-12-01 10:00:00"));
        auto *picture = dynamic_cast<QGMTMPictureInfo *>(nodes.at(1)->resourceInfo());
        QVERIFY(picture);
        QCOMPARE(picture->width, 64u);
        QCOMPARE(picture->fileFormat, QStringLiteral("png"));

        // Thumbnails of the restored files were made again; none for the file that was missing.
        for (const QString &path : {m_video, m_picture}) {
            const QImage thumbnail(thumbnailCachePath(path));
            QVERIFY2(!thumbnail.isNull(), qPrintable(path));
            QVERIFY(thumbnail.width() <= 200 && thumbnail.height() <= 200);
        }
        QVERIFY(!QFile::exists(thumbnailCachePath(m_audio)));
        QVERIFY(page->listWidget()->isHidden() == false || page->tableWidget()->isHidden() == false);
        QVERIFY(!page->importButton()->isVisibleTo(page));
    }

    void detailsRename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("name");
        QTest::newRow("renamed") << "holiday" << true << "holiday";
        QTest::newRow("emptied") << "" << true << "tone";
        QTest::newRow("cancelled") << "holiday" << false << "tone";
    }

    void detailsRename()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, name);
        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        QGMTMDataNode *node = mediaNode(audioInfo());
        page->mediaManager()->addNode(node);
        answerModal<QGMMediaInfoDlg>([typed, ok](QGMMediaInfoDlg *dialog) {
            dialog->form().m_leName->setText(typed);
            QTest::mouseClick(ok ? dialog->form().m_btnOk : dialog->form().m_btnCancel, Qt::LeftButton);
        });
        page->showDetails(node);
        QCOMPARE(QString::fromUtf8(node->name()), name);
        QCOMPARE(static_cast<QGMTMBaseResources *>(node->resourceInfo())->title(), name);
        QVERIFY(QFile::exists(m_audio)); // renaming never touches the file
    }

    void missingFilesOffer_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok removes") << true;
        QTest::newRow("cancel keeps") << false;
    }

    void missingFilesOffer()
    {
        QFETCH(bool, ok);
        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        QGMTMMediaBaseInfo *gone = audioInfo();
        gone->filePath = m_install.path() + "/files/gone.wav";
        const QString goneFile = gone->filePath;
        QGMTMDataNode *missing = mediaNode(gone);
        page->mediaManager()->addNode(missing);
        page->mediaManager()->addNode(mediaNode(pictureInfo()));
        page->GetMediaCacheInfosUpdateUI();

        QString listed;
        answerModal<QGMFailurePromptedDlg>([ok, &listed](QGMFailurePromptedDlg *dialog) {
            listed = dialog->contentEdit()->toPlainText();
            QTest::mouseClick(ok ? dialog->okButton() : dialog->closeButton(), Qt::LeftButton);
        });
        emit page->listWidget()->emitErrorModelIndexList({missing});
        QCOMPARE(listed, QStringLiteral("1. %1\n").arg(goneFile));
        QCOMPARE(page->mediaManager()->nodes().size(), ok ? 1 : 2);
        QCOMPARE(page->mediaManager()->nodes().contains(missing), !ok);
    }

    void missingFileNotAddedToTimeline()
    {
        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        QGMTMMediaBaseInfo *gone = audioInfo();
        gone->filePath = m_install.path() + "/files/gone.wav";
        page->mediaManager()->addNode(mediaNode(gone));
        page->mediaManager()->addNode(mediaNode(pictureInfo()));
        page->GetMediaCacheInfosUpdateUI();
        QSignalSpy added(page, qOverload<const QGMTMResourceList &>(&QGMTMBaseDataPreviewWidget::emitAddTimeline));
        QAbstractItemModel *model = page->listWidget()->sortModel();
        QCOMPARE(model->rowCount(), 2);
        for (int row = 0; row < model->rowCount(); ++row)
            page->addToProject(model->index(row, 0));
        QCOMPARE(added.count(), 1);
        const auto resources = added.first().first().value<QGMTMResourceList>();
        QCOMPARE(dynamic_cast<QGMTMMediaBaseInfo *>(resources.first())->filePath, m_picture);
    }
};

LIBRARY_TEST_MAIN(TestMediaPage)
#include "tst_media_page.moc"
