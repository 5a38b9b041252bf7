// The effect page's parameter rows over text clips carrying a running-text animation or a vector plate: one
// row per adjustable descriptor, drags that write every step and re-render the clip in the preview, the one
// command a drag or a reset records, and undo and redo of it.

#include "attributes/QAttributeEditor.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QBaseThirdEffectWgt.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QTextEffectSubltUndoCommans.h"
#include "attributes/QThirdEffectController.h"
#include "tests/attributes/AttributePanelFixture.h"
#include "tests/attributes/PictureFrame.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSpinBox.h"

#include <QLabel>

class TestEffectParameters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsPerDescriptor_data();
    void rowsPerDescriptor();
    void refreshKeepsOneRowPerParameterAndForeignRows();
    void dragWritesEveryStepAndRecordsOnce();
    void dragBackToStartRecordsNothing();
    void resets();

private:
    // A text clip of the settings sub-kind (1 running text, 2 vector shape) with the named effect, selected.
    QMediaBlockChunk *select(int subType, const QString &effect);
    QList<QDoubleSliderCtrl *> paramRows() const;
    QDoubleSliderCtrl *row(const QString &label) const;
    double param(int id) const;
    Frame frame() const
    {
        Frame f;
        f.data = m_fx->timeline.picture(AttributePanelFixture::kSecond / 2, f.width, f.height);
        return f;
    }

    std::unique_ptr<AttributePanelFixture> m_fx;
    std::unique_ptr<QAttributeEditor> m_editor;
    QThirdEffectSublt *m_module = nullptr;
    QMediaBlockChunk *m_clip = nullptr;
    int m_refreshes = 0;
};

void TestEffectParameters::initTestCase()
{
    vlEngineInit(-1);
    registerMediaInfoType();
}

void TestEffectParameters::init()
{
    m_fx = std::make_unique<AttributePanelFixture>();
    m_refreshes = 0;
}

void TestEffectParameters::cleanup()
{
    m_editor.reset();
    m_fx.reset();
    m_module = nullptr;
    m_clip = nullptr;
}

QMediaBlockChunk *TestEffectParameters::select(int subType, const QString &effect)
{
    QBaseMediaInfo info;
    info.mType = 4;
    info.mText = "Hello";
    info.mSubType = subType;
    info.mEffectName = effect;
    QMediaBlockChunk *clip = TimelineFixture::makeClip(info, TLMediaText, 0, 2 * AttributePanelFixture::kSecond, 0,
                                                       2 * AttributePanelFixture::kSecond);
    m_fx->timeline.tracks->addBlockChunk(m_fx->timeline.addTrack(), clip);
    m_clip = clip;
    // Drawn in the picture, white DejaVu Sans; the first refresh opens the node, the next measures the text.
    clip->setHasVideo(true);
    QTextSettingData t;
    clip->mediaSettings()->textSetting(t);
    t.font_name = QStringLiteral("DejaVu Sans");
    t.text_size = 24;
    t.text_color = 0xffffffffu;
    clip->mediaSettings()->setTextSetting(t);
    clip->mediaSettings()->setTextSetting(t, true);
    m_fx->timeline.manager->refreshBlockData(clip);
    frame();
    m_fx->timeline.manager->refreshBlockData(clip);

    m_editor = std::make_unique<QAttributeEditor>();
    QTLPlayManager *manager = m_fx->timeline.manager.get();
    QAttributeEditor *editor = m_editor.get();
    // As the work area: a refresh re-renders the edited clip.
    connect(editor, &QAttributeEditor::emitSettingChangedRefresh, manager, [this, manager, editor] {
        ++m_refreshes;
        manager->refreshBlockData(editor->dataChanger()->editBlock());
    });
    connect(editor, &QAttributeEditor::emitUiSynchrRefreshData, manager,
            [manager](QMediaBlockChunk *c) { manager->refreshBlockData(c); });
    m_editor->resize(320, 700);
    m_editor->show();
    m_fx->attach(m_editor.get());
    m_fx->subject.setCurrentBlock(clip);
    auto *panel = qobject_cast<QThirdEffectSetWgt *>(m_editor->page(QAB::EffectAttribute));
    m_module = panel ? panel->effectModule() : nullptr;
    return clip;
}

QList<QDoubleSliderCtrl *> TestEffectParameters::paramRows() const
{
    QList<QDoubleSliderCtrl *> out;
    for (const QList<QBaseMediaControl *> &r : m_module->rows())
        for (QBaseMediaControl *c : r)
            if (c->key() == QBaseThirdEffectWgt::paramKey())
                out << qobject_cast<QDoubleSliderCtrl *>(c);
    return out;
}

