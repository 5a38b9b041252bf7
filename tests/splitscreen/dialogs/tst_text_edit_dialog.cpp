// "Advanced Text Edit" as a real dialog under Xvfb with a window manager, opened on a combined text clip of a main
// timeline the way the work area opens it: edits through the attribute panel rename and render, OK commits them
// into the main preview, the discard prompt keeps, restores or goes on editing, and "Save As Custom" stores the
// clip as a custom template inside the custom-template folder only.
#include "tests/project/ProjectFixture.h"

#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeTextFont.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QTextSetPanels.h"
#include "attributes/QUndoManager.h"
#include "library/data/QGMTMBaseLoadingData.h"
#include "library/data/QGMTMConfigExData.h"
#include "library/data/QGMTMConfigExParser.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/views/QGMTMBaseDataPreviewWidget.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "player/QGestureEditWindow.h"
#include "player/preview/QTLPlayWidget.h"
#include "splitscreen/dialogs/QCombinerMediaEditDlg.h"
#include "library/views/QGMPreviewTool.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "splitscreen/dialogs/QGMHaedTailMediaPreviewWgt.h"
#include "splitscreen/dialogs/QMainCombinerWgt.h"
#include "timeline/edit/QTLHeadTailEventFilter.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTrackView.h"
#include "library/views/QGMTMBaseViewWidget.h"
#include "library/views/QGMTMMotionIconForm.h"
#include "widgets/QGMDragTokenRegistry.h"
#include "timeline/view/QTimeTickView.h"
#include "library/views/QGMTMBasePreviewTool.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMTextEdit.h"

#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "tests/recorder/common/X11TestDisplay.h"

using namespace projecttest;
using namespace itemtest;

