// The set panel and module bases: rows, layout, the data changer handed down, the controller made on
// first use, and reset buttons reaching their module.

#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QAttributeObservers.h"
#include "attributes/QAttributeSetPanels.h"
#include "attributes/QAttributeTransform.h"
#include "attributes/QBaseAttributeSetWgt.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QBaseMediaInfoController.h"
#include "attributes/QMediaDataChanger.h"
#include "tests/attributes/AttributePanelFixture.h"
#include "timeline/model/QTLCombinedData.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMSpinBox.h"

#include <QLabel>

#include <functional>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Tests the set panel and module bases with small probe subclasses that count the calls they
// receive. A data changer given to a panel passes to its modules and from there to each module's
// controller; its settings signal then comes back as a controller read, a module refresh and a
// module change. Other cases cover how rows are grouped and laid out, and how a reset click finds
// its module. The last three work on combined text clips and their page, where the engine must be
// started and the media type registered before the editor is used.
struct CountingController : QBaseMediaInfoController
{
    explicit CountingController(QObject *parent) : QBaseMediaInfoController(parent) {}
    int reads = 0;
    int resets = 0;
    void mediaDataSettingChanged() override { ++reads; }
    void mediaDataReset() override { ++resets; }
};

// A module that records what the base calls.
class ProbeModule : public QAttributeModuleWgt
{
public:
    // The flag decides whether createController() returns a controller or null, so one probe
    // covers both kinds of module.
    explicit ProbeModule(bool withController, QWidget *parent = nullptr)
        : QAttributeModuleWgt(parent), m_withController(withController)
    {
    }

    int changerCalls = 0;
    int refreshes = 0;
    int settingChanges = 0;
    int managerModes = 0;
    int translations = 0;
    // The row handed over by the last reset, or null while no reset has reached the module.
    QBaseMediaControl *resetControl = nullptr;

    void mediaControllerChanger() override { ++changerCalls; }
    void mediaAttributeRefresh() override { ++refreshes; }
    // Lets a test run its own code from inside the module's reaction to a settings change, which
    // the rebuild test at the end depends on.
    std::function<void()> onSettingChange;
    void mediaAttributeChange() override
    {
        ++settingChanges;
        if (onSettingChange)
            onSettingChange();
        // Still inside this module's slot: the module must be alive.
        setTitle(title() + QStringLiteral("!"));
    }
    void runManagerMode(bool) override { ++managerModes; }
    void retranslate() override { ++translations; }
    void OnChangeToDefault(QBaseMediaControl *control) override { resetControl = control; }

protected:
    QBaseMediaInfoController *createController() override
    {
        // The controller is a child of the module and is deleted with it. Null is a valid answer
        // and means that the module works without one.
        return m_withController ? new CountingController(this) : nullptr;
    }

private:
    bool m_withController;
};

class ProbePanel : public QBaseAttributeSetWgt
{
public:
    ProbeModule *add(bool withController)
    {
        // The module is created on the content widget, so it belongs to the panel's widget tree
        // before it is registered.
        auto *module = new ProbeModule(withController, contentWidget());
        addModule(module);
        return module;
    }
};

// The combined text page with a module of its own after the transform module.
class CombinedPanel : public QTextCombinedSetWgt
{
public:
    ProbeModule *add()
    {
        // This page already holds its transform module, so the added one comes second.
        auto *module = new ProbeModule(false, contentWidget());
        addModule(module);
        return module;
    }
};

} // namespace

class TestSetPanels : public QObject
{
    Q_OBJECT

private slots:
    void panelHandsDownItsChanger();
    void moduleWithoutController();
    void controllerFollowsTheChanger();
    void addControlRows_data();
    void addControlRows();
    void layoutAndHeight();
    void resetButtonReachesItsModule();
    void clearRowsKeepsOrDeletes();
    void combinedPageEditsTheCombinedClip();
    void combinedTextClipsInTrackOrder();
    void combinedRebuildFromAModulesOwnSlot();
};

