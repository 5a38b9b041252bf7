// The equaliser module and its band dialog over preset folders, on a clip of a generated tone in the preview
// composition: a style's curve and rate in the clip's record and in the mixed sound, the dialog's switch to
// "Custom" when a band of another style is dragged, Cancel, one undo step per finished choice and none for
// the same style again, and curves with fewer points than the dialog has bands.

#include "attributes/QAttributeAudio.h"
#include "attributes/QAttributeEQ.h"
#include "attributes/QAudioEffectManager.h"
#include "attributes/QAudioEqualizerDlg.h"
#include "attributes/QAudioUndoCommans.h"
#include "tests/attributes/PictureFrame.h"
#include "tests/attributes/SoundPageFixture.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMSDComboBox.h"

#include <QAbstractItemView>
#include <QTimer>

#include <functional>

namespace {

// One second in the fixture's time units. Clips here are 3 * S long, so measuring the sound at S
// falls well inside the clip.
constexpr qint64 S = AttributePanelFixture::kSecond;
const QString ShippedFolder = QStringLiteral(CB_INSTALL_DIR "/AudioEffects");

// Writes one preset as folder/config.xml and returns false if the file can't be opened or nothing
// was written. Name and body go into the XML unescaped, so they must already be valid there. An
// empty body still writes the element itself, which makes a preset without curve or rate.
bool writePreset(const QString &folder, const QString &name, const QString &body)
{
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("/config.xml"));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && f.write(QStringLiteral("<AudioEffect Name=\"%1\">%2</AudioEffect>").arg(name, body).toUtf8()) > 0;
}

// Builds the body writePreset() takes: {{60, -6}, {170, 3}} becomes an EQ element holding a P of
// hz 60, db -6 and then a P of hz 170, db 3.
QString points(const QList<QPair<int, double>> &curve)
{
    QString out = QStringLiteral("<EQ>");
    for (const auto &p : curve)
        out += QStringLiteral("<P hz=\"%1\" db=\"%2\"/>").arg(p.first).arg(p.second);
    return out + QStringLiteral("</EQ>");
}

// The record's bands as "hz:db" words.
QString bands(const QAudioSettingData &a)
{
    QStringList out;
    // The loop ends at eq_count, not at the size of the arrays, so values left behind the last
    // used band don't show. A record without bands gives an empty string.
    for (int i = 0; i < a.eq_count; ++i)
        out << QStringLiteral("%1:%2").arg(a.eq_hz[size_t(i)]).arg(a.eq_db[size_t(i)]);
    return out.join(' ');
}

// Presses a band's slider at its top (+10 dB), drags there and releases.
void dragBandToTop(QAudioEqualizerDlg *dialog, int column)
{
    // The press, the move and the release share one point, so the slider is at its maximum
    // throughout and the result doesn't depend on where it stood before.
    QGMBaseSlider *slider = dialog->equalizerWgt()->item(column)->slider();
    const QPoint top(slider->width() / 2, slider->startMargin());
    QTest::mousePress(slider, Qt::LeftButton, {}, top);
    dragMove(slider, top);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, top);
}

// Reads a column in decibels. The middle of the slider is 0 dB, so with a maximum of 20 the value
// 20 reads as +10 and the value 0 as -10.
double gainOfColumn(QAudioEqualizerDlg *dialog, int column)
{
    QGMBaseSlider *slider = dialog->equalizerWgt()->item(column)->slider();
    return slider->value() - slider->maximum() / 2;
}

} // namespace

// Each test calls open(), changes the style through the module or its dialog, and then compares up
// to three things that must agree: the clip's record, the sound of the composition and the undo
// stack. The module under test, m_eq, is separate from the equaliser that the page itself owns;
// both work on the same editor.
class TestEqualiser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void soundPageHasTheEqualiser();
    void styleShapesTheSound_data();
    void styleShapesTheSound();
    void presetRateMovesThePitch();
    void styleWithoutCurve();
    void draggedStyleBecomesCustom();
    void cancelRestoresCurveAndRate();
    void sameStyleAgainRecordsNothing();
    void resetGoesBackToTheDefaultStyle();
    void shortCurvesStayInsideTheirBands();

