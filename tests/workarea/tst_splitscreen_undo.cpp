// A split-screen clip whose cells were filled in its editor, taken off the timeline and put back by undo and redo:
// the project file and the preview come back as they were, and its empty cells paint nothing white over the video
// beneath.
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMIObjectData.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "timeline/view/QTLPlayControl.h"
#include "splitscreen/QGMSSGestureOperatingForm.h"
#include "library/data/QGMTMSplitScreenRes.h"
#include "splitscreen/QGMSSSplitScreenManager.h"
#include "splitscreen/QGMSSSplitScreenWidget.h"
#include "splitscreen/dialogs/QTemplateMediaEditDlg.h"
#include "timeline/model/QBaseMediaDataController.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"

#include "tests/workarea/ProjectScript.h"
#include "tests/workarea/WorkAreaTestMain.h"

#include <QDir>
#include <QtTest>

using namespace projecttest;

namespace {

// The size and length are stated here, not read from the file, so they have to match what
// initTestCase() encodes: s=160x90 and d=2.
QGMSSResourceInfo videoOf(const QString &path)
{
    QGMSSResourceInfo info;
    info.m_resourcesPath = path;
    info.m_fileName = QFileInfo(path).fileName();
    info.m_width = 160;
    info.m_height = 90;
    info.m_duration = 2 * kSecond;
    return info;
}

// Renders the composition at time t and copies the picture into a QImage that owns its pixels, so
// the result outlives the frame handle. When no frame is rendered it returns a null image, which
// the caller has to check before reading pixels.
QImage previewAt(QTLPlayManager *manager, qint64 t)
{
    vl_handle frame = vlCompRenderFrame(manager->player(), t);
    if (!frame)
        return QImage();
    // The frame's stride can be larger than w * 4 bytes, so the rows are copied one at a time and
    // each source row is found by y * stride.
    const int w = vlFrameWidth(frame), h = vlFrameHeight(frame), stride = vlFramePlaneStride(frame, 0);
    QImage out(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        memcpy(out.scanLine(y), static_cast<const uchar *>(vlFramePlaneData(frame, 0)) + y * stride, size_t(w) * 4);
    // The copy is finished by now, so the handle can go; the early return above has no handle to
    // release.
    vlFrameRelease(frame);
    return out;
}

// The samples pass through a lossy codec, so a colour may be off by up to 30 in each channel.
// Against pure red, (230, 20, 10) passes with differences of 25, 20 and 10, while (220, 0, 0)
// fails with 35.
bool near(QRgb p, const QColor &c)
{
    return std::abs(qRed(p) - c.red()) <= 30 && std::abs(qGreen(p) - c.green()) <= 30 && std::abs(qBlue(p) - c.blue()) <= 30;
}

} // namespace

class TestSplitScreenUndo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_red, m_blue, m_under;
    std::unique_ptr<ProjectFixture> f;
    std::unique_ptr<ModalScript> script;

    // Looked up through the fixture on each call: init() builds a new work area, so a stored
    // pointer would outlive its stack.
    QUndoStack *stack() const { return f->work->timeline()->trackView()->undoManager()->undoStack(); }

    // Finds the layout by its title among the template managers' nodes. Null means that no node
    // carries that title, and the test stops there.
    QGMTMIResources *gridLayout() const
    {
        for (QGMTMIManager *manager : f->work->libraryModule()->templateManager()->managers())
            for (QGMTMDataNode *node : manager->nodes())
                if (auto *d = dynamic_cast<QGMTMBaseResources *>(node->resourceInfo()); d && d->title() == QLatin1String("Four in a grid"))
                    return node->resourceInfo();
        return nullptr;
    }

    // Looks two levels down, tracks and then their clips, and returns the first clip of media type
    // 16. Null is an expected answer too: it shows that undo has removed the clip.
    QMediaBlockChunk *splitScreenClip() const
    {
        for (QTreeNode *track : f->tracks()->root()->children())
            for (QTreeNode *node : track->children())
                if (auto *clip = dynamic_cast<QMediaBlockChunk *>(node); clip && clip->mediaType() == 16)
                    return clip;
        return nullptr;
    }

    // The project as written to disk now.
    QByteArray savedProject()
    {
        // Both saves use the same path, and the old file is removed first, so a failed save cannot
        // hand back the bytes of the previous one.
        const QString path = m_dir.filePath("project.qvproj");
        QFile::remove(path);
        return f->files()->save(path) ? fileBytes(path) : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(linkInstallation());
        m_red = m_dir.filePath("red.mp4");
        m_blue = m_dir.filePath("blue.mp4");
        m_under = m_dir.filePath("under.mp4");
        // Three flat colours, so a single pixel tells which source is visible at that place.
        for (const auto &[file, colour] : {std::pair(m_red, "red"), std::pair(m_blue, "blue"), std::pair(m_under, "lime")})
            QVERIFY(samples::make(file, {"-f", "lavfi", "-i", QString("color=c=%1:s=160x90:r=25:d=2").arg(colour), "-c:v",
                                         "mpeg4", "-q:v", "2"}));
    }