void TestSetPanels::panelHandsDownItsChanger()
{
    ProbePanel panel;
    ProbeModule *first = panel.add(true);
    ProbeModule *second = panel.add(false);
    QMediaDataChanger changer;
    // Both modules exist before the changer is set, so this checks that it is passed on to modules
    // already in the panel.
    panel.setDataChanger(&changer);
    QCOMPARE(panel.dataChanger(), &changer);
    QCOMPARE(first->dataChanger(), &changer);
    QCOMPARE(second->dataChanger(), &changer);

    // Null keeps the previous changer everywhere.
    panel.setDataChanger(nullptr);
    QCOMPARE(panel.dataChanger(), &changer);
    QCOMPARE(first->dataChanger(), &changer);
    // Still 1 after the null call: the modules are not notified again when nothing is replaced.
    QCOMPARE(first->changerCalls, 1);

    panel.runManagerMode(true);
    panel.retranslate();
    // One call for each of the two modules adds up to 2.
    QCOMPARE(first->managerModes + second->managerModes, 2);
    QCOMPARE(first->translations + second->translations, 2);
    QCOMPARE(first->parentWidget(), panel.contentWidget());
    QCOMPARE(panel.modules().size(), 2);
}

void TestSetPanels::moduleWithoutController()
{
    ProbeModule module(false);
    QMediaDataChanger changer;
    module.setDataChanger(&changer);
    // Asking for a controller must cope with createController() returning null.
    QVERIFY(!module.controller());
    QCOMPARE(module.dataChanger(), &changer);
    QCOMPARE(module.changerCalls, 1);
    // Settings changes still reach the module.
    emit changer.emitMediaSettingChanged();
    QCOMPARE(module.settingChanges, 1);
}

void TestSetPanels::controllerFollowsTheChanger()
{
    ProbeModule module(true);
    // The cast is valid because the probe's createController() makes exactly this type.
    auto *controller = static_cast<CountingController *>(module.controller());
    QVERIFY(controller);
    QCOMPARE(controller->resets, 1); // made with its defaults
    // The first call makes the controller and later calls return the same one; a fresh one each
    // time would lose its state.
    QCOMPARE(module.controller(), controller);

    QMediaDataChanger changer;
    module.setDataChanger(&changer);
    module.setDataChanger(&changer); // handed twice: still one reaction per change
    QCOMPARE(controller->dataChanger(), &changer);
    emit changer.emitMediaSettingChanged();
    // One signal leads to one controller read, one refresh and one change call. A second
    // connection from the repeated setDataChanger() would show as 2 here.
    QCOMPARE(controller->reads, 1);
    QCOMPARE(module.refreshes, 1);
    QCOMPARE(module.settingChanges, 1);

    // A second changer replaces the first.
    QMediaDataChanger other;
    module.setDataChanger(&other);
    // The first changer is still alive and emits, but the module must have let go of it, so the
    // count stays at 1.
    emit changer.emitMediaSettingChanged();
    QCOMPARE(module.settingChanges, 1);
    emit other.emitMediaSettingChanged();
    QCOMPARE(module.settingChanges, 2);
}

void TestSetPanels::addControlRows_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("row 0 always starts a row") << QList<int>{0, 0, 0} << QList<int>{1, 1, 1};
    // Traced: each 0 starts a row of its own, giving sizes 1 and 1. Both 1s then join the second
    // row, which ends with 3 controls.
    QTest::newRow("existing row is joined") << QList<int>{0, 0, 1, 1} << QList<int>{1, 3};
    // With one row present, 7 lies past the end and starts a new row; the negative index does the
    // same instead of failing.
    QTest::newRow("past the end starts a row") << QList<int>{0, 7, -3} << QList<int>{1, 1, 1};
}

void TestSetPanels::addControlRows()
{
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, sizes);
    ProbeModule module(false);
    for (int row : rows)
        module.addControl(row, new QSliderCtrl(&module));
    // A null control must be ignored. Otherwise index 0 would add one more row and the sizes would
    // not match.
    module.addControl(0, nullptr);
    QList<int> got;
    for (const auto &row : module.rows())
        got << row.size();
    QCOMPARE(got, sizes);
}