private:
    // The clip of the tone in the editor, and an equaliser module over the presets of folder on its changer.
    void open(const QString &tone, const QString &folder);
    // Runs the step while the module's dialog is open; the dialog is closed with Cancel if the step leaves it open.
    void withDialog(const std::function<void(QAudioEqualizerDlg *)> &step);
    // A failed check inside choose() or withDialog() returns from that helper alone, and the
    // calling test runs on to its own checks.
    void choose(const QString &style);
    // Gives -1 for a style the list doesn't have. The same number serves as the row in the combo
    // box, the index in the effect manager and the record's eq_index.
    int indexOf(const QString &style) const { return m_eq->styleControl()->comboBox()->findText(style); }
    // Writes a preset's curve in the same "hz:db" words as bands(), so that the two strings can be
    // compared directly.
    QString presetCurve(const QString &style) const;

    // Holds the generated tones and the "short" preset folder, and deletes them with the test
    // object.
    QTemporaryDir m_dir;
    QString m_tone60, m_tone1k;
    std::unique_ptr<SoundPageFixture> m_page;
    // Declared after m_page so that it is destroyed first, because it works on the data changer of
    // the page's editor.
    std::unique_ptr<QAttributeEQ> m_eq;
};

void TestEqualiser::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_tone60 = m_dir.filePath(QStringLiteral("tone60.wav"));
    m_tone1k = m_dir.filePath(QStringLiteral("tone1k.wav"));
    QVERIFY(sound::makeTone(m_tone60, 60, 4));
    QVERIFY(sound::makeTone(m_tone1k, 1000, 4));
    // Styles whose curves are shorter than the dialog's ten bands, and one with a rate but no curve.
    const QString shortFolder = m_dir.filePath(QStringLiteral("short"));
    // An empty preset in first place: index 0 is what the record and the combo box go back to on
    // undo and reset.
    QVERIFY(writePreset(shortFolder + "/0", "Default", QString()));
    QVERIFY(writePreset(shortFolder + "/1", "Two", points({{60, -6}, {170, 3}})));
    // Three points, one more than "Two", so the band count shows whose curve the record holds
    // after the dialog turns to "Custom". Had this preset's own curve been taken, a 310 Hz band
    // would appear.
    QVERIFY(writePreset(shortFolder + "/2", "Custom", points({{60, 0}, {170, 0}, {310, 0}})));
    // The rate differs from the neutral 100, so styleWithoutCurve() can see whether it reached the
    // record.
    QVERIFY(writePreset(shortFolder + "/3", "Rate only", "<Rate Value=\"150\"/>"));
}

// Runs after every test function and every data row, also after a failed one. The module goes
// before the page whose data changer it uses.
void TestEqualiser::cleanup()
{
    m_eq.reset();
    m_page.reset();
}

void TestEqualiser::open(const QString &tone, const QString &folder)
{
    // Replaces the page with a new one, so a test starts with an empty undo stack and an unedited
    // clip.
    m_page = std::make_unique<SoundPageFixture>(tone, 3 * S);
    m_eq = std::make_unique<QAttributeEQ>(nullptr, folder);
    m_eq->resize(300, m_eq->height());
    m_eq->show();
    // The changer is set before the refresh, so the module is already attached to the editor when
    // the edit block is refreshed.
    m_eq->setDataChanger(m_page->editor->dataChanger());
    m_page->editor->refreshEditBlock();
}

void TestEqualiser::withDialog(const std::function<void(QAudioEqualizerDlg *)> &step)
{
    bool ran = false;
    // The timer is queued before the click because the click doesn't return until the dialog is
    // closed; the dialog's own event loop is what fires it. The captures by reference depend on
    // this, as the lambda has to finish while this function is still waiting in the click.
    QTimer::singleShot(0, m_eq.get(), [&] {
        QAudioEqualizerDlg *dialog = m_eq->equalizerDialog();
        // Without a dialog, ran stays false and the check after the click reports it.
        if (!dialog)
            return;
        ran = true;
        step(dialog);
        // A step that pressed OK or Cancel has already hidden the dialog. One left open has to be
        // closed here, or the click that opened it would never return.
        if (dialog->isVisible())
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(m_eq->styleControl()->eqButton(), Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(!m_eq->equalizerDialog());
}

void TestEqualiser::choose(const QString &style)
{
    // Goes through the popup with real mouse events, as setCurrentIndex() would skip the signals
    // that Qt sends for a pick by the user.
    QComboBox *combo = m_eq->styleControl()->comboBox();
    const int index = combo->findText(style);
    QVERIFY(index >= 0);
    // One pick from the open list.
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    // The item has no usable position until the popup is on screen, so the click waits for it.
    QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }));
    const QRect item = view->visualRect(view->model()->index(index, 0));
    // visualRect() is in viewport coordinates, so the click must go to the viewport and not to the
    // view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QVERIFY(QTest::qWaitFor([view] { return !view->isVisible(); }));
    QCOMPARE(combo->currentIndex(), index);
}

