// The opening and closing text page over text clips carrying title items: the selected item's parameters and
// effect name, slider steps that reach the item and make the observer ask for its refresh, the one command of
// a drag, and undo after the item was deselected.

#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeObservers.h"
#include "attributes/QAttrubuteTextHeadTail.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QTextEffectSubltUndoCommans.h"
#include "tests/attributes/AttributePanelFixture.h"
#include "tests/attributes/PictureFrame.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSpinBox.h"

namespace {

// Times in this test are microseconds, so a second can be multiplied straight into clip starts and
// lengths.
constexpr qint64 S = AttributePanelFixture::kSecond;

// A negative offset means that no "Offset" parameter is stored and the item keeps the effect's own
// default, which the tests below see as 0.4. Zero counts as a real value and is stored.
QBaseMediaInfo titleInfo(const QString &effect, double offset = -1)
{
    QBaseMediaInfo info;
    info.mType = 16;
    info.mSubType = 5;
    info.mEffectName = effect;
    if (offset >= 0) {
        QEffectParamValue v;
        v.value = offset;
        info.mEffectParams.insert(QStringLiteral("Offset"), v);
    }
    return info;
}

} // namespace

// init() builds the same scene for each test: an opening item without a stored offset on one clip
// and a closing item with 0.7 on another. The tests select items through setEditHeadTail() and
// compare two independent views, the page's controls from rows() and the item's own settings from
// offsetOf().
class TestHeadTailAttribute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void selectionShowsTheItemsEffect();
    void sliderStepsRefreshTheItemAndReleaseRecordsOnce();
    void undoAfterDeselectionWritesTheItemOnly();

private:
    QMediaBlockChunk *textClip(qint64 start);
    QEffectHeadTailChunk *addItem(QMediaBlockChunk *clip, bool head, const QBaseMediaInfo &info);
    QList<QDoubleSliderCtrl *> rows() const;
    double offsetOf(QEffectHeadTailChunk *item) const;

    // The fixture is declared before the editor, so the editor is destroyed first even if
    // cleanup() did not run.
    std::unique_ptr<AttributePanelFixture> m_fx;
    std::unique_ptr<QAttributeEditor> m_editor;
    QAttrubuteTextHeadTail *m_module = nullptr;
    QMediaBlockChunk *m_a = nullptr, *m_b = nullptr;
    QEffectHeadTailChunk *m_opening = nullptr, *m_closing = nullptr;
};

void TestHeadTailAttribute::initTestCase()
{
    // The two pointer types are registered because the signal spies carry them in QVariants, from
    // which the tests read them back with value<>().
    vlEngineInit(-1);
    registerMediaInfoType();
    qRegisterMetaType<QEffectHeadTailChunk *>();
    qRegisterMetaType<QMediaBlockChunk *>();
}

QMediaBlockChunk *TestHeadTailAttribute::textClip(qint64 start)
{
    QBaseMediaInfo info;
    info.mType = 4;
    info.mHasVideo = true;
    QTextSettingData text;
    text.text = "Hello";
    info.setTextData(text);
    QMediaBlockChunk *clip = TimelineFixture::makeClip(info, TLMediaText, start, 6 * S, 0, 6 * S);
    clip->setHasVideo(true);
    // A new track for each clip lets both test clips start at 0 without sharing a track.
    m_fx->timeline.tracks->addBlockChunk(m_fx->timeline.addTrack(), clip);
    return clip;
}

QEffectHeadTailChunk *TestHeadTailAttribute::addItem(QMediaBlockChunk *clip, bool head, const QBaseMediaInfo &info)
{
    QEffectController *effects = clip->effectController();
    QEffectHeadTailChunk *item = head ? effects->createHeadChunk(1500000) : effects->createTailChunk(2000000);
    // The info is set before the manager hears of the item; init() then checks that the item has
    // media settings.
    item->setVariantData(QVariant::fromValue(info));
    m_fx->timeline.manager->addedHeadTailChunk(item);
    return item;
}

