// The combined clip's page: one module per inner text clip, each editing only its own clip's words,
// re-rendering the combined clip, with undo that finds its module again after the page was rebuilt.

#include "attributes/QAttributeCombinedText.h"
#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeObservers.h"
#include "attributes/QAttributeSetPanels.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QTextUndoCommans.h"
#include "tests/attributes/TextPageFixture.h"
#include "timeline/model/QTLCombinedData.h"
#include "widgets/QGMTextEdit.h"

// Drives the real attribute editor with simulated key presses and checks the words stored in the
// inner clips, the clips announced for refresh and the undo stack. Each test starts with select(),
// which builds a timeline with one combined clip holding the texts "Top" and "Low", shows the
// editor and selects that clip. A key press then goes through a module's editor into its clip's
// text record, the editor emits its refresh signal, and the play manager renders again. Leaving
// the text editor is what puts a command on the stack, so focus changes are part of the input.
class TestCombinedTextPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void modulesForTheTextsLastTrackFirst();
    void typingChangesOnlyItsOwnClip();
    void modulesKeepTheirOwnStartAndCommand();
    void undoAfterTheRebuildFindsTheModule();

private:
    void select();
    // Entry 0 of the page's module list is not a text module, so text module i sits at i + 1. An
    // index past the end gives a null pointer, because value() returns a default and the cast
    // passes null on.
    QAttributeCombinedText *module(int i) const
    {
        return qobject_cast<QAttributeCombinedText *>(m_panel->modules().value(i + 1));
    }
    // Reads the clip's own record rather than the editor widget, so a comparison shows what was
    // really written.
    QString words(QMediaBlockChunk *clip) const
    {
        QTextSettingData t;
        clip->mediaSettings()->textSetting(t);
        return QString::fromUtf8(t.text);
    }
    // Types at the end of a module's editor, then leaves it.
    void typeInto(QAttributeCombinedText *m, const QString &keys);

    // Declared before the editor, so the editor is destroyed first even without cleanup(); it is
    // attached to this fixture's objects.
    std::unique_ptr<AttributePanelFixture> m_fx;
    std::unique_ptr<QAttributeEditor> m_editor;
    QMediaBlockChunk *m_combined = nullptr;
    QMediaBlockChunk *m_first = nullptr;  // on the first inner track
    QMediaBlockChunk *m_second = nullptr; // on the second
    QTextCombinedSetWgt *m_panel = nullptr;
    // Clips named by the refresh signal, in the order of arrival and with repeats kept, so the
    // size counts the refreshes. Tests clear it just before the step they measure.
    QList<QMediaBlockChunk *> m_refreshed;
};

void TestCombinedTextPage::initTestCase()
{
    vlEngineInit(-1);
    registerMediaInfoType();
}

void TestCombinedTextPage::cleanup()
{
    // The editor goes before the fixture, since it is attached to the fixture and its refresh
    // signal leads to the fixture's play manager.
    m_editor.reset();
    m_fx.reset();
    m_refreshed.clear();
}

void TestCombinedTextPage::select()
{
    m_fx = std::make_unique<AttributePanelFixture>();
    QBaseMediaInfo info;
    info.mType = 15;
    info.mHasVideo = true;
    QVideoSettingData v;
    v.width = v.height = 1.0;
    // The base size of the combined clip's inner canvas is set equal to the fixture's canvas.
    v.extra[0] = AttributePanelFixture::kCanvasW;
    v.extra[1] = AttributePanelFixture::kCanvasH;
    info.setVideoData(v);
    m_combined = TimelineFixture::makeClip(info, TLMediaCombined, 0, 2 * AttributePanelFixture::kSecond, 0,
                                           2 * AttributePanelFixture::kSecond);
    m_combined->setHasVideo(true);
    QCombinerTrackManger inner;
    // Needed just to put text clips into the combined clip. It ends with this function, while the
    // clips it added are used through m_first and m_second for the rest of the test.
    inner.setMediaChunk(m_combined);
    const char *texts[2] = {"Top", "Low"};
    for (int i = 0; i < 2; ++i) {
        QMediaBlockChunk *clip = inner.addCombinedClip(TLMediaText, 2 * AttributePanelFixture::kSecond, 0, 100, 0);
        QBaseMediaInfo t;
        t.mType = 4;
        t.mText = texts[i];
        clip->setVariantData(QVariant::fromValue(t));
        clip->setHasVideo(true); // drawn in the picture
        (i ? m_second : m_first) = clip;
    }
    m_fx->timeline.tracks->addBlockChunk(m_fx->timeline.addTrack(), m_combined);

    m_editor = std::make_unique<QAttributeEditor>();
    QTLPlayManager *manager = m_fx->timeline.manager.get();
    // Connected before the clip is selected. The lambda notes the clip and then passes it to the
    // manager; without that second step the picture taken after typing would not show the new
    // words. With the manager as context object the connection ends when the manager is destroyed.
    connect(m_editor.get(), &QAttributeEditor::emitUiSynchrRefreshData, manager, [this, manager](QMediaBlockChunk *c) {
        m_refreshed << c;
        manager->refreshBlockData(c);
    });
    m_editor->resize(320, 900);
    m_editor->show();
    // The tests depend on keyboard focus, which a widget can get only once its window is on screen
    // and active.
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    m_fx->attach(m_editor.get());
    // Selecting comes after attaching, because the selection is what makes the editor build the
    // combined text page that is looked up next.
    m_fx->subject.setCurrentBlock(m_combined);
    m_panel = qobject_cast<QTextCombinedSetWgt *>(m_editor->page(QAB::CombinedTextAttribute));
    QVERIFY(m_panel);
    QVERIFY(m_first->mediaSettings() && m_second->mediaSettings());
}