QString TestEqualiser::presetCurve(const QString &style) const
{
    // The index isn't checked here, so the style must be one the combo box has. The callers pass
    // styles they have just chosen.
    QAudioEffectData *e = m_eq->effectManager()->effectAt(indexOf(style));
    QStringList out;
    // Walks the map in its own order, which has to be the order of the record's bands for the
    // strings to match.
    for (auto it = e->eqCurve.constBegin(); it != e->eqCurve.constEnd(); ++it)
        out << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    return out.join(' ');
}

void TestEqualiser::soundPageHasTheEqualiser()
{
    open(m_tone1k, ShippedFolder);
    QAudioSetWgt *page = m_page->page();
    QVERIFY(page);
    // These checks look at the page's own equaliser; the list checks further down use m_eq.
    QVERIFY(page->audioModule() && page->eqModule());
    QCOMPARE(page->eqModule()->title(), QStringLiteral("Equalizer"));
    QCOMPARE(page->eqModule()->styleControl()->labelText(), QStringLiteral("Style:"));
    QCOMPARE(page->eqModule()->styleControl()->eqButton()->toolTip(), QStringLiteral("Customize"));
    // The shipped presets, "Default" first, in the same order as another reader finds them.
    QComboBox *combo = m_eq->styleControl()->comboBox();
    QCOMPARE(combo->itemText(0), QStringLiteral("Default"));
    // Greater than 0 rules out both a missing style (-1) and "Custom" standing in the default's
    // place.
    QVERIFY(indexOf(QStringLiteral("Custom")) > 0);
    // The record refers to a style by its index, so two readers of one folder must agree on the
    // order, or a stored index would select another style.
    QAudioEffectManager again(nullptr, ShippedFolder);
    QCOMPARE(combo->count(), again.count());
    for (int i = 0; i < combo->count(); ++i)
        QCOMPARE(combo->itemText(i), again.effectAt(i)->name);
}

void TestEqualiser::styleShapesTheSound_data()
{
    QTest::addColumn<QString>("tone");
    QTest::addColumn<QString>("style");
    QTest::addColumn<double>("minDb");
    QTest::addColumn<double>("maxDb");
    // The limits are for the change in level against the unedited clip. -6 dB is about half the
    // amplitude and -12 dB about a quarter, so an RMS of 0.2 has to fall to between 0.05 and 0.1.
    QTest::newRow("bass cut, 60 Hz") << "60" << "Bass Cut" << -12.0 << -6.0;
    // The same style on a tone outside the bass must leave the level alone, which tells a filter
    // from a plain drop in volume.
    QTest::newRow("bass cut, 1 kHz") << "1k" << "Bass Cut" << -1.0 << 1.0;
    QTest::newRow("bass boost, 60 Hz") << "60" << "Bass Boost" << 4.0 << 10.0;
    QTest::newRow("treble cut, 1 kHz") << "1k" << "Treble Cut" << -1.0 << 1.0;
}