void TestHeadTailAttribute::init()
{
    m_fx = std::make_unique<AttributePanelFixture>();
    m_a = textClip(0);
    m_b = textClip(0);
    m_opening = addItem(m_a, true, titleInfo(QStringLiteral("Flash")));
    m_closing = addItem(m_b, false, titleInfo(QStringLiteral("Float"), 0.7));
    // offsetOf() follows these settings without a null check, so a missing one has to stop the
    // test here.
    QVERIFY(m_opening->mediaSettings() && m_closing->mediaSettings());
    m_editor = std::make_unique<QAttributeEditor>();
    m_editor->resize(320, 600);
    m_editor->show();
    auto *panel = qobject_cast<QTextHeadTailSetWgt *>(m_editor->page(QAB::HeadTailAttribute));
    QVERIFY(panel);
    m_module = panel->headTailModule();
}

void TestHeadTailAttribute::cleanup()
{
    // The editor goes before the fixture, because a test may have attached it to the fixture's
    // subject.
    m_editor.reset();
    m_fx.reset();
}

// Flattens the module's rows into one list, read afresh at each call. A control that is not a
// slider gives a null entry. Selecting another item changes the rows, so call this again instead
// of keeping a pointer across a selection.
QList<QDoubleSliderCtrl *> TestHeadTailAttribute::rows() const
{
    QList<QDoubleSliderCtrl *> out;
    for (const QList<QBaseMediaControl *> &r : m_module->rows())
        for (QBaseMediaControl *c : r)
            out << qobject_cast<QDoubleSliderCtrl *>(c);
    return out;
}

// Looks up the parameter's id by name and reads the value through that id, straight from the item
// and not from the page. Returns -1 when the effect has no "Offset", which none of the expected
// values can be mistaken for.
double TestHeadTailAttribute::offsetOf(QEffectHeadTailChunk *item) const
{
    QThirdEffectManager *effects = item->mediaSettings()->thirdEffectManager();
    QList<QEffectParamInfo> params;
    effects->allParams(params);
    for (const QEffectParamInfo &p : params) {
        if (QByteArray(p.name) == "Offset") {
            QEffectParamValue v;
            effects->getParam(p.id, v);
            return v.value;
        }
    }
    return -1;
}

void TestHeadTailAttribute::selectionShowsTheItemsEffect()
{
    QVERIFY(rows().isEmpty());
    m_editor->setEditHeadTail(m_opening);
    QVERIFY(m_editor->enabledPages().testFlag(QAB::HeadTailAttribute));
    QCOMPARE(m_module->title(), QStringLiteral("Flash"));
    QCOMPARE(rows().size(), 1);
    QCOMPARE(rows()[0]->labelText(), QStringLiteral("Offset:"));
    // Nothing was stored for this item, so the default is shown and the reset button has nothing
    // to offer. The closing item's 0.7 differs from 0.4, and there the button appears.
    QCOMPARE(rows()[0]->spinBox()->value(), 0.4);
    QVERIFY(!rows()[0]->resetButton()->isVisibleTo(rows()[0]));

    // The closing item of another clip, with a value of its own.
    m_editor->setEditHeadTail(m_closing);
    QCOMPARE(m_module->title(), QStringLiteral("Float"));
    QCOMPARE(rows().size(), 1);
    QCOMPARE(rows()[0]->spinBox()->value(), 0.7);
    QVERIFY(rows()[0]->resetButton()->isVisibleTo(rows()[0]));

    // A settings change of the current clip alone does not touch the page.
    QDoubleSliderCtrl *shown = rows()[0];
    // Comparing the control's address, not its value, proves that the row was not rebuilt; a
    // rebuilt row could show the same number.
    m_fx->subject.setTrackMediaDelegate(m_fx->timeline.delegate);
    m_fx->attach(m_editor.get());
    m_fx->subject.setCurrentBlock(m_a);
    QCOMPARE(rows().value(0), shown);

    m_editor->setEditHeadTail(nullptr);
    QVERIFY(rows().isEmpty());
    QCOMPARE(m_module->title(), QString());
    // Selecting, switching and deselecting items leave the undo stack empty.
    QCOMPARE(m_fx->stack.count(), 0);
}