void TestCombinedTextPage::typeInto(QAttributeCombinedText *m, const QString &keys)
{
    QGMBaseTextEdit *edit = m->textControl()->textEdit()->textEdit();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, keys);
    // Moving the focus away ends the edit and records the undo command, so the wait below has to
    // succeed before a test looks at the stack.
    m_editor->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
}

void TestCombinedTextPage::modulesForTheTextsLastTrackFirst()
{
    select();
    // Two text modules plus the entry at index 0 that module() skips.
    QCOMPARE(m_panel->modules().size(), 3);
    QCOMPARE(module(0)->title(), QStringLiteral("Text 1"));
    QCOMPARE(module(1)->title(), QStringLiteral("Text 2"));
    // Modules run against the track order: "Top" was added first and has text index 0, yet its
    // module comes second. With two texts, module 0 therefore answers to text index 1 and module 1
    // to text index 0.
    QCOMPARE(module(0)->textController()->textClip(), m_second);
    QCOMPARE(module(1)->textController()->textClip(), m_first);
    QCOMPARE(module(0)->textControl()->textEdit()->textEdit()->toPlainText(), QStringLiteral("Low"));
    QCOMPARE(module(1)->textControl()->textEdit()->textEdit()->toPlainText(), QStringLiteral("Top"));
    // Counted from the first track for the commands.
    QCOMPARE(QTextCombinedSetWgt::textIndexOfModule(module(0)), 1);
    QCOMPARE(QTextCombinedSetWgt::textIndexOfModule(module(1)), 0);
    QCOMPARE(m_panel->moduleForTextIndex(1), module(0));
    QVERIFY(module(0)->isVisible());
    // A language change drops the blank.
    m_panel->retranslate();
    QCOMPARE(module(0)->title(), QStringLiteral("Text1"));
    QCOMPARE(module(1)->title(), QStringLiteral("Text2"));
}

void TestCombinedTextPage::typingChangesOnlyItsOwnClip()
{
    select();
    QGMBaseTextEdit *edit = module(0)->textControl()->textEdit()->textEdit();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->moveCursor(QTextCursor::End);
    // Cleared after the focus change, so that just the refreshes caused by the key presses are
    // counted.
    m_refreshed.clear();
    TextFrame start;
    // Half a second lies well inside the two-second clips, so both texts are in the picture.
    start.data = m_fx->timeline.picture(AttributePanelFixture::kSecond / 2, start.width, start.height);
    int startLit = 0;
    start.litBox(&startLit);
    start.save(QStringLiteral("combinedtext_start.png"));
    QTest::keyClick(edit, Qt::Key_E);
    QCOMPARE(words(m_second), QStringLiteral("Lowe"));
    QCOMPARE(words(m_first), QStringLiteral("Top"));
    // One key press gives one refresh, and it names the inner text clip, not the combined clip
    // around it.
    QCOMPARE(m_refreshed, QList<QMediaBlockChunk *>{m_second});
    QTest::keyClick(edit, Qt::Key_R);
    QCOMPARE(words(m_second), QStringLiteral("Lower"));
    QCOMPARE(m_refreshed.size(), 2);
    TextFrame typed;
    typed.data = m_fx->timeline.picture(AttributePanelFixture::kSecond / 2, typed.width, typed.height);
    int typedLit = 0;
    typed.litBox(&typedLit);
    typed.save(QStringLiteral("combinedtext_typed.png"));
    // The combined clip is drawn again with the longer words.
    QVERIFY(startLit > 0);
    QVERIFY2(typedLit > startLit, qPrintable(QString("%1 -> %2").arg(startLit).arg(typedLit)));
    // The combined clip itself was not written.
    QCOMPARE(m_editor->dataChanger()->editBlock(), m_combined);
    // Two keys were typed and both are already in the record, but the stack stays empty while the
    // editor has the focus. Leaving it yields a single command for the whole edit.
    QVERIFY(m_fx->stack.count() == 0);
    m_editor->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    QCOMPARE(m_fx->stack.count(), 1);
    QCOMPARE(m_fx->stack.text(0), QStringLiteral("Undo Commans:combined Text content"));
}