namespace {

constexpr qint64 kAt = 1000000; // where the frames are compared: text and picture both show

// Creates missing parent folders first, because QFile::open does not, then replaces whatever the
// file held. The result is true when the file opened and write() took the full number of bytes;
// initTestCase stops on false.
bool writeText(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Searches the nested library panels depth first and returns the first manager whose
// resourceType() equals type. A preview page is a leaf: its manager is tested and the page is not
// entered. Other entries are searched by recursion. A null panel, or one that is not a container,
// gives nullptr through the failed cast.
QGMTMBaseManager *categoryOfType(QWidget *panel, int type)
{
    auto *container = qobject_cast<QGMTMBasePanelWidget *>(panel);
    if (!container)
        return nullptr;
    for (QWidget *entry : container->pages()) {
        // A preview page of another type ends its turn here and the loop goes on; the recursion
        // below is for entries that are not preview pages.
        if (auto *page = qobject_cast<QGMTMBaseDataPreviewWidget *>(entry)) {
            auto *manager = dynamic_cast<QGMTMBaseManager *>(page->manager());
            if (manager && manager->resourceType() == type)
                return manager;
        } else if (QGMTMBaseManager *found = categoryOfType(entry, type)) {
            return found;
        }
    }
    return nullptr;
}

// A white text over a picture on a 4 s combination made for the canvas.
QGMTMIObjectData *combination(const QMediaFormatInfo &format, const QByteArray &words)
{
    auto *d = new QGMTMTextCombinerData;
    d->setName(QStringLiteral("Caption"));
    d->setDuration(4000000);
    d->setFileWidth(format.width);
    d->setFileHeight(format.height);
    // The same layout is set with the flag off and on, so both settings agree.
    QGMTMGeometry layout{0, 0.0, 0.0, 0.8, 0.8};
    d->setGeometry(&layout, false);
    d->setGeometry(&layout, true);
    auto *picture = new QGMTMPictureData;
    picture->setFilePath(userMedia().picture);
    picture->setName("Photo");
    picture->setDuration(4000000);
    picture->setSize(64, 48);
    // This pointer deletes the picture when the function returns, while the combination lives on,
    // so nothing may rely on this very object after addItem. The text below is held the same way.
    std::unique_ptr<QGMTMIObjectData> owned(picture);
    d->addItem(picture);
    std::unique_ptr<QGMTMIObjectData> text(made<QGMTMCommonTextData>("Text", "text.basic.box"));
    auto *record = new QGMTMConfigExData;
    QBaseGMBlockInfo block;
    // A failure is just logged: the combination is still built and returned, without the words set
    // below if there is no text data to read.
    if (!initMediaBlockInfo(text.get(), &format, &record->mediaInfo, &block))
        qWarning("text not described");
    QTextSettingData t;
    // Read, change, write back: the words, font and colour are replaced, the other fields keep
    // what textData() delivered. The fixed font matters because frames of two separately built
    // combinations are compared later.
    if (record->mediaInfo.textData(t)) {
        t.text = words;
        t.font_name = QStringLiteral("DejaVu Sans");
        t.text_color = 0xffffffffu;
        record->mediaInfo.setTextData(t);
        record->mediaInfo.setTextData(t, true);
    }
    // The text is described for the same canvas size that the combination got as its file size.
    record->playWidth = format.width;
    record->playHeight = format.height;
    auto *companion = new QGMTMConfigExParser(record);
    // The companion carries the words, so it is attached before addItem takes the text in. After
    // release() this function has given up its reference and must not use companion again.
    text->setCompanion(companion);
    companion->release();
    d->addItem(text.get());
    return d;
}

// Walks exactly two levels below the combination's root: tracks, then the blocks on them, and
// returns them track by track. The cast is unchecked and relies on each node at the second level
// being a media block. The clip must have combined data. The list is a snapshot, so blocks added
// later are missing from it.
QList<QMediaBlockChunk *> inner(QMediaBlockChunk *clip)
{
    QList<QMediaBlockChunk *> out;
    for (QTreeNode *track : clip->combinedData()->rootNode()->children())
        for (QTreeNode *node : track->children())
            out << static_cast<QMediaBlockChunk *>(node);
    return out;
}

// Returns the first block of the type in track order, or nullptr. The combination of init() has
// one text and one picture, so the answer is unambiguous until a test adds another block of the
// same type.
QMediaBlockChunk *innerOfType(QMediaBlockChunk *clip, int type)
{
    for (QMediaBlockChunk *c : inner(clip))
        if (c->mediaType() == type)
            return c;
    return nullptr;
}

// Has the engine compose the frame at time t, in microseconds, and copies it into an image of its
// own. Without a frame the result is a null image, which callers check or which meanDifference()
// treats as a mismatch.
QImage render(QTLPlayManager *manager, qint64 t)
{
    vl_handle f = vlCompRenderFrame(manager->player(), t);
    if (!f)
        return QImage();
    // The copy goes row by row because the stride of the plane may be larger than width * 4, the
    // bytes of pixels in a row. It relies on plane 0 holding four bytes per pixel in the order of
    // Format_ARGB32.
    QImage image(vlFrameWidth(f), vlFrameHeight(f), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        memcpy(image.scanLine(y), static_cast<const char *>(vlFramePlaneData(f, 0)) + y * vlFramePlaneStride(f, 0),
               size_t(image.width()) * 4);
    // Released after the copy, since the plane's memory belongs to the frame; the image has its
    // own pixels by now.
    vlFrameRelease(f);
    return image;
}

// Mean absolute difference per colour channel, from 0 to 255, with alpha left out. Example: in 100
// x 100 pixels, 100 turn from white to black; the sum is 100 * 765 = 76500, divided by 3 * 10000
// gives 2.55.
double meanDifference(const QImage &a, const QImage &b)
{
    // Images of different size, or null ones, get a huge value, so that an upper limit such as <
    // 0.5 fails instead of the loops reading outside the smaller image.
    if (a.size() != b.size() || a.isNull())
        return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// Finds the box through the application's top-level widgets, because the dialog opens it itself
// and the test gets no pointer to it. Hidden boxes that still exist are skipped.
QGMMessageBox *shownBox()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QGMMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// The text must match exactly; nullptr if no button has it.
QGMBaseButton *boxButton(QGMMessageBox *box, const QString &text)
{
    for (QGMBaseButton *b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Runs act on the next message box that shows up while the caller's step runs (a box runs its own loop).
struct BoxAnswer
{
    QTimer timer;
    // Counts the runs of act, not the distinct boxes: a box that act leaves open is met again at
    // the next tick. texts gets one entry per run.
    int seen = 0;
    QStringList texts;
    // Must exist before the step that opens the box, since that step returns only after the box is
    // closed; the timer keeps firing inside the box's own loop. The connection captures this and
    // ends with the timer member, so answering stops when the object goes out of scope.
    explicit BoxAnswer(std::function<void(QGMMessageBox *)> act)
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, act] {
            QGMMessageBox *box = shownBox();
            // A box that is not up or not yet activated by the window manager is left for a later
            // tick.
            if (!box || !box->isActiveWindow())
                return;
            // The count and the text are taken before act runs, because act usually closes the
            // box.
            ++seen;
            texts << box->wrappedText();
            act(box);
        });
        timer.start();
    }
};

// If the button is missing the box is closed instead. Otherwise its loop would keep running and
// the test would hang rather than fail at a later check.
void clickBox(QGMMessageBox *box, const QString &text)
{
    QGMBaseButton *b = boxButton(box, text);
    if (b)
        QTest::mouseClick(b, Qt::LeftButton);
    else
        box->close();
}

} // namespace

// Runs each test on a fresh main timeline with one combined clip and the dialog already open on
// it. The library module, the work area and the companion creator are made once and shared, so a
// test that changes the library's folders leaves that behind for the next ones. init() and
// cleanup() handle the editor, the clip and the dialog; closeAsWorkArea() does what has to follow
// a closed dialog before the main preview is compared.
class TestTextEditDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_install, m_home;
    std::unique_ptr<QGMTMTemplateModule> m_module;
    // Points into the library of m_module and is not owned here; it becomes invalid when the
    // module is reset.
    QGMTMBaseManager *m_category = nullptr;
    // Registered by address as the process-wide creator, so cleanupTestCase() has to take it out
    // again before m_workArea, its context, goes away.
    QTMResourceExCreator m_companions;
    std::unique_ptr<QGMTimeLineWgt> m_workArea;

    std::unique_ptr<Editor> m_editor;
    // A block on the timeline of m_editor, not owned here. The dialog edits this same block, so
    // changes show in it before OK is pressed.
    QMediaBlockChunk *m_clip = nullptr;
    // Has to be destroyed before m_editor, whose clip and play manager it works on. cleanup() does
    // this explicitly, and the order of the members gives the same result.
    std::unique_ptr<QCombinerMediaEditDlg> m_dialog;
    // The main preview's frame at kAt before the dialog opens: the reference for "restored" and
    // for "changed".
    QImage m_first;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void editRenamesAndOkReachesTheMainPreview();
    void noAfterUndoAndRedoRestoresExactly();
    void cleanStackClosesWithoutAsking();
    void cancelInThePromptKeepsEditing();
    void spaceTogglesPlayWhileAButtonHasFocus();
    void addedVideoCarriesNoSound();
    void addTextButtonAddsTheDefaultText();
    void gestureWindowFollowsTheDialog();
    void zoomStepsMoveTheSliderByFour();
    void selectionAndDoubleClick();
    void libraryColumnListsTheAnimations();
    void draggedAnimationFillsTheDragItem();
    void dragIconStepsAsideOverTheMiniTimeline();
    void maximiseAndRestoreButtons();
    void saveAsCustom();
    void saveAsCustomRefusesNamesLeavingTheFolder_data();
    void saveAsCustomRefusesNamesLeavingTheFolder();

private:
    // Valid only while m_dialog is set.
    QMainCombinerWgt *body() const { return m_dialog->combinerWidget(); }
    void openDialog();
    void closeAsWorkArea();
    // Selects the text block and types words into the attribute panel's text box, then leaves the box.
    void typeText(const QList<QVariant> &keys);
    // Reads the words from the clip's own block, not from the dialog's widgets, so it also works
    // after the dialog has closed.
    QString innerText() const;
};

// Builds a small library in a temporary install folder: one empty category for saved combinations
// and two that link to installed resources. The creator gets its context before it is registered,
// and the install folder is set before the configuration is read.
void TestTextEditDialog::initTestCase()
{
    QVERIFY(m_install.isValid() && m_home.isValid());
    vlEngineInit(0);
    registerMediaInfoType();
    QVERIFY(QFile::exists(userMedia().video) && QFile::exists(userMedia().picture));
    m_workArea.reset(new QGMTimeLineWgt);
    m_companions.setContext(m_workArea.get());
    QGMTMBaseResourceFileCreator::setInstance(&m_companions);
    // Set before the module is made and before customFolder() is asked for, so that paths derived
    // from HOME lie in the temporary folder and not in the home of whoever runs the tests.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    const QString config = m_install.path() + "/template_module_config.xml";
    QVERIFY(writeText(config, "<Root><Item><TemplateName>Text combinations</TemplateName>"
                              "<CategoryId>TextCombiner</CategoryId><TemplateType>TextCombiner</TemplateType>"
                              "<ResourceDir>TextCombiner</ResourceDir><Visible>1</Visible><ListMode>0</ListMode>"
                              "</Item><Item><TemplateName>Opening and closing</TemplateName>"
                              "<CategoryId>TextHeadTail</CategoryId><TemplateType>TextHeadTail</TemplateType>"
                              "<ResourceDir>TextHeadTail</ResourceDir><Visible>1</Visible><ListMode>0</ListMode>"
                              "</Item><Item><TemplateName>Text styles</TemplateName><CategoryId>Text</CategoryId>"
                              "<TemplateType>Text</TemplateType><ResourceDir>Text</ResourceDir><Visible>1</Visible>"
                              "<ListMode>0</ListMode></Item></Root>"));
    // The folder stays empty: the first category starts without installed items.
    QDir().mkpath(m_install.path() + "/library/TextCombiner");
    // The opening and closing animations are the installed ones.
    QVERIFY(QFile::link(QStringLiteral(CB_INSTALL_DIR "/library/TextHeadTail"),
                        m_install.path() + "/library/TextHeadTail"));
    QVERIFY(QFile::link(QStringLiteral(CB_INSTALL_DIR "/library/Text"), m_install.path() + "/library/Text"));
    m_module.reset(new QGMTMTemplateModule);
    m_module->templateManager()->setInstallFolder(m_install.path());
    m_module->initConfigData(config, QString());
    m_module->setImportFormats(QStringLiteral("*.mp4 *.png"), QStringLiteral("media (*.mp4 *.png)"));
    // Searched after initConfigData(), which receives the description of the categories. The save
    // tests use this category's custom folder.
    m_category = categoryOfType(m_module->templateWidget(), 4096);
    QVERIFY(m_category);
    QVERIFY(QDir().mkpath(m_category->customFolder()));
}

void TestTextEditDialog::cleanupTestCase()
{
    // The global pointer is cleared first, then the module and the work area go, so nothing can
    // reach the creator while its context is being destroyed.
    QGMTMBaseResourceFileCreator::setInstance(nullptr);
    m_module.reset();
    m_workArea.reset();
}

// Renders the reference frame before the dialog opens, so no effect of the dialog can get into it.
void TestTextEditDialog::init()
{
    m_editor = std::make_unique<Editor>();
    // The comparison editor in editRenamesAndOkReachesTheMainPreview() uses the same play type,
    // which keeps the frames of both comparable.
    m_editor->play->setPlayType(2, false);
    m_clip = m_editor->place(m_editor->userTracks(1).first(), combination(m_editor->format(), "Hallo"), 0);
    QVERIFY(m_clip);
    // The picture and the text; tests count added blocks from here.
    QCOMPARE(inner(m_clip).size(), 2);
    m_first = render(m_editor->play.get(), kAt);
    QVERIFY(!m_first.isNull());
    openDialog();
}

// Also serves tests that leave the dialog open, by design or after a failed check.
void TestTextEditDialog::cleanup()
{
    if (m_dialog && m_dialog->isVisible()) {
        // Closing a changed dialog asks about the changes and waits in the box's loop. Without
        // this answer the run would stop there.
        BoxAnswer no([](QGMMessageBox *box) { clickBox(box, QStringLiteral("No")); });
        m_dialog->close();
    }
    // The dialog goes first because it uses the clip and the play manager. The global undo context
    // is then emptied, as it may still point at the dialog's undo manager or at the editor's
    // timeline, and the editor goes last.
    m_dialog.reset();
    undoContext()->undoManager = nullptr;
    undoContext()->timeline = nullptr;
    m_clip = nullptr;
    m_editor.reset();
}

// As the work area: library, look, clip, volume, then the modal run.
void TestTextEditDialog::openDialog()
{
    m_dialog = std::make_unique<QCombinerMediaEditDlg>(m_editor->format());
    body()->setResourceManager(m_module.get());
    QMainCombinerWgt::copyTimelineLook(body()->timeline(), m_editor->timeline.get());
    body()->applyCompactLook();
    body()->setCombinedClip(m_editor->play.get(), m_clip);
    m_dialog->setVolume(80);
    m_dialog->move(20, 20);
    // open() is modal but returns at once, unlike exec(), so the test itself can drive the dialog.
    m_dialog->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    // Opening has switched the global undo context to the dialog's own manager; closeAsWorkArea()
    // switches it back.
    QCOMPARE(undoContext()->undoManager, body()->undoManager());
    QCOMPARE(body()->combinedClip(), m_clip);
    // A clean stack is what lets an unchanged dialog close without a question, so opening must not
    // record anything.
    QVERIFY(body()->undoStack()->isClean());
}

// Repeats what the caller of the dialog has to do after it closed: take the undo context back and
// refresh the clip in the main play manager. Frames of the main preview are rendered after this
// call, so that they show the clip as the dialog left it.
void TestTextEditDialog::closeAsWorkArea()
{
    QTRY_VERIFY(!m_dialog->isVisible());
    undoContext()->undoManager = nullptr;
    undoContext()->timeline = m_editor->timeline.get();
    m_editor->play->refreshBlockData(m_clip);
}

QString TestTextEditDialog::innerText() const
{
    QMediaBlockChunk *text = innerOfType(m_clip, TLMediaText);
    QTextSettingData t;
    if (!text || !text->mediaSettings() || !text->mediaSettings()->textSetting(t))
        return QStringLiteral("<none>");
    return QString::fromUtf8(t.text);
}

// Expects the block to hold "Hallo" still, so a test calls it before other edits of the text.
// Strings are typed character by character, integers are sent as Qt::Key values: {"Neu",
// Key_Return, "Text"} gives "Neu\nText".
void TestTextEditDialog::typeText(const QList<QVariant> &keys)
{
    QMediaBlockChunk *text = innerOfType(m_clip, TLMediaText);
    QVERIFY(text);
    // The state is set directly on the block, so the selection signal has to be sent by hand for
    // the dialog to make it the current clip and fill the panel.
    text->setCheckState(2);
    body()->timeline()->trackManager(false)->emitBlockSelectChangeSignal();
    QCOMPARE(body()->currentClip(), text);
    auto *page = qobject_cast<QTextSetWgt *>(body()->attributeEditor()->page(QAB::TextAttribute));
    QVERIFY(page);
    QGMBaseTextEdit *edit = page->fontModule()->textControl()->textEdit()->textEdit();
    QCOMPARE(edit->toPlainText(), QStringLiteral("Hallo"));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // With everything selected the first key replaces the old words instead of adding to them.
    edit->selectAll();
    for (const QVariant &k : keys) {
        if (k.type() == QVariant::String)
            QTest::keyClicks(edit, k.toString());
        else
            QTest::keyClick(edit, Qt::Key(k.toInt()));
    }
    // Leaving the box ends the edit. Callers then find a single entry on the undo stack, however
    // many keys were typed.
    body()->timeline()->trackView()->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
}

// Follows one edit through the dialog: block name, undo stack, the dialog's preview, then OK and
// the main preview. The last frame is compared with a combination built from scratch with the same
// words, which shows that editing leads to the same picture as creating.
void TestTextEditDialog::editRenamesAndOkReachesTheMainPreview()
{
    QMediaBlockChunk *text = innerOfType(m_clip, TLMediaText);
    QCOMPARE(QString::fromStdString(text->chunkName()), QStringLiteral("Hallo"));
    typeText({QStringLiteral("Neu"), int(Qt::Key_Return), QStringLiteral("Text")});
    QCOMPARE(innerText(), QStringLiteral("Neu\nText"));
    // The block is named after its text, the line break as a blank.
    QCOMPARE(QString::fromStdString(text->chunkName()), QStringLiteral("Neu Text"));
    QVERIFY(!body()->undoStack()->isClean());
    // The dialog's preview draws the new words.
    const QImage editing = render(body()->playManager(), kAt);
    // 0.2 is a low bar, since the text covers a small part of the canvas: it corresponds to about
    // 0.08 % of the pixels turning from black to white (0.2 / 255).
    QVERIFY2(meanDifference(editing, m_first) > 0.2, qPrintable(QString::number(meanDifference(editing, m_first))));
    QTest::qWait(200);
    m_dialog->screen()->grabWindow(0, m_dialog->x(), m_dialog->y(), m_dialog->width(), m_dialog->height())
        .save(QStringLiteral(CB_BINARY_DIR "/text_edit_dialog.png"));

    QTest::mouseClick(m_dialog->okButton(), Qt::LeftButton);
    closeAsWorkArea();
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QCOMPARE(innerText(), QStringLiteral("Neu\nText"));
    const QImage after = render(m_editor->play.get(), kAt);
    after.save(QStringLiteral(CB_BINARY_DIR "/text_edit_after_ok.png"));

    // The same combination made directly with the new words.
    Editor direct;
    direct.play->setPlayType(2, false);
    QMediaBlockChunk *made = direct.place(direct.userTracks(1).first(), combination(direct.format(), "Neu\nText"), 0);
    QVERIFY(made);
    const QImage expected = render(direct.play.get(), kAt);
    expected.save(QStringLiteral(CB_BINARY_DIR "/text_edit_direct.png"));
    // The two limits belong together: close to the directly made frame and clearly away from the
    // old one. The first alone could pass if the words hardly showed.
    QVERIFY2(meanDifference(after, expected) < 0.5, qPrintable(QString::number(meanDifference(after, expected))));
    QVERIFY(meanDifference(after, m_first) > 0.2);
}

// Undo and redo are run twice, by keyboard and on the stack, so the discard starts from a redone
// edit and not from a fresh one.
void TestTextEditDialog::noAfterUndoAndRedoRestoresExactly()
{
    typeText({QStringLiteral("Anders")});
    QUndoStack *stack = body()->undoStack();
    QCOMPARE(stack->count(), 1);
    QTest::keySequence(body()->timeline()->trackView(), QKeySequence(QKeySequence::Undo));
    QCOMPARE(innerText(), QStringLiteral("Hallo"));
    QTest::keySequence(body()->timeline()->trackView(), QKeySequence(QKeySequence::Redo));
    QCOMPARE(innerText(), QStringLiteral("Anders"));
    // The pair leaves the words at "Anders" and the stack one step away from clean, so cancelling
    // must ask.
    stack->undo();
    stack->redo();

    BoxAnswer no([](QGMMessageBox *box) { clickBox(box, QStringLiteral("No")); });
    QTest::mouseClick(m_dialog->cancelButton(), Qt::LeftButton);
    closeAsWorkArea();
    QCOMPARE(no.seen, 1);
    // The box's text contains the line breaks of its wrapping; simplified() turns them into blanks
    // so the sentence can be compared.
    QCOMPARE(no.texts.first().simplified(),
             QStringLiteral("The test has been modified, do you want to save the changes?"));
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QCOMPARE(innerText(), QStringLiteral("Hallo"));
    QCOMPARE(inner(m_clip).size(), 2);
    // Compared pixel for pixel and not with a tolerance: after "No" the clip must render just as
    // before the dialog.
    QCOMPARE(render(m_editor->play.get(), kAt), m_first);
}

void TestTextEditDialog::cleanStackClosesWithoutAsking()
{
    // Expected not to run. If a box came up after all, closing it lets the test reach the check of
    // seen instead of hanging.
    BoxAnswer any([](QGMMessageBox *box) { box->close(); });
    QTest::mouseClick(m_dialog->closeButton(), Qt::LeftButton);
    closeAsWorkArea();
    QCOMPARE(any.seen, 0);
    QCOMPARE(innerText(), QStringLiteral("Hallo"));
    QCOMPARE(render(m_editor->play.get(), kAt), m_first);
}

void TestTextEditDialog::cancelInThePromptKeepsEditing()
{
    typeText({QStringLiteral("Bleibt")});
    QCOMPARE(body()->undoStack()->count(), 1);
    {
        // The inner scope ends this answer before the "Yes" below is set up. With both timers
        // alive, either could answer the second box.
        BoxAnswer cancel([](QGMMessageBox *box) {
            box->screen()->grabWindow(0, box->x(), box->y(), box->width(), box->height())
                .save(QStringLiteral(CB_BINARY_DIR "/text_edit_close_prompt.png"));
            clickBox(box, QStringLiteral("Cancel"));
        });
        // Escape takes the same way as closing: with a changed stack it leads to the prompt.
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QTRY_COMPARE(cancel.seen, 1);
    }
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(innerText(), QStringLiteral("Bleibt"));
    QCOMPARE(body()->undoStack()->count(), 1);
    QVERIFY(body()->undoStack()->canUndo());
    // After "Cancel" the undo history must still work, not merely be counted.
    body()->OnUndo();
    QCOMPARE(innerText(), QStringLiteral("Hallo"));

    // Yes keeps what is there now.
    body()->OnRedo();
    // The stack is dirty again after the redo, so close() asks once more and returns after the
    // answer.
    BoxAnswer yes([](QGMMessageBox *box) { clickBox(box, QStringLiteral("Yes")); });
    m_dialog->close();
    closeAsWorkArea();
    QCOMPARE(yes.seen, 1);
    QCOMPARE(innerText(), QStringLiteral("Bleibt"));
}

void TestTextEditDialog::spaceTogglesPlayWhileAButtonHasFocus()
{
    QTLPlayWidget *player = body()->player();
    QVERIFY(!player->isPlaying());
    // Keyboard focus needs an active window.
    m_dialog->activateWindow();
    m_dialog->cancelButton()->setFocus();
    QTRY_VERIFY(m_dialog->cancelButton()->hasFocus());
    // A focused button normally takes Space as a click, which on Cancel would close the dialog.
    // The checks of isVisible() after each press show that the key went to the player instead.
    QTest::keyClick(m_dialog->cancelButton(), Qt::Key_Space);
    QTRY_VERIFY(player->isPlaying());
    QVERIFY(m_dialog->isVisible());
    QTest::keyClick(m_dialog->cancelButton(), Qt::Key_Space);
    QTRY_VERIFY(!player->isPlaying());
    QVERIFY(m_dialog->isVisible());
}

void TestTextEditDialog::addedVideoCarriesNoSound()
{
    const int before = inner(m_clip).size();
    body()->addFiles({userMedia().video});
    // Waits up to 20 s, as the block need not be there when addFiles() returns.
    QTRY_COMPARE_WITH_TIMEOUT(inner(m_clip).size(), before + 1, 20000);
    QMediaBlockChunk *video = innerOfType(m_clip, TLMediaVideo);
    QVERIFY(video);
    // The sound is checked in both places that describe it, the block and its media info; the
    // picture part must remain.
    QVERIFY(!video->hasAudio());
    QVERIFY(video->variantData().canConvert<QBaseMediaInfo>());
    QVERIFY(!video->variantData().value<QBaseMediaInfo>().mHasAudio);
    QVERIFY(video->hasVideo());
    // The add is recorded on the dialog's stack.
    QVERIFY(!body()->undoStack()->isClean());
}

void TestTextEditDialog::addTextButtonAddsTheDefaultText()
{
    // The button depends on a default text in the library, which comes from the linked Text
    // folder.
    QVERIFY(m_module->templateWidget()->getTextDefaultResources());
    const QList<QMediaBlockChunk *> old = inner(m_clip);
    const int before = old.size();
    QTest::mouseClick(body()->addTextButton(), Qt::LeftButton);
    QCOMPARE(inner(m_clip).size(), before + 1);
    QMediaBlockChunk *added = nullptr;
    // The new block is found by comparing with the earlier list, because innerOfType() could
    // return the old text.
    for (QMediaBlockChunk *c : inner(m_clip))
        if (!old.contains(c))
            added = c;
    QVERIFY(added);
    QCOMPARE(added->mediaType(), int(TLMediaText));
    QVERIFY(!added->hasAudio());
    QCOMPARE(QString::fromStdString(added->chunkName()), QMainCombinerWgt::textBlockName(added));
    QVERIFY(!added->chunkName().empty());
    // The add is undone through the dialog's stack.
    QVERIFY(body()->undoStack()->canUndo());
    // Undoes until the stack is empty, so the test does not depend on how many commands an added
    // text takes.
    while (body()->undoStack()->canUndo())
        body()->OnUndo();
    QCOMPARE(inner(m_clip).size(), before);

    // Without a library nothing is added.
    body()->setResourceManager(nullptr);
    QTest::mouseClick(body()->addTextButton(), Qt::LeftButton);
    QCOMPARE(inner(m_clip).size(), before);
}

void TestTextEditDialog::gestureWindowFollowsTheDialog()
{
    // Positions are compared in screen coordinates, so the player's corner is mapped to global
    // before the two rectangles meet.
    QWidget *overlay = body()->gestureWindow();
    QTRY_VERIFY(overlay->isVisible());
    const auto overPlayer = [this, overlay] {
        QWidget *player = body()->player();
        const QRect screen(player->mapToGlobal(QPoint(0, 0)), player->size());
        return screen.contains(overlay->geometry());
    };
    QTRY_VERIFY(overPlayer());
    const QPoint start = overlay->pos();
    m_dialog->move(m_dialog->pos() + QPoint(40, 25));
    // The overlay must move by just the dialog's shift; a retry is needed because the window
    // manager moves the dialog asynchronously.
    QTRY_COMPARE(overlay->pos(), start + QPoint(40, 25));
    QVERIFY(overPlayer());
}

void TestTextEditDialog::zoomStepsMoveTheSliderByFour()
{
    QGMBaseSlider *slider = body()->zoomSlider();
    QTimeTickView *ruler = body()->timeline()->timeTickView();
    // From 400 one step in gives 404, and the two steps out further down give 400 and then 396,
    // below the starting point, so the zoom must end smaller than at first.
    slider->setValue(400.0);
    const double zoom = ruler->zoomFactor();
    emit ruler->emitZoomIn();
    QCOMPARE(slider->value(), 404.0);
    QVERIFY(ruler->zoomFactor() > zoom);
    // The ruler follows the slider exactly as the slider mapping gives it.
    QTimeTickView reference;
    // The mapping depends on the reference duration, so the second ruler takes it over before it
    // is given the slider range and the value 404. The factors are compared by ratio, which makes
    // the tolerance independent of their size.
    reference.setReferenceDuration(ruler->referenceDuration());
    reference.setZoomFromSlider(0, 800, 0, 404);
    QVERIFY(qAbs(ruler->zoomFactor() / reference.zoomFactor() - 1.0) < 1e-5);
    emit ruler->emitZoomOut();
    emit ruler->emitZoomOut();
    QCOMPARE(slider->value(), 396.0);
    QVERIFY(ruler->zoomFactor() < zoom);
}

void TestTextEditDialog::selectionAndDoubleClick()
{
    QMediaBlockChunk *text = innerOfType(m_clip, TLMediaText);
    QMediaBlockChunk *picture = innerOfType(m_clip, TLMediaPhoto);
    QTrackManager *tracks = body()->timeline()->trackManager(false);
    text->setCheckState(2);
    tracks->emitBlockSelectChangeSignal();
    QCOMPARE(body()->currentClip(), text);
    QVERIFY(body()->attributeEditor()->currentSettings());
    // Two blocks: no current clip, and the panel edits nothing.
    picture->setCheckState(2);
    // The text is still selected, so the picture makes it two.
    tracks->emitBlockSelectChangeSignal();
    QCOMPARE(body()->currentClip(), static_cast<QMediaBlockChunk *>(nullptr));
    QVERIFY(!body()->attributeEditor()->currentSettings());

    // A double click pauses and puts the play head at the block's start.
    text->setStartTime(1500000);
    QTLPlayWidget *player = body()->player();
    // Playback has to be running first, otherwise the pause could not be seen. The block was moved
    // to 1500000 because a play head at 0 would prove nothing.
    player->OnPlay();
    QTRY_VERIFY(player->isPlaying());
    body()->doubleClickChunk(text);
    QTRY_VERIFY(!player->isPlaying());
    QCOMPARE(body()->timeline()->playControl()->playTime(), qint64(1500000));
}

void TestTextEditDialog::libraryColumnListsTheAnimations()
{
    QGMHaedTailMediaPreviewWgt *column = body()->libraryColumn();
    QVERIFY(column->isVisible());
    QVERIFY(!column->rows().isEmpty());
    // The column is 300 px wide and as high as the editor; the preview beside it starts at 301,
    // checked at the end.
    QCOMPARE(column->geometry(), QRect(0, 0, 300, body()->height()));
    QCOMPARE(column->title()->label()->text(), QStringLiteral("Animation"));
    QVERIFY(!column->title()->label()->font().bold());
    QVERIFY(column->tableWidget() && column->tableWidget()->view());
    QCOMPARE(column->tableWidget()->view()->selectionMode(), QAbstractItemView::SingleSelection);
    // The tool row's type button, search box and view button lie side by side inside it, none cut off.
    auto *tool = qobject_cast<QGMPreviewTool *>(column->previewTool());
    QVERIFY(tool && tool->isVisible());
    QCOMPARE(tool->height(), 40);
    const QRect type = tool->typeButton()->geometry();
    const QRect search = tool->searchEdit()->geometry();
    const QRect style = tool->listStyleButton()->geometry();
    QVERIFY(type.left() >= 0 && style.right() < tool->width());
    // QRect::right() is left + width - 1, so neighbours that touch still pass: a button from 0
    // with width 100 has right 99, and a box starting at 100 is accepted.
    QVERIFY2(type.right() < search.left() && search.right() < style.left(),
             qPrintable(QStringLiteral("%1 %2 %3 in %4").arg(type.right()).arg(search.left()).arg(style.left())
                            .arg(tool->width())));
    // Without a library there is nothing to list.
    body()->setResourceManager(nullptr);
    // Taking the library away hides the column but must not move the preview.
    QVERIFY(!column->isVisible());
    // The preview starts right of the column.
    QCOMPARE(body()->player()->parentWidget()->geometry().left(), 301);
}

void TestTextEditDialog::draggedAnimationFillsTheDragItem()
{
    QGMHaedTailMediaPreviewWgt *column = body()->libraryColumn();
    QVERIFY(!column->rows().isEmpty());
    QGMTMIResources *animation = column->rows().first()->resourceInfo();
    QVERIFY(animation);
    QTLHeadTailEventFilter *filter = body()->timeline()->trackView()->headTailEventFilter();
    // The filter's own item: handleDragEnter() fills this object, so the pointer is fetched once
    // and read after each step.
    QEffectHeadTailChunk *item = filter->createHeadTailChunk();
    {
        // The mime data carries an encoded number, while the resource list stays in this process
        // under that token. The token object must therefore live as long as the drag; its end at
        // the closing brace makes the number unknown.
        QGMDragToken token(QVariant::fromValue(QGMTMResourceList{animation}));
        QMimeData mime;
        mime.setData(filter->name(), QGMDragTokenRegistry::encode(token.token()));
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(filter->handleDragEnter(&enter, column));
        QCOMPARE(item->mediaType(), 4);
        QVERIFY(item->duration() > 0);
        QVERIFY(!item->chunkName().empty());
        QVERIFY(blockResource(item));
        QDragLeaveEvent leave;
        filter->handleDragLeave(&leave);
    }
    // A token this process never handed out (or one already released) fills nothing.
    item->resetItem();
    for (quint64 token : {quint64(0x1234567), quint64(1)}) {
        QMimeData foreign;
        // The item was reset before, so a duration of 0 means that the unknown token was looked up
        // and nothing was filled in.
        foreign.setData(filter->name(), QGMDragTokenRegistry::encode(token));
        body()->trackViewDragAddHeadTail(&foreign);
        QCOMPARE(item->duration(), qint64(0));
    }
}

// A library drag that enters the mini timeline shows its item in the rows: the floating indicator hides, and
// follows the cursor again once the drag leaves.
void TestTextEditDialog::dragIconStepsAsideOverTheMiniTimeline()
{
    QGMHaedTailMediaPreviewWgt *column = body()->libraryColumn();
    QVERIFY(!column->rows().isEmpty());
    QGMTMIResources *animation = column->rows().first()->resourceInfo();
    // Enabled before the indicator is asked for. Both are process-wide, hence the clean-up at the
    // end.
    QGMTMMotionIconForm::setIconEnabled(true);
    QGMTMMotionIconForm *icon = QGMTMMotionIconForm::instance(body());
    QVERIFY(icon);
    icon->startFollow();
    QTRY_VERIFY(icon->isVisible());
    QTLHeadTailEventFilter *filter = body()->timeline()->trackView()->headTailEventFilter();
    // Declared in the function's scope so that it outlasts both the enter and the leave event.
    QGMDragToken token(QVariant::fromValue(QGMTMResourceList{animation}));
    QMimeData mime;
    mime.setData(filter->name(), QGMDragTokenRegistry::encode(token.token()));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(filter->handleDragEnter(&enter, column));
    QVERIFY(!icon->isVisible());
    // It stays hidden while the drag moves over the rows (its timer would show it again).
    QTest::qWait(50);
    QVERIFY(!icon->isVisible());
    QDragLeaveEvent leave;
    QVERIFY(filter->handleDragLeave(&leave));
    QTRY_VERIFY(icon->isVisible());
    // Removes the shared indicator so it cannot follow the cursor into later tests. instance()
    // without a parent must then return null and not make a new one.
    QGMTMMotionIconForm::destroyIcon();
    QVERIFY(!QGMTMMotionIconForm::instance());
}

void TestTextEditDialog::maximiseAndRestoreButtons()
{
    QVERIFY(m_dialog->maximizeButton()->isVisible());
    QVERIFY(!m_dialog->restoreButton()->isVisible());
    QTest::mouseClick(m_dialog->maximizeButton(), Qt::LeftButton);
    QTRY_VERIFY(m_dialog->restoreButton()->isVisible());
    QVERIFY(!m_dialog->maximizeButton()->isVisible());
    // 1100 is the dialog's normal width, which restoring brings back below.
    QTRY_VERIFY(m_dialog->width() > 1100);
    // The editor fills the dialog less the title and button bands.
    QCOMPARE(body()->geometry(), QRect(1, 31, m_dialog->width() - 2, m_dialog->height() - 82));
    QTest::mouseClick(m_dialog->restoreButton(), Qt::LeftButton);
    QTRY_COMPARE(m_dialog->size(), QSize(1100, 690));
    QVERIFY(m_dialog->maximizeButton()->isVisible());
    // "Save As Custom" is at least 120 px and as wide as its text.
    QGMBaseButton *save = m_dialog->saveAsCustomButton();
    // With the 20 px of padding, a text of 90 px stays at the minimum of 120, while one of 110 px
    // gives 130.
    QCOMPARE(save->width(), qMax(120, save->fontMetrics().horizontalAdvance(save->text()) + 20));
    // A longer (translated) text widens it.
    save->setText(QStringLiteral("Als eigene Textvorlage speichern"));
    // The text change alone is not relied on to arrange the buttons again; growing the dialog by
    // one pixel forces a resize event.
    m_dialog->resize(1101, 690);
    QTRY_COMPARE(save->width(), save->fontMetrics().horizontalAdvance(save->text()) + 20);
    QVERIFY(save->width() > 120);
    QCOMPARE(save->x(), 21);
    // The last - 1 comes from QRect::right() being inclusive: at a width of 1101 the button's last
    // pixel is 1079, which leaves 21 px free, the same margin as at the left.
    QCOMPARE(m_dialog->cancelButton()->geometry().right(), m_dialog->width() - 21 - 1);
}

void TestTextEditDialog::saveAsCustom()
{
    const QString base = m_category->customFolder();
    // Both names are taken in advance, so the dialog has to offer the next free one, "My Preset2".
    QVERIFY(QDir(base).mkpath("My Preset") && QDir(base).mkpath("My Preset1"));
    QString offered;
    bool accepted = false;
    // Acts once, on the first box with a name field. The flag keeps a later tick from repeating
    // the click while that box is still visible.
    BoxAnswer ok([&](QGMMessageBox *box) {
        auto *edit = box->findChild<QGMLineEdit *>();
        if (!edit || accepted)
            return;
        offered = edit->text();
        accepted = true;
        // The whole message fits the fixed 450 px box, wrapped within the width of the name field.
        QCOMPARE(box->width(), 450);
        QVERIFY2(box->textSize().width() <= edit->width(), qPrintable(box->wrappedText()));
        QVERIFY(box->wrappedText().contains(QStringLiteral("\"Custom\"")));
        box->screen()->grabWindow(0, box->x(), box->y(), box->width(), box->height())
            .save(QStringLiteral(CB_BINARY_DIR "/text_edit_save_as_custom.png"));
        clickBox(box, QStringLiteral("OK"));
    });
    // Returns after the box has been closed, so the files can be checked directly.
    QTest::mouseClick(m_dialog->saveAsCustomButton(), Qt::LeftButton);
    QCOMPARE(offered, QStringLiteral("My Preset2"));
    const QString folder = base + "/My Preset2";
    QVERIFY(QFile::exists(folder + "/config.xml"));
    const QImage thumbnail(folder + "/thumbnail.jpg");
    QVERIFY(!thumbnail.isNull());
    QVERIFY(thumbnail.width() <= 320 && thumbnail.height() <= 180);
    // Together with the line above: scaled to fit 320 x 180 with at least one side reaching its
    // limit. A 16:9 frame gives 320 x 180, a 4:3 frame 240 x 180.
    QVERIFY(thumbnail.width() == 320 || thumbnail.height() == 180);
    QVERIFY2(QImageReader(folder + "/thumbnail.jpg").format() == "jpeg", "not a JPEG");
    thumbnail.save(QStringLiteral(CB_BINARY_DIR "/text_edit_thumbnail.png"));

    // The library lists it among the user's items.
    QGMTMBaseResources *listed = nullptr;
    // Nodes without a resource are skipped; title() is read from the resource and not from the
    // node.
    for (QGMTMDataNode *node : m_category->nodes())
        if (node->resourceInfo() && node->resourceInfo()->title() == QStringLiteral("My Preset2"))
            listed = node->resourceInfo();
    QVERIFY(listed);
    QVERIFY2(listed->typeLeaf().contains(QStringLiteral("Custom")) || listed->id().contains(QStringLiteral("Custom")),
             qPrintable(listed->typeLeaf() + " " + listed->id()));
    // Its thumbnail is the JPEG the dialog took, not a file that was never written.
    QCOMPARE(QFileInfo(listed->thumbnailPath()).canonicalFilePath(),
             QFileInfo(folder + "/thumbnail.jpg").canonicalFilePath());
    QVERIFY(!QImage(listed->thumbnailPath()).isNull());
    // Saving changes nothing the dialog would have to discard.
    QVERIFY(m_dialog->isVisible());
}

void TestTextEditDialog::saveAsCustomRefusesNamesLeavingTheFolder_data()
{
    // Each row is a name that must be turned down: one pointing above the folder, one below it,
    // one with a leading dot and one with a control character.
    QTest::addColumn<QString>("typed");
    QTest::newRow("parent") << "../x";
    QTest::newRow("sub-folder") << "a/b";
    QTest::newRow("hidden") << ".x";
    QTest::newRow("control") << "a\u0007b";
}

void TestTextEditDialog::saveAsCustomRefusesNamesLeavingTheFolder()
{
    QFETCH(QString, typed);
    const QString base = m_category->customFolder();
    // The parent folder is listed too, because "../x" would land there and not in the custom
    // folder. The Hidden flag is needed for ".x" to show up in the lists.
    const QDir parent = QFileInfo(base).dir();
    const QStringList parentBefore = parent.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QStringList baseBefore = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // 0 waits for the name box, 1 for the notice, 2 means both were seen. A box that does not fit
    // the current step is left alone.
    int step = 0;
    QString notice;
    BoxAnswer answer([&](QGMMessageBox *box) {
        if (auto *edit = box->findChild<QGMLineEdit *>(); edit && step == 0) {
            // Advanced before the click, since the notice may come up while the click is still
            // being handled.
            ++step;
            edit->setText(typed);
            clickBox(box, QStringLiteral("OK"));
        } else if (step == 1) {
            ++step;
            notice = box->wrappedText();
            box->close();
        }
    });
    QTest::mouseClick(m_dialog->saveAsCustomButton(), Qt::LeftButton);
    // Reaching 2 proves that the refusal was shown to the user and the name not silently dropped.
    QCOMPARE(step, 2);
    QVERIFY2(notice.contains(QStringLiteral("cannot")), qPrintable(notice));
    QCOMPARE(parent.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), parentBefore);
    QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), baseBefore);
}

int main(int argc, char **argv)
{
    // Started before QApplication, which connects to the display in its constructor, and declared
    // first so that it is destroyed last, after the application has let go of it.
    X11TestDisplay display;
    // Without the display and its window manager the activation, move and maximise checks cannot
    // work, so the program ends with an error and not with skipped tests.
    if (!display.start(true, "1400x900x24")) {
        qWarning("cannot start Xvfb with openbox");
        return 1;
    }
    QApplication app(argc, argv);
    TestTextEditDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_text_edit_dialog.moc"