void TestEqualiser::styleShapesTheSound()
{
    QFETCH(QString, tone);
    QFETCH(QString, style);
    QFETCH(double, minDb);
    QFETCH(double, maxDb);
    open(tone == QLatin1String("60") ? m_tone60 : m_tone1k, ShippedFolder);
    const double before = sound::rmsAt(m_page->comp(), S, 4800);
    // The level is the divisor of both ratios below, so a silent clip must stop the test here.
    QVERIFY(before > 0.02);

    choose(style);
    const QAudioSettingData a = m_page->record();
    QCOMPARE(a.eq_index, indexOf(style));
    QCOMPARE(bands(a), presetCurve(style));
    // Decibels from an amplitude ratio: half the RMS gives 20 * log10(0.5), about -6 dB.
    const double db = 20 * std::log10(sound::rmsAt(m_page->comp(), S, 4800) / before);
    QVERIFY2(db >= minDb && db <= maxDb, qPrintable(QString("%1 dB").arg(db)));
    // Curve and index are written together, so one undo takes back both.
    QCOMPARE(m_page->stack().count(), 1);
    QCOMPARE(m_page->stack().command(0)->text(), QStringLiteral("Undo Commans:AudioEQ index"));
    // isVisibleTo() asks whether the button is shown within its row, whatever the state of the
    // windows above it.
    QVERIFY(m_eq->styleControl()->resetButton()->isVisibleTo(m_eq->styleControl()));

    m_page->stack().undo();
    QCOMPARE(m_page->record().eq_count, 0);
    QCOMPARE(m_page->record().eq_index, 0);
    QCOMPARE(m_eq->styleControl()->comboBox()->currentIndex(), 0);
    // 0.2 dB allows a difference of about 2 % in amplitude.
    QVERIFY(qAbs(20 * std::log10(sound::rmsAt(m_page->comp(), S, 4800) / before)) < 0.2);
    m_page->stack().redo();
    QCOMPARE(bands(m_page->record()), presetCurve(style));
    QCOMPARE(m_eq->styleControl()->comboBox()->currentText(), style);
    // The combo box follows undo and redo, and that refresh must not push a command of its own.
    QCOMPARE(m_page->stack().count(), 1);
}

void TestEqualiser::presetRateMovesThePitch()
{
    open(m_tone1k, ShippedFolder);
    // Takes the first shipped preset whose rate isn't 100 rather than naming one, so the test
    // doesn't depend on a certain style.
    QAudioEffectData *fast = nullptr;
    for (QAudioEffectData *e : m_eq->effectManager()->effectList())
        if (e->rate != 100 && !fast)
            fast = e;
    QVERIFY(fast);
    choose(fast->name);
    QCOMPARE(m_page->record().rate, fast->rate);
    const double hz = sound::frequencyAt(m_page->comp(), S);
    // The tone is 1000 Hz and the rate a percentage, so the expected pitch is 1000 * rate / 100,
    // or 10 * rate. The tolerance is 2 % of that: a rate of 150 expects 1500 Hz, give or take 30.
    QVERIFY2(qAbs(hz - 10.0 * fast->rate) < 20.0 * fast->rate / 100.0, qPrintable(QString::number(hz)));
    // The audio module's Pitch row edits the same field.
    m_page->editor->refreshEditBlock();
    QCOMPARE(m_page->page()->audioModule()->pitchControl()->value(), fast->rate);
    m_page->stack().undo();
    QCOMPARE(m_page->record().rate, 100);
    QVERIFY(qAbs(sound::frequencyAt(m_page->comp(), S) - 1000.0) < 10.0);
}

void TestEqualiser::styleWithoutCurve()
{
    open(m_tone1k, m_dir.filePath(QStringLiteral("short")));
    // "Two" comes first so that there are bands to clear; otherwise a count of 0 would prove
    // nothing.
    choose(QStringLiteral("Two"));
    QCOMPARE(m_page->record().eq_count, 2);
    choose(QStringLiteral("Rate only"));
    const QAudioSettingData a = m_page->record();
    QCOMPARE(a.eq_count, 0);
    // The preset says 150, but a style without a curve leaves the rate at 100. Its index is stored
    // all the same.
    QCOMPARE(a.rate, 100);
    QCOMPARE(a.eq_index, indexOf(QStringLiteral("Rate only")));
}