void TestCombinedTextPage::modulesKeepTheirOwnStartAndCommand()
{
    select();
    typeInto(module(0), QStringLiteral("1"));
    typeInto(module(1), QStringLiteral("2"));
    QCOMPARE(m_fx->stack.count(), 2);
    // The cast is unchecked; it relies on the count above and on both edits having recorded this
    // command type. Commands lie in the order the editors were left, so 0 belongs to "Low" and 1
    // to "Top".
    auto *a = static_cast<const QCombinedTextFontUndoCommans *>(m_fx->stack.command(0));
    auto *b = static_cast<const QCombinedTextFontUndoCommans *>(m_fx->stack.command(1));
    QCOMPARE(a->oldText(), QStringLiteral("Low"));
    QCOMPARE(a->newText(), QStringLiteral("Low1"));
    QCOMPARE(b->oldText(), QStringLiteral("Top"));
    QCOMPARE(b->newText(), QStringLiteral("Top2"));
    // An edit that ends on its start words records nothing.
    QGMBaseTextEdit *edit = module(1)->textControl()->textEdit()->textEdit();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->moveCursor(QTextCursor::End);
    // The words go from "Top2" to "Top2x" and back to "Top2", so the start of this edit equals its
    // end and the count stays at 2.
    QTest::keyClick(edit, Qt::Key_X);
    QTest::keyClick(edit, Qt::Key_Backspace);
    m_editor->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    QCOMPARE(m_fx->stack.count(), 2);
}

void TestCombinedTextPage::undoAfterTheRebuildFindsTheModule()
{
    select();
    typeInto(module(1), QStringLiteral("!"));
    QCOMPARE(words(m_first), QStringLiteral("Top!"));
    // A settings change rebuilds the page: the module that recorded the edit is gone.
    QPointer<QAttributeCombinedText> old = module(1);
    // Emitted by hand to force the rebuild without changing a record. The QPointer turns null once
    // the old module is destroyed, and the retrying check runs the event loop so that a delayed
    // deletion can happen.
    emit m_editor->dataChanger()->emitMediaSettingChanged();
    QTRY_VERIFY(!old);
    QCOMPARE(m_panel->modules().size(), 3);
    m_refreshed.clear();
    m_fx->stack.undo();
    QCOMPARE(words(m_first), QStringLiteral("Top"));
    QCOMPARE(words(m_second), QStringLiteral("Low"));
    QCOMPARE(module(1)->textControl()->textEdit()->textEdit()->toPlainText(), QStringLiteral("Top"));
    // The controller keeps its own copy of the words apart from the editor's, so both have to
    // follow the undo.
    QCOMPARE(module(1)->textController()->currentText(), QStringLiteral("Top"));
    QCOMPARE(m_refreshed, QList<QMediaBlockChunk *>{m_first});
    // The redo also puts the command back in reach, so the same command can be undone a second
    // time without a selection.
    m_fx->stack.redo();
    QCOMPARE(words(m_first), QStringLiteral("Top!"));

    // With nothing selected there is no module for the text: the words are written all the same and the
    // combined clip is re-rendered.
    m_fx->subject.setCurrentBlock(nullptr);
    // Cleared after the deselection, so the list shows the undo's refresh alone.
    m_refreshed.clear();
    m_fx->stack.undo();
    QCOMPARE(words(m_first), QStringLiteral("Top"));
    QCOMPARE(m_refreshed, QList<QMediaBlockChunk *>{m_first});
}

QTEST_MAIN(TestCombinedTextPage)
#include "tst_combinedtext.moc"