void TestSetPanels::layoutAndHeight()
{
    ProbeModule module(false);
    auto *a = new QSliderCtrl(&module);
    auto *b = new QColorCtrl(&module);
    auto *text = new QTextEditCtrl(&module);
    module.addControlRow(a);
    module.addControl(1, text); // past the last row: a row of its own
    // Index 0 starts a new row at the bottom, not at the top, so the order becomes slider, text,
    // colour.
    module.addControl(0, b);
    module.setTitle(QStringLiteral("Transform"));
    module.adjustHeight();
    // 40 for the title, the three row heights 34 + 70 + 34, and 5 below them: 183.
    QCOMPARE(module.height(), 40 + 34 + 70 + 34 + 5);

    module.resize(300, module.height());
    module.show();
    QVERIFY(QTest::qWaitForWindowExposed(&module));
    QLabel *title = module.titleLabel();
    QCOMPARE(title->x(), 19);
    QCOMPARE(title->y(), (40 - title->height()) / 2);
    // QRect::bottom() is the last pixel inside the rectangle, so 1 is added to step below the
    // title before the gap of 7.
    const int top = title->geometry().bottom() + 1 + 7;
    // The row width is the module's 300 less a margin of 10 on each side.
    QCOMPARE(a->geometry(), QRect(10, top, 280, 34));
    QCOMPARE(text->geometry(), QRect(10, top + 34, 280, 70));
    QCOMPARE(b->geometry(), QRect(10, top + 34 + 70, 280, 34));

    // Two controls in one row share its width and are centred in its height.
    auto *c = new QSliderCtrl(&module);
    // Index 1 now names an existing row, so this slider joins the text control instead of starting
    // a row.
    module.addControl(1, c);
    module.updateDrawLayout();
    // The 280 pixels are split into 140 each. The row keeps the taller control's height, so the
    // slider sits (70 - 34) / 2 = 18 lower.
    QCOMPARE(text->geometry(), QRect(10, top + 34, 140, 70));
    QCOMPARE(c->geometry(), QRect(150, top + 34 + 18, 140, 34));
}

void TestSetPanels::resetButtonReachesItsModule()
{
    ProbeModule module(false);
    auto *slider = new QSliderCtrl(&module);
    module.addControlRow(slider);
    slider->showResetButton(true);
    QTest::mouseClick(slider->resetButton(), Qt::LeftButton);
    // The module receives the row that owns the button, not the button, so it can tell which
    // property to reset.
    QCOMPARE(module.resetControl, slider);
}

void TestSetPanels::clearRowsKeepsOrDeletes()
{
    ProbeModule module(false);
    // A QPointer turns null when its object is deleted, which tells a detached control from a
    // deleted one.
    QPointer<QSliderCtrl> kept = new QSliderCtrl(&module);
    module.addControlRow(kept);
    // Passing false empties the rows but leaves the control alive, so it can be added again below.
    module.clearRows(false);
    QVERIFY(kept);
    QVERIFY(module.rows().isEmpty());
    // Detached: its reset button no longer reaches the module.
    QTest::mouseClick(kept->resetButton(), Qt::LeftButton);
    QVERIFY(!module.resetControl);

    module.addControlRow(kept);
    module.clearRows(true);
    // Checked without returning to the event loop, so the control has to be deleted at once and
    // not later.
    QVERIFY(!kept);
}

void TestSetPanels::combinedPageEditsTheCombinedClip()
{
    // Both calls come before the fixture and its clips are made.
    vlEngineInit(-1);
    registerMediaInfoType();
    AttributePanelFixture fx;
    QMediaBlockChunk *combined = fx.addClip(fx.timeline.addTrack(), 15, TLMediaCombined, 0, QString(), false, 0.5, 0.5,
                                            AttributePanelFixture::kCanvasW, AttributePanelFixture::kCanvasH);
    QAttributeEditor editor;
    editor.resize(320, 600);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setEditBlock(combined);
    // The cast gives null if the page is of another type, so the pointer is checked before its
    // visibility.
    auto *panel = qobject_cast<QTextCombinedSetWgt *>(editor.page(QAB::CombinedTextAttribute));
    QVERIFY(panel && panel->isVisible());
    QAttributeTransform *transform = panel->transformModule();
    QCOMPARE(panel->modules().size(), 1);
    QCOMPARE(transform->rows().size(), 3);
    // QCOMPARE needs both sides to have the same type, hence the cast to the row's base class.
    QCOMPARE(transform->rows().at(0).first(), static_cast<QBaseMediaControl *>(transform->rotateControl()));
    // The transform module is shared with other uses; on this page the flip and opacity rows must
    // not show.
    QVERIFY(!transform->flipControl()->isVisible());
    QVERIFY(!transform->opacityControl()->isVisible());
    QVERIFY(transform->editButton() && transform->editButton()->isVisible());
    // The button's right edge stays 20 pixels inside the module's right edge.
    QCOMPARE(transform->editButton()->x() + transform->editButton()->width(), transform->width() - 20);

    // The click has to travel from the button in the module to the editor's observer, which is
    // where the signal is caught.
    QSignalSpy edit(editor.textCombinedObserver(), &QTextCombinedObserver::emitBtnEdit);
    QTest::mouseClick(transform->editButton(), Qt::LeftButton);
    QCOMPARE(edit.count(), 1);

    QGMSpinBox *rotate = transform->rotateControl()->spinBox();
    rotate->setFocus();
    QTRY_VERIFY(rotate->hasFocus());
    rotate->selectAll();
    QTest::keyClicks(rotate, "15");
    // No Return is sent: the typed angle must reach the clip while the box is still being edited.
    QCOMPARE(fx.video(combined).angle, 15);
}