void TestEqualiser::draggedStyleBecomesCustom()
{
    open(m_tone1k, ShippedFolder);
    choose(QStringLiteral("Bass Cut"));
    const QString bassCut = bands(m_page->record());
    const int custom = indexOf(QStringLiteral("Custom"));
    QString whileOpen, shownStyle;
    // 99 lies outside the sliders' range, so a step that never ran can't pass the comparisons.
    double column0 = 99, column4 = 99;
    withDialog([&](QAudioEqualizerDlg *dialog) {
        shownStyle = dialog->comboBox()->currentText();
        column0 = gainOfColumn(dialog, 0);
        dragBandToTop(dialog, 4);
        // Read before OK is pressed, to show that the drag itself switches the style.
        whileOpen = dialog->comboBox()->currentText();
        column4 = gainOfColumn(dialog, 4);
        dialog->grab().save(QStringLiteral("equaliser_dialog.png"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    QCOMPARE(shownStyle, QStringLiteral("Bass Cut"));
    QCOMPARE(column0, -10.0);
    QCOMPARE(whileOpen, QStringLiteral("Custom"));
    QCOMPARE(column4, 10.0);
    // Bass Cut's curve with the one band changed.
    QStringList expected = bassCut.split(' ');
    // Columns and words both count from 0, so column 4 of the dialog is the fifth band, 1000 Hz.
    expected[4] = QStringLiteral("1000:10");
    const QAudioSettingData a = m_page->record();
    QCOMPARE(bands(a), expected.join(' '));
    QCOMPARE(a.eq_index, custom);
    QCOMPARE(m_eq->styleControl()->comboBox()->currentIndex(), custom);
    // One step for the chosen style and one for the whole visit to the dialog, though that visit
    // changed both the style and a band.
    QCOMPARE(m_page->stack().count(), 2);
    QCOMPARE(m_page->stack().command(1)->text(), QStringLiteral("Undo Commans:AudioEQ Customize"));

    m_page->stack().undo();
    QCOMPARE(bands(m_page->record()), bassCut);
    QCOMPARE(m_page->record().eq_index, indexOf(QStringLiteral("Bass Cut")));
    QCOMPARE(m_eq->styleControl()->comboBox()->currentText(), QStringLiteral("Bass Cut"));
    m_page->stack().redo();
    QCOMPARE(bands(m_page->record()), expected.join(' '));

    // The custom curve is kept: the dialog opens on it again.
    double again = 0;
    // The step only reads the slider and leaves the dialog open, so withDialog() closes it with
    // Cancel.
    withDialog([&](QAudioEqualizerDlg *dialog) { again = gainOfColumn(dialog, 4); });
    QCOMPARE(again, 10.0);
}

void TestEqualiser::cancelRestoresCurveAndRate()
{
    open(m_tone1k, ShippedFolder);
    QAudioEffectData *fast = nullptr;
    for (QAudioEffectData *e : m_eq->effectManager()->effectList())
        if (e->rate != 100 && !fast)
            fast = e;
    QVERIFY(fast);
    // Starts from a style with a rate of its own, so Cancel has a rate as well as a curve to bring
    // back.
    choose(fast->name);
    const QAudioSettingData before = m_page->record();
    QCOMPARE(before.rate, fast->rate);
    int rateWhileOpen = 0;
    QString curveWhileOpen;
    withDialog([&](QAudioEqualizerDlg *dialog) {
        // Changes the style and then a band, so Cancel has two edits to take back.
        dialog->comboBox()->setCurrentIndex(indexOf(QStringLiteral("Bass Cut")));
        dragBandToTop(dialog, 2);
        rateWhileOpen = m_page->record().rate;
        curveWhileOpen = bands(m_page->record());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    // Every change in the dialog reached the clip at once...
    QCOMPARE(rateWhileOpen, 100);
    QVERIFY(curveWhileOpen.contains(QLatin1String("310:10")));
    // ...and Cancel gave the clip back what it had.
    const QAudioSettingData after = m_page->record();
    QCOMPARE(bands(after), bands(before));
    QCOMPARE(after.rate, before.rate);
    QCOMPARE(after.eq_index, before.eq_index);
    QCOMPARE(m_eq->styleControl()->comboBox()->currentText(), fast->name);
    // The one step left is the style chosen before the dialog opened; the cancelled edits leave
    // none.
    QCOMPARE(m_page->stack().count(), 1);
}

void TestEqualiser::sameStyleAgainRecordsNothing()
{
    open(m_tone1k, ShippedFolder);
    choose(QStringLiteral("Voice"));
    QCOMPARE(m_page->stack().count(), 1);
    // Hands the module the index it already has, which must not become an undo step.
    m_eq->indexEQChange(indexOf(QStringLiteral("Voice")));
    QCOMPARE(m_page->stack().count(), 1);
    // OK without any change in the dialog must not record a step either.
    withDialog([](QAudioEqualizerDlg *dialog) { QTest::mouseClick(dialog->okButton(), Qt::LeftButton); });
    QCOMPARE(m_page->stack().count(), 1);
    QCOMPARE(m_page->record().eq_index, indexOf(QStringLiteral("Voice")));
}

void TestEqualiser::resetGoesBackToTheDefaultStyle()
{
    open(m_tone1k, ShippedFolder);
    choose(QStringLiteral("Treble Boost"));
    QEQCombobox *row = m_eq->styleControl();
    QVERIFY(row->resetButton()->isVisibleTo(row));
    QTest::mouseClick(row->resetButton(), Qt::LeftButton);
    QAudioSettingData a = m_page->record();
    QCOMPARE(a.eq_index, 0);
    QCOMPARE(a.eq_count, 0);
    QCOMPARE(a.rate, 100);
    QCOMPARE(row->comboBox()->currentIndex(), 0);
    QVERIFY(!row->resetButton()->isVisibleTo(row));
    // One step for the reset, and it is the reset's.
    QCOMPARE(m_page->stack().count(), 2);
    QCOMPARE(m_page->stack().command(1)->text(), QStringLiteral("Undo Commans:Audio reset EQ"));
    m_page->stack().undo();
    QCOMPARE(m_page->record().eq_index, indexOf(QStringLiteral("Treble Boost")));
    QCOMPARE(bands(m_page->record()), presetCurve(QStringLiteral("Treble Boost")));
}

void TestEqualiser::shortCurvesStayInsideTheirBands()
{
    open(m_tone1k, m_dir.filePath(QStringLiteral("short")));
    choose(QStringLiteral("Two"));
    QList<double> shown;
    QString afterOutside, afterInside, style;
    withDialog([&](QAudioEqualizerDlg *dialog) {
        // The curve of "Two" fills columns 0 and 1; the eight columns without a band must read 0
        // dB.
        for (int i = 0; i < 10; ++i)
            shown << gainOfColumn(dialog, i);
        // A band past the curve: the dialog turns to Custom with Two's curve, and the release writes nothing.
        dragBandToTop(dialog, 7);
        style = dialog->comboBox()->currentText();
        afterOutside = bands(m_page->record());
        // The slider was dragged to the top but falls back to 0, as the record has no eighth band
        // to hold the value. A failure here leaves the lambda alone, and withDialog() then closes
        // the dialog.
        QCOMPARE(gainOfColumn(dialog, 7), 0.0);
        // Column 1 does have a band, so this drag is written: 170 Hz goes from 3 to 10 dB.
        dragBandToTop(dialog, 1);
        afterInside = bands(m_page->record());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    QCOMPARE(shown, (QList<double>{-6, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(style, QStringLiteral("Custom"));
    // Still two bands. Turning to "Custom" kept the curve of "Two" and didn't load the three
    // points of the "Custom" preset.
    QCOMPARE(afterOutside, QStringLiteral("60:-6 170:3"));
    QCOMPARE(afterInside, QStringLiteral("60:-6 170:10"));
    QCOMPARE(bands(m_page->record()), QStringLiteral("60:-6 170:10"));
    QCOMPARE(m_page->record().eq_index, indexOf(QStringLiteral("Custom")));

    // The "Custom" style refreshed from a record of two bands shows them, and the other eight at 0 dB.
    m_page->editor->refreshEditBlock();
    withDialog([&](QAudioEqualizerDlg *dialog) {
        shown.clear();
        for (int i = 0; i < 10; ++i)
            shown << gainOfColumn(dialog, i);
        dragBandToTop(dialog, 9);
        // Read while the dialog is still open, so the result shows what the drag did and not what
        // Cancel restored.
        afterOutside = bands(m_page->record());
    });
    QCOMPARE(shown, (QList<double>{-6, 10, 0, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(afterOutside, QStringLiteral("60:-6 170:10"));
}

// The widgets need a full QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestEqualiser)
#include "tst_equaliser.moc"