    void init()
    {
        f = std::make_unique<ProjectFixture>();
        script = std::make_unique<ModalScript>();
    }

    void cleanup()
    {
        // The reverse of init(): the script was made last and goes first.
        script.reset();
        f.reset();
    }

    // Undo takes the clip off, redo puts it back as it was.
    void cellsComeBack()
    {
        QVERIFY(f->addMedia(m_under));
        QGMTMIResources *layout = gridLayout();
        QVERIFY(layout);
        // The editor opens as the clip lands: media into the top-left and bottom-right cells, then OK.
        script->then([this](QWidget *w) {
            auto *dialog = qobject_cast<QTemplateMediaEditDlg *>(w);
            QGMSSSplitScreenManager *manager = dialog ? dialog->splitScreenWidget()->splitScreenManager() : nullptr;
            // A different dialog, or a layout without four cells, is closed at once. Otherwise its
            // modal loop would keep the test waiting; script->asked() is checked later for the
            // dialog that was expected.
            if (!manager || manager->screenInfos().size() != 4) {
                w->close();
                return;
            }
            const QList<QGMSSSplitScreenInfo *> cells = manager->screenInfos();
            // Cell 0 is top-left and cell 3 bottom-right; the pixel checks at a quarter and at
            // three quarters of the frame rely on this order.
            cells.at(0)->changeMedia(videoOf(m_red));
            manager->changeResourceToSplitScreen(cells.at(0));
            cells.at(3)->changeMedia(videoOf(m_blue));
            manager->changeResourceToSplitScreen(cells.at(3));
            for (QGMBaseButton *button : dialog->findChildren<QGMBaseButton *>())
                if (button->text() == QLatin1String("OK")) {
                    button->click();
                    return;
                }
        });
        // The layout lands at the play time, so with 0 it lies over the video beneath at the half
        // second that is previewed.
        f->work->timeline()->playControl()->setCurrentTime(0);
        f->work->addMediaToTimelineAtPlayTime({layout});
        QTRY_VERIFY(script->done());
        QVERIFY2(script->asked().contains("other:QTemplateMediaEditDlg"), qPrintable(script->asked().join('|')));
        QMediaBlockChunk *clip = splitScreenClip();
        QVERIFY(clip);
        QCOMPARE(f->clips(), 2);

        const qint64 at = kSecond / 2;
        const QByteArray project = savedProject();
        QVERIFY(!project.isEmpty());
        // With both file names in the saved project, the later comparison covers filled cells and
        // not two equally empty clips.
        QVERIFY(project.contains(QFileInfo(m_red).fileName().toUtf8()) && project.contains(QFileInfo(m_blue).fileName().toUtf8()));
        const QImage frame = previewAt(f->work->playManager(), at);
        QVERIFY(!frame.isNull());
        const int w = frame.width(), h = frame.height();
        // Filled cells show their media; the empty ones the video beneath, never a white cell.
        QVERIFY(near(frame.pixel(w / 4, h / 4), Qt::red));
        QVERIFY(near(frame.pixel(3 * w / 4, 3 * h / 4), Qt::blue));
        // The centres of the top-right and bottom-left quarters. A pixel counts as white when its
        // three channels are all 225 or more.
        for (const QPoint &empty : {QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4)}) {
            const QRgb p = frame.pixel(empty);
            QVERIFY2(!near(p, Qt::white), qPrintable(QString::number(p, 16)));
        }

        // For a look at the editor as the user sees it, before and after.
        f->work->grab().save(QStringLiteral(CB_BINARY_DIR "/splitscreen_undo_before.png"));
        // One undo must take the count from 2 to 1, so adding the clip and filling its cells form
        // a single step.
        stack()->undo();
        QCOMPARE(f->clips(), 1);
        QVERIFY(!splitScreenClip());
        stack()->redo();
        QCOMPARE(f->clips(), 2);
        QVERIFY(splitScreenClip());
        // Compared byte for byte: a value that changes from one save to the next would fail here
        // even with the clip restored.
        QCOMPARE(savedProject(), project);
        const QImage again = previewAt(f->work->playManager(), at);
        // Gives the window time to repaint for the screenshot; the preview image compared below
        // has already been rendered.
        QTest::qWait(300);
        f->work->grab().save(QStringLiteral(CB_BINARY_DIR "/splitscreen_undo_after.png"));
        if (again != frame) {
            frame.save(m_dir.filePath("before.png"));
            again.save(m_dir.filePath("after.png"));
        }
        QCOMPARE(again, frame);
    }
};

WORKAREA_DISPLAY_TEST_MAIN(TestSplitScreenUndo)
#include "tst_splitscreen_undo.moc"