void TestHeadTailAttribute::sliderStepsRefreshTheItemAndReleaseRecordsOnce()
{
    m_editor->setEditHeadTail(m_opening);
    // The spies start after the selection, so they count the drag alone.
    QSignalSpy asks(m_editor->textHeadTailObserver(), &QTextHeadTailObserver::emitRefreshTextHeadTail);
    QSignalSpy clipRefresh(m_editor.get(), &QAttributeEditor::emitSettingChangedRefresh);
    QGMBaseSlider *slider = rows()[0]->slider();
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
    // The value is read while the button is still down: the item has to follow during the drag,
    // not at the release.
    const double first = offsetOf(m_opening);
    dragMove(slider, QPoint(slider->width() * 3 / 4, y));
    const double second = offsetOf(m_opening);
    QVERIFY(second > first);
    dragMove(slider, QPoint(slider->width() - 2, y));
    const double last = offsetOf(m_opening);
    QVERIFY(last > second);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 2, y));
    // The press, two moves and the release make three requests in all, and each of them names the
    // opening item.
    QCOMPARE(asks.count(), 3);
    for (const QList<QVariant> &a : asks)
        QCOMPARE(a.at(0).value<QEffectHeadTailChunk *>(), m_opening);
    QCOMPARE(clipRefresh.count(), 0); // the preview hears of it through the observer only
    QCOMPARE(offsetOf(m_closing), 0.7);

    QCOMPARE(m_fx->stack.count(), 1);
    auto *command = dynamic_cast<const QTextHeadTailEffectSubltUndoCommans *>(m_fx->stack.command(0));
    QVERIFY(command);
    QCOMPARE(command->text(), QStringLiteral("Undo Commans:Text ThirdEffect"));
    // The command spans the whole drag, from the 0.4 before the press to the last value; the steps
    // between are not kept. It describes its item by side and clip start.
    QCOMPARE(command->oldValue(), 0.4);
    QCOMPARE(command->newValue(), last);
    QVERIFY(command->isHead());
    QCOMPARE(command->itemClipStart(), m_a->getStartTime());

    m_fx->stack.undo();
    QCOMPARE(offsetOf(m_opening), 0.4);
    QCOMPARE(rows()[0]->spinBox()->value(), 0.4);
    m_fx->stack.redo();
    QCOMPARE(offsetOf(m_opening), last);
    QCOMPARE(rows()[0]->spinBox()->value(), last);
}

void TestHeadTailAttribute::undoAfterDeselectionWritesTheItemOnly()
{
    m_editor->setEditHeadTail(m_closing);
    // A value set without a drag reaches the item but records nothing: the count is still 1 after
    // the reset that follows.
    rows()[0]->spinBox()->setValue(0.2);
    QCOMPARE(offsetOf(m_closing), 0.2);
    m_module->OnChangeToDefault(rows()[0]);
    QCOMPARE(offsetOf(m_closing), 0.4);
    QCOMPARE(m_fx->stack.count(), 1);
    QCOMPARE(m_fx->stack.text(0), QStringLiteral("Undo Commans:ThirdEffect reset Param"));

    m_editor->setEditHeadTail(nullptr);
    QSignalSpy clips(m_editor.get(), &QAttributeEditor::emitUiSynchrRefreshData);
    QSignalSpy geometry(m_editor->dataChanger(), &QMediaDataChanger::emitRefreshDataTextGeometry);
    // The reset went from 0.2 to 0.4, so undo brings back 0.2 and not the 0.7 the item was created
    // with. No item is selected by now, so the command has to find the closing item by itself.
    m_fx->stack.undo();
    QCOMPARE(offsetOf(m_closing), 0.2);
    QCOMPARE(offsetOf(m_opening), 0.4);
    // The clip that owns the item is announced once, no text geometry refresh is sent, and the
    // page stays empty.
    QCOMPARE(clips.count(), 1);
    QCOMPARE(clips.at(0).at(0).value<QMediaBlockChunk *>(), m_b);
    QCOMPARE(geometry.count(), 0);
    QVERIFY(rows().isEmpty());
    QCOMPARE(m_module->title(), QString());
}

QTEST_MAIN(TestHeadTailAttribute)
#include "tst_headtailattribute.moc"