QDoubleSliderCtrl *TestEffectParameters::row(const QString &label) const
{
    for (QDoubleSliderCtrl *c : paramRows())
        if (c->labelText() == label)
            return c;
    return nullptr;
}

double TestEffectParameters::param(int id) const
{
    QEffectParamValue v;
    m_clip->mediaSettings()->thirdEffectManager()->getParam(id, v);
    return v.value;
}

void TestEffectParameters::rowsPerDescriptor_data()
{
    QTest::addColumn<int>("subType");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("decimals");
    QTest::addColumn<QList<double>>("maxima");
    // Bounce's offset runs to 1: four decimals on 0..1 in steps of 0.1.
    QTest::newRow("running text") << 1 << "Bounce" << QStringList{"Motion Duration:", "Offset:"}
                                  << QList<int>{2, 4} << QList<double>{60.0, 1.0};
    // A callout shape's seven style parameters; its colours are codes as fractions of 0..1.
    QTest::newRow("vector shape") << 2 << "Rectangle"
                                  << QStringList{"Fill Style:", "Fill Color:", "Fill Opacity:", "Outline Style:",
                                                 "Outline Color:", "Outline Thickness:", "Outline Opacity:"}
                                  << QList<int>{4, 4, 2, 2, 4, 2, 2}
                                  << QList<double>{1.0, 1.0, 100.0, 4.0, 1.0, 100.0, 100.0};
    QTest::newRow("no effect") << 0 << "" << QStringList{} << QList<int>{} << QList<double>{};
}

void TestEffectParameters::rowsPerDescriptor()
{
    QFETCH(int, subType);
    QFETCH(QString, effect);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, decimals);
    QFETCH(QList<double>, maxima);
    select(subType, effect);
    QVERIFY(m_module);
    QCOMPARE(m_editor->enabledPages().testFlag(QAB::EffectAttribute), !labels.isEmpty());
    m_module->mediaAttributeRefresh();
    QCOMPARE(m_module->title(), effect);
    const QList<QDoubleSliderCtrl *> rows = paramRows();
    QCOMPARE(rows.size(), labels.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i]->labelText(), labels[i]);
        QCOMPARE(rows[i]->spinBox()->decimals(), decimals[i]);
        QCOMPARE(rows[i]->spinBox()->maximum(), maxima[i]);
        QCOMPARE(rows[i]->spinBox()->minimum(), 0.0);
        QVERIFY(!rows[i]->resetButton()->isVisibleTo(rows[i])); // fresh effects sit at their defaults
    }
    if (effect == "Bounce") {
        QCOMPARE(rows[1]->spinBox()->singleStep(), 0.1);
        QCOMPARE(rows[1]->spinBox()->value(), 0.4);
        QCOMPARE(rows[0]->spinBox()->value(), 2.0);
    }
    // Building the rows wrote nothing back into the effect.
    QCOMPARE(m_fx->stack.count(), 0);
    QCOMPARE(m_refreshes, 0);
}

void TestEffectParameters::refreshKeepsOneRowPerParameterAndForeignRows()
{
    select(1, "Bounce");
    auto *foreign = new QSliderCtrl;
    foreign->setLabelText("other:");
    m_module->addControlRow(foreign);
    m_module->mediaAttributeRefresh();
    m_module->mediaAttributeRefresh();
    QCOMPARE(paramRows().size(), 2);
    int foreignRows = 0;
    for (const QList<QBaseMediaControl *> &r : m_module->rows())
        foreignRows += r.contains(foreign) ? 1 : 0;
    QCOMPARE(foreignRows, 1);
    QCOMPARE(m_module->rows().size(), 3);
    // The rebuilt rows are placed below the title, one under the other.
    int bottom = m_module->titleLabel()->geometry().bottom();
    for (const QList<QBaseMediaControl *> &r : m_module->rows()) {
        QVERIFY2(r.first()->y() > bottom, qPrintable(r.first()->labelText()));
        bottom = r.first()->geometry().bottom();
    }
}