void TestSetPanels::combinedTextClipsInTrackOrder()
{
    QMediaBlockChunk combined;
    combined.setMediaType(TLMediaCombined);
    combined.setDuration(4000000);
    QCombinerTrackManger combiner;
    combiner.setMediaChunk(&combined);
    QMediaBlockChunk *first = combiner.addCombinedClip(TLMediaText, 1000000, 0, 25, 0);
    // The same arguments as for the first clip, yet this one lands on a later track, as the order
    // checked below shows.
    QMediaBlockChunk *second = combiner.addCombinedClip(TLMediaText, 1000000, 0, 25, 0);
    // A picture and a second text on the first track.
    QTrackItemChunk *firstTrack = static_cast<QTrackItemChunk *>(combiner.rootNode()->children().first());
    // The photo sits between two texts so that the lookup has to skip it without counting it.
    QMediaBlockChunk *picture = createInnerClip(TLMediaPhoto, 1000000, 0);
    firstTrack->appendChild(picture);
    QMediaBlockChunk *third = createInnerClip(TLMediaText, 1000000, 0);
    firstTrack->appendChild(third);

    // Texts are numbered through one track before the next. The first track holds text, photo,
    // text, which gives 0 and 1, so the clip made second comes out as index 2.
    QCOMPARE(QTextCombinedSetWgt::textClipAt(&combined, 0), first);
    QCOMPARE(QTextCombinedSetWgt::textClipAt(&combined, 1), third);
    QCOMPARE(QTextCombinedSetWgt::textClipAt(&combined, 2), second);
    // An index past the last text, a negative index and a clip that is not combined all give null.
    QVERIFY(!QTextCombinedSetWgt::textClipAt(&combined, 3));
    QVERIFY(!QTextCombinedSetWgt::textClipAt(&combined, -1));
    QVERIFY(!QTextCombinedSetWgt::textClipAt(picture, 0));
}

void TestSetPanels::combinedRebuildFromAModulesOwnSlot()
{
    CombinedPanel panel;
    // Watches the module without owning it, so the test can see when it is deleted.
    QPointer<ProbeModule> module = panel.add();
    QCOMPARE(panel.modules().size(), 2);
    panel.retranslate();
    // Titles are numbered from 1, and the transform module in front is not counted.
    QCOMPARE(module->title(), QStringLiteral("Text1"));

    // The module's own reaction leads to the rebuild: it must live on until its slot has returned.
    QMediaDataChanger changer;
    panel.setDataChanger(&changer);
    // The signal calls the module, whose hook asks the panel to rebuild, which drops this very
    // module while its slot is still running.
    module->onSettingChange = [&panel] { panel.combinedMediaSettingChanged(); };
    emit changer.emitMediaSettingChanged();
    QVERIFY(module);
    // The module leaves the panel's list at once, although the object itself still exists.
    QCOMPARE(panel.modules().size(), 1);
    QCOMPARE(panel.modules().first(), static_cast<QAttributeModuleWgt *>(panel.transformModule()));
    // Deletion is left to the event loop, so the check polls until it has run.
    QTRY_VERIFY(!module);
}

QTEST_MAIN(TestSetPanels)
#include "tst_setpanels.moc"