void TestEffectParameters::dragWritesEveryStepAndRecordsOnce()
{
    // Blurred edges: a wider blur changes the text's pixels.
    select(1, "Blur");
    QDoubleSliderCtrl *blur = row("Edge Blur:");
    QVERIFY(blur);
    const int id = int(reinterpret_cast<quintptr>(blur->userPointer()));
    const Frame before = frame();
    before.save(QStringLiteral("effect_blur_before.png"));
    QGMBaseSlider *slider = blur->slider();
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, y));
    const double first = param(id);
    QVERIFY(first > 1.0); // the press itself moves the value: the edit starts from the default
    dragMove(slider, QPoint(slider->width() / 2, y));
    const double second = param(id);
    QVERIFY(second > first);
    dragMove(slider, QPoint(slider->width() * 3 / 4, y));
    const double last = param(id);
    QVERIFY(last > second);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, y));
    QCOMPARE(m_refreshes, 3); // press, two moves
    QCOMPARE(blur->spinBox()->value(), last);
    QVERIFY(blur->resetButton()->isVisibleTo(blur));
    const Frame after = frame();
    after.save(QStringLiteral("effect_blur_dragged.png"));
    QVERIFY(after.data != before.data);

    QCOMPARE(m_fx->stack.count(), 1);
    auto *command = dynamic_cast<const QTextEffectSubltUndoCommans *>(m_fx->stack.command(0));
    QVERIFY(command);
    QCOMPARE(command->text(), QStringLiteral("Undo Commans:Text ThirdEffect"));
    QCOMPARE(command->paramId(), id);
    QCOMPARE(command->newValue(), last);
    QCOMPARE(command->oldValue(), 1.0);

    m_fx->stack.undo();
    QCOMPARE(param(id), 1.0);
    // The rows were rebuilt for the clip: look the row up again.
    QCOMPARE(row("Edge Blur:")->spinBox()->value(), 1.0);
    QCOMPARE(frame().data, before.data);
    QCOMPARE(m_fx->stack.count(), 1);
    m_fx->stack.redo();
    QCOMPARE(param(id), last);
    QCOMPARE(frame().data, after.data);
}

void TestEffectParameters::dragBackToStartRecordsNothing()
{
    select(2, "Rectangle");
    QGMBaseSlider *slider = row("Outline Thickness:")->slider();
    const int id = int(reinterpret_cast<quintptr>(row("Outline Thickness:")->userPointer()));
    const QPoint start(slider->width() / 2, slider->height() / 2);
    // A click there is an edit of its own (from the default to the clicked value).
    QTest::mouseClick(slider, Qt::LeftButton, {}, start);
    QCOMPARE(m_fx->stack.count(), 1);
    const double clicked = param(id);
    QVERIFY(clicked != 0.0);
    // A drag from that value and back to it changes the clip on the way and records nothing.
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    dragMove(slider, QPoint(slider->width() - 2, start.y()));
    QVERIFY(param(id) != clicked);
    dragMove(slider, start);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, start);
    QCOMPARE(param(id), clicked);
    QCOMPARE(m_fx->stack.count(), 1);
}

void TestEffectParameters::resets()
{
    select(1, "Bounce");
    QDoubleSliderCtrl *offset = row("Offset:");
    const int id = int(reinterpret_cast<quintptr>(offset->userPointer()));
    // At its default: the button is hidden, a reset still records one command with equal values.
    QVERIFY(!offset->resetButton()->isVisibleTo(offset));
    m_module->OnChangeToDefault(offset);
    QCOMPARE(m_fx->stack.count(), 1);
    auto *command = dynamic_cast<const QTextEffectSubltUndoCommans *>(m_fx->stack.command(0));
    QVERIFY(command);
    QCOMPARE(command->text(), QStringLiteral("Undo Commans:ThirdEffect reset Param"));
    QCOMPARE(command->oldValue(), 0.4);
    QCOMPARE(command->newValue(), 0.4);

    // Away from it: the button shows, a click puts the default back and records old and new.
    offset->spinBox()->setValue(0.75);
    QCOMPARE(param(id), 0.75);
    QVERIFY(offset->resetButton()->isVisibleTo(offset));
    QTest::mouseClick(offset->resetButton(), Qt::LeftButton);
    QCOMPARE(param(id), 0.4);
    QCOMPARE(m_fx->stack.count(), 2);
    command = dynamic_cast<const QTextEffectSubltUndoCommans *>(m_fx->stack.command(1));
    QCOMPARE(command->oldValue(), 0.75);
    QCOMPARE(command->newValue(), 0.4);
    QVERIFY(!row("Offset:")->resetButton()->isVisibleTo(row("Offset:")));
    m_fx->stack.undo();
    QCOMPARE(param(id), 0.75);
    QCOMPARE(row("Offset:")->spinBox()->value(), 0.75);
}

QTEST_MAIN(TestEffectParameters)
#include "tst_effectparameters.moc"
