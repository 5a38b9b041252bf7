// The text page's font module through its real widgets on a text clip of the preview composition: the
// record it writes, the box and pixels the engine renders, and one undo step per finished edit.

#include "attributes/QAttributeTextFont.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QTextUndoCommans.h"
#include "tests/attributes/TextPageFixture.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMTextEdit.h"

#include <QColorDialog>
#include <QSignalSpy>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTimer>

// The tests work on the widgets as a user does and then check the clip's record, the rendered
// frame and the undo stack against each other. The fixture holds the page, the stack and the clip
// for all of them and is reset after each test or data row, so command positions count from 0 in
// each. The module and its controller are asked for on every call, so no pointer to them is kept
// across a reset.
class TestTextFont : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void typingRendersEveryKeyAndRecordsOnce();
    void familySizeBoldAndColourRender();
    void familyList();
    void fontFileDisablesTheFamilyRow();
    void spacings_data();
    void spacings();
    void justifiedFromAnUndoIsCentred();
    void typedSizes_data();
    void typedSizes();
    void strikeoutKeepsTheLayout();
    void sameFamilyAgainStillRecords();
    void resetRecordsTheWholeDefaultSet();

private:
    QAttributeTextFont *module() const { return m_page.page()->fontModule(); }
    QTextFontController *controller() const { return module()->fontController(); }
    void pickColour(QColorCtrl *control, const QColor &colour);

    TextPageFixture m_page;
};

void TestTextFont::initTestCase()
{
    // Done once for all tests, ahead of the first clip that is selected.
    vlEngineInit(-1);
    registerMediaInfoType();
}

void TestTextFont::cleanup()
{
    m_page.reset();
}

// Answers the colour dialog that a click on the swatch opens.
void TestTextFont::pickColour(QColorCtrl *control, const QColor &colour)
{
    bool answered = false;
    // The click below blocks while the dialog is open, so the answer has to be waiting beforehand;
    // it runs in the dialog's event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Hidden colour dialogs are passed over. The colour is set before accept(), since
            // accepting is what hands it to the control.
            if (auto *dialog = qobject_cast<QColorDialog *>(w); dialog && dialog->isVisible()) {
                dialog->setCurrentColor(colour);
                dialog->accept();
                answered = true;
            }
        }
    });
    QTest::mouseClick(control->colorButton(), Qt::LeftButton);
    QVERIFY(answered);
}

// Typing has two rhythms: each key goes to the clip and is drawn at once, while the undo command
// waits until the text box loses the focus.
void TestTextFont::typingRendersEveryKeyAndRecordsOnce()
{
    m_page.select();
    QGMBaseTextEdit *edit = module()->textControl()->textEdit()->textEdit();
    QCOMPARE(edit->toPlainText(), QStringLiteral("Hello"));
    const TextFrame start = m_page.frame();
    start.save(QStringLiteral("textfont_start.png"));
    const QRect startBox = start.litBox();
    // Makes sure that text is drawn at all, as an empty box would make the comparisons below
    // meaningless.
    QVERIFY2(startBox.width() > 20, qPrintable(QString::number(startBox.width())));
    const double startWidth = m_page.renderedBox().width();

    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // The keys must follow the existing word, or the result would not read "Helloooo".
    edit->moveCursor(QTextCursor::End);
    int lastRight = startBox.right();
    for (QChar c : QStringLiteral("ooo")) {
        QTest::keyClick(edit, c.toLatin1());
        // Every keystroke reaches the clip and the preview at once.
        const QRect box = m_page.frame().litBox();
        // The text may grow to either side, so a right edge past the previous one or a left edge
        // before the first one both count as growth.
        QVERIFY2(box.right() > lastRight || box.left() < startBox.left(),
                 qPrintable(QString("%1 %2").arg(box.right()).arg(lastRight)));
        lastRight = box.right();
    }
    QCOMPARE(QString::fromUtf8(m_page.record().text), QStringLiteral("Helloooo"));
    QVERIFY(m_page.renderedBox().width() > startWidth);
    // Three keys have been written to the clip, yet no command exists while the box has the focus.
    QCOMPARE(m_page.stack().count(), 0);
    // Moving the focus away ends the edit and records all three keys as one command.
    m_page.editor->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    QCOMPARE(m_page.stack().count(), 1);
    QCOMPARE(m_page.stack().text(0), QStringLiteral("Undo Commans:Text content"));

    m_page.stack().undo();
    QCOMPARE(QString::fromUtf8(m_page.record().text), QStringLiteral("Hello"));
    QCOMPARE(edit->toPlainText(), QStringLiteral("Hello"));
    QCOMPARE(m_page.frame().litBox(), startBox);
    // An undone command stays on the stack for redo, so the count does not drop.
    QCOMPARE(m_page.stack().count(), 1);
    m_page.stack().redo();
    QCOMPARE(QString::fromUtf8(m_page.record().text), QStringLiteral("Helloooo"));
    QCOMPARE(m_page.frame().litBox().right(), lastRight);
}

// Four edits build on one another and leave the commands 0 to 3: family, size, bold, colour. Every
// measurement is therefore compared with the state just before its own edit, and the undo part
// walks back in reverse order.
void TestTextFont::familySizeBoldAndColourRender()
{
    m_page.select();
    const TextFrame start = m_page.frame();
    int startLit = 0;
    const QRect startBox = start.litBox(&startLit);

    // A serif family: the same words take other pixels.
    QGMSDComboBox *family = module()->familyControl()->comboBox();
    const int serif = family->findText(QStringLiteral("DejaVu Serif"));
    // More than a check that the family exists: the test starts on the entry before it, so index 0
    // would not do.
    QVERIFY(serif > 0);
    family->setFocus();
    // Setting the index from code records nothing. The key press that follows is the user's
    // choice, which is why the count is 1 and not 2.
    family->setCurrentIndex(serif - 1);
    QTest::keyClick(family, Qt::Key_Down);
    QCOMPARE(m_page.record().font_name, QStringLiteral("DejaVu Serif"));
    const TextFrame serifFrame = m_page.frame();
    QVERIFY(!(serifFrame == start));
    QCOMPARE(m_page.stack().count(), 1);
    QCOMPARE(m_page.stack().text(0), QStringLiteral("Undo Commans:TextFont Family"));

    // A larger size: a taller box.
    const double height = m_page.renderedBox().height();
    m_page.type(module()->sizeControl()->comboBox()->lineEdit(), QStringLiteral("40"));
    QCOMPARE(m_page.record().text_size, 40);
    // Going from 24 to 40 is a factor of about 1.67, so 1.4 leaves room for rounding and for
    // heights that do not scale exactly.
    QVERIFY2(m_page.renderedBox().height() > height * 1.4, qPrintable(QString::number(m_page.renderedBox().height())));
    const QRect bigBox = m_page.frame().litBox();
    QVERIFY2(bigBox.height() > startBox.height() * 1.4, qPrintable(QString::number(bigBox.height())));
    QCOMPARE(m_page.stack().count(), 2);
    QCOMPARE(m_page.stack().text(1), QStringLiteral("Undo Commans:TextFont Size"));

    // Bold: more lit pixels in a wider box.
    int plainLit = 0, boldLit = 0;
    // Measured again at this point, because the family and size edits have changed the letters
    // since the start.
    const QRect plainBox = m_page.frame().litBox(&plainLit);
    QTest::mouseClick(module()->styleControl()->button(0), Qt::LeftButton);
    QVERIFY(m_page.record().text_bold);
    const QRect boldBox = m_page.frame().litBox(&boldLit);
    QVERIFY2(boldLit > plainLit * 1.15, qPrintable(QString("%1 %2").arg(boldLit).arg(plainLit)));
    QVERIFY(boldBox.width() >= plainBox.width());
    QCOMPARE(m_page.stack().text(2), QStringLiteral("Undo Commans:TextFont Bold"));

    // A colour from the dialog: the letters turn red.
    pickColour(module()->colorControl(), QColor(255, 0, 0));
    QCOMPARE(m_page.record().text_color, 0xffff0000u);
    int red = 0;
    m_page.frame().colourBox(qRgb(255, 0, 0), &red);
    // Half of the pixels lit before is enough, since edge pixels blended with the background need
    // not count as red.
    QVERIFY2(red > boldLit / 2, qPrintable(QString::number(red)));
    QCOMPARE(m_page.stack().count(), 4);
    QCOMPARE(m_page.stack().text(3), QStringLiteral("Undo Commans:TextFont Color"));
    m_page.frame().save(QStringLiteral("textfont_edited.png"));

    // Undo restores record, rows and rendering step by step; redo brings the edits back.
    m_page.stack().undo();
    QCOMPARE(m_page.record().text_color, 0xffffffffu);
    // The control gives its colour as a signed int, so opaque white has to be cast for the
    // comparison.
    QCOMPARE(module()->colorControl()->color(), int(0xffffffffu));
    m_page.stack().undo();
    QVERIFY(!m_page.record().text_bold);
    QVERIFY(!module()->styleControl()->button(0)->isChecked());
    m_page.stack().undo();
    QCOMPARE(m_page.record().text_size, 24);
    QCOMPARE(module()->sizeControl()->comboBox()->currentText(), QStringLiteral("24"));
    m_page.stack().undo();
    QCOMPARE(m_page.record().font_name, QStringLiteral("DejaVu Sans"));
    QCOMPARE(family->currentText(), QStringLiteral("DejaVu Sans"));
    // With all four edits undone the picture must match the first one pixel for pixel, so nothing
    // of an edit may linger in the engine.
    QVERIFY(m_page.frame() == start);
    QCOMPARE(m_page.stack().count(), 4);

    // Redoes all four commands in one call, from the oldest to the newest.
    m_page.stack().setIndex(4);
    const QTextSettingData t = m_page.record();
    QCOMPARE(t.font_name, QStringLiteral("DejaVu Serif"));
    QCOMPARE(t.text_size, 40);
    QVERIFY(t.text_bold);
    QCOMPARE(t.text_color, 0xffff0000u);
    int redAgain = 0;
    m_page.frame().colourBox(qRgb(255, 0, 0), &redAgain);
    QCOMPARE(redAgain, red);
}

void TestTextFont::familyList()
{
    m_page.select([](QTextSettingData &t) { t.font_name.clear(); });
    QGMSDComboBox *family = module()->familyControl()->comboBox();
    // A clip without a family shows the first entry.
    QCOMPARE(family->currentIndex(), 0);
    const bool installed = QFontDatabase().families().contains(QStringLiteral("Arial Unicode MS"), Qt::CaseInsensitive);
    // The name heads the list as an extra entry when no installed family has it, and the count is
    // then one higher. When it is installed, the list holds just the installed families and starts
    // with another one.
    QCOMPARE(family->itemText(0) == QStringLiteral("Arial Unicode MS"), !installed);
    QCOMPARE(family->count(), QFontDatabase().families().size() + (installed ? 0 : 1));

    // Choosing the first entry writes the empty family.
    family->setFocus();
    // Starting on entry 1, the down key lands on entry 2, a real family with a name. Home then
    // goes back to entry 0, which must clear the name again; the list needs at least three entries
    // for this.
    family->setCurrentIndex(1);
    QTest::keyClick(family, Qt::Key_Down);
    QVERIFY(!m_page.record().font_name.isEmpty());
    QTest::keyClick(family, Qt::Key_Home);
    QCOMPARE(family->currentIndex(), 0);
    QVERIFY(m_page.record().font_name.isEmpty());
}

void TestTextFont::fontFileDisablesTheFamilyRow()
{
    const QString file = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!QFile::exists(file))
        QSKIP("no DejaVu font file");
    // A clip with its own font file does not take its letters from the family list, so the row is
    // disabled while the text is still drawn.
    m_page.select([&](QTextSettingData &t) { t.font_file = file; });
    QVERIFY(!module()->familyControl()->isEnabled());
    QVERIFY(m_page.frame().litBox().width() > 10);
}

// The rows show the stored spacing plus an offset, 2 for letters and 10 for lines, and take it off
// again on writing: a typed 9.5 writes 7.5, and a typed 12.5 for lines writes 2.5.
void TestTextFont::spacings_data()
{
    QTest::addColumn<bool>("letter");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("written");
    QTest::addColumn<int>("wider"); // the rendered text: -1 narrower, 1 wider, 0 as drawn (spacing below 0)
    QTest::newRow("letter 0 shows 2.0, 0 writes -2") << true << 0.0 << 2.0 << "0" << -2.0 << 0;
    QTest::newRow("line 0 shows 10.0, 0 writes -10") << false << 0.0 << 10.0 << "0" << -10.0 << 0;
    // Truncating 2.3 to hundredths would give 229, as the product falls just below 230 in floating
    // point. The row expects 2.3 - 2 = 0.3, and going down from 1.5 makes the text narrower.
    QTest::newRow("letter 2.3 is not 2.29") << true << 1.5 << 3.5 << "2.3" << 0.3 << -1;
    QTest::newRow("letter 9.5 spreads") << true << 0.0 << 2.0 << "9.5" << 7.5 << 1;
    QTest::newRow("line 12.5") << false << -10.0 << 0.0 << "12.5" << 2.5 << 0;
}

void TestTextFont::spacings()
{
    QFETCH(bool, letter);
    QFETCH(double, stored);
    QFETCH(double, shown);
    QFETCH(QString, typed);
    QFETCH(double, written);
    QFETCH(int, wider);
    // The conditional picks the field itself, so the value goes into the letter or the line
    // spacing and the other keeps its default.
    m_page.select([&](QTextSettingData &t) { (letter ? t.spacing_h : t.spacing_v) = stored; });
    QDSpinBoxCtrl *row = letter ? module()->spacingControl() : module()->lineSpacingControl();
    QCOMPARE(row->spinBox()->value(), shown);
    // Showing the clip wrote nothing.
    QCOMPARE(letter ? m_page.record().spacing_h : m_page.record().spacing_v, stored);
    const QRectF box = m_page.renderedBox();

    m_page.type(row->spinBox(), typed);
    QCOMPARE(letter ? m_page.record().spacing_h : m_page.record().spacing_v, written);
    // Letters closer together or further apart: a narrower or wider text.
    const double width = m_page.renderedBox().width();
    // Three cases by the sign of the column: below 0 the box must shrink, above 0 it must grow,
    // and for 0 it may differ by less than one unit.
    QVERIFY2(wider < 0 ? width < box.width() : wider > 0 ? width > box.width() : qAbs(width - box.width()) < 1,
             qPrintable(QString("%1 -> %2").arg(box.width()).arg(width)));
    QCOMPARE(m_page.stack().count(), 1);
    QCOMPARE(m_page.stack().text(0), letter ? QStringLiteral("Undo Commans:Text spacing_h")
                                            : QStringLiteral("Undo Commans:Text spacing_v"));
    m_page.stack().undo();
    QCOMPARE(letter ? m_page.record().spacing_h : m_page.record().spacing_v, stored);
    QCOMPARE(row->spinBox()->value(), shown);

    // An edit that ends on its start value records nothing.
    m_page.type(row->spinBox(), QString::number(shown));
    QCOMPARE(m_page.stack().count(), 1);
}

void TestTextFont::justifiedFromAnUndoIsCentred()
{
    m_page.select([](QTextSettingData &t) { t.asstype = 35; });
    QTextAlignmentCtrl *align = module()->alignControl();
    QVERIFY(!align->button(3)->isVisible());
    // The stored 35 is shown as button 0, and the click on button 2 below stores 36. The 34 at the
    // end belongs to button 1, the centred one.
    QVERIFY(align->button(0)->isChecked());
    const QRect left = m_page.frame().litBox();

    QTest::mouseClick(align->button(2), Qt::LeftButton);
    QCOMPARE(m_page.record().asstype, 36);
    QVERIFY(align->button(2)->isChecked() && !align->button(0)->isChecked());
    QCOMPARE(m_page.stack().text(0), QStringLiteral("Undo Commans:TextFont Align_Right"));
    // The other anchor: the engine puts the line's end at the point it is sent, which the half-width
    // shift moves right, so the text stays centred where it was (up to its letters' side bearings).
    const QRect right = m_page.frame().litBox();
    QVERIFY2(qAbs(right.left() - left.left()) <= 3 && right.width() == left.width(),
             qPrintable(QString("%1 -> %2, width %3").arg(left.left()).arg(right.left()).arg(left.width())));

    // A value set with the justified alignment, as an undo hands it over.
    QTextFontEditorInfo justified = controller()->currentData();
    // The old and new values differ in the alignment alone. Button 3 is hidden, so this value is
    // brought in through a command and not by a click.
    justified.align = QTextFontEditorInfo::AlignJustified;
    auto *command = new QTextFontUndoCommans(module(), controller()->currentData(), justified);
    // The stack owns the command from here on. push() already runs a first redo; the undo and redo
    // after it apply the command as a user's steps would.
    m_page.stack().push(command);
    m_page.stack().undo();
    m_page.stack().redo();
    QCOMPARE(m_page.record().asstype, 34);
    emit m_page.editor->dataChanger()->emitMediaSettingChanged();
    // The record holds 34, the centred value, so the controller goes from justified to centred
    // once the change signal has made the module follow the clip.
    QCOMPARE(controller()->currentData().align, QTextFontEditorInfo::AlignCenter);
    QVERIFY(align->button(1)->isChecked());
}

// Keys separated by a bar are typed as separate edits, one after the other. The last column counts
// the undo commands they must leave, so it shows both a lost edit and one that is recorded twice.
void TestTextFont::typedSizes_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("commands");
    QTest::newRow("unlisted 40") << "40" << 40 << 1;
    // No list entry may complete what is typed: "2" is not "20", nor "200" anything else.
    QTest::newRow("2 is not completed to 20") << "2" << 2 << 1;
    QTest::newRow("listed 12") << "12" << 12 << 1;
    QTest::newRow("200 stays 200") << "200" << 200 << 1;
    // A listed size can be met both as typed text and as a list entry; it must still make one
    // command.
    QTest::newRow("listed 36, handled once") << "36" << 36 << 1;
    QTest::newRow("1000 is the largest") << "1000" << 1000 << 1;
    // The value is over the limit, so the clip keeps its 24 and nothing is recorded.
    QTest::newRow("1001 is never taken") << "1001" << 24 << 0;
    // The last 0 does not get into the field, so the edit ends as a valid 1000.
    QTest::newRow("a fifth digit is refused") << "10000" << 1000 << 1;
    QTest::newRow("listed after unlisted") << "36|40|36" << 36 << 3;
    // Returning to the size the clip began with is still a change from 40, hence two commands.
    QTest::newRow("listed start size after unlisted") << "40|24" << 24 << 2;
}

void TestTextFont::typedSizes()
{
    QFETCH(QString, keys);
    QFETCH(int, size);
    QFETCH(int, commands);
    m_page.select();
    QLineEdit *edit = module()->sizeControl()->comboBox()->lineEdit();
    const double height = m_page.renderedBox().height();
    for (const QString &typed : keys.split(QLatin1Char('|')))
        m_page.type(edit, typed);
    QCOMPARE(m_page.record().text_size, size);
    QCOMPARE(m_page.stack().count(), commands);
    // A refused size leaves no command to look at, so the field's text and the box are checked for
    // accepted sizes only.
    if (commands) {
        QCOMPARE(edit->text(), QString::number(size));
        QCOMPARE(m_page.stack().text(0), QStringLiteral("Undo Commans:TextFont Size"));
        // Up to the canvas height, as the engine draws it.
        if (size > 24 && size < 100)
            QVERIFY(m_page.renderedBox().height() > height);
        else if (size < 24)
            QVERIFY(m_page.renderedBox().height() < height);
    }
    // The list keeps the standard sizes only.
    QCOMPARE(module()->sizeControl()->comboBox()->count(), QFontDatabase::standardSizes().size());
}

void TestTextFont::strikeoutKeepsTheLayout()
{
    m_page.select();
    int before = 0;
    const TextFrame plain = m_page.frame();
    plain.litBox(&before);
    const QTextSettingData start = m_page.record();
    // Set up before the click so that the signal the click causes is counted; exactly one is
    // expected.
    QSignalSpy geometry(m_page.editor->dataChanger(), &QMediaDataChanger::emitRefreshDataTextGeometry);
    // The record as written, before the preview's refresh measures it.
    QObject::disconnect(m_page.editor.get(), &QAttributeEditor::emitSettingChangedRefresh, nullptr, nullptr);
    QTest::mouseClick(module()->styleControl()->button(3), Qt::LeftButton);
    const QTextSettingData t = m_page.record();
    QVERIFY(t.text_strikeout);
    // A line through the letters does not change their size, so the write must not ask for a new
    // layout.
    QVERIFY(!t.relayout);
    QCOMPARE(geometry.count(), 1);
    // Drawn again without a new layout: the line through the letters, in the measured box it had.
    m_page.fx->timeline.manager->refreshBlockData(m_page.clip);
    m_page.frame();
    // The second refresh comes after a frame has been drawn, so a box measured anew during drawing
    // would show in the record compared next.
    m_page.fx->timeline.manager->refreshBlockData(m_page.clip);
    QCOMPARE(m_page.record().box_width, start.box_width);
    QCOMPARE(m_page.record().box_height, start.box_height);
    int after = 0;
    m_page.frame().litBox(&after);
    QVERIFY2(after > before, qPrintable(QString("%1 %2").arg(after).arg(before)));
    QCOMPARE(m_page.stack().text(0), QStringLiteral("Undo Commans:TextFont Strikeout"));
}

void TestTextFont::sameFamilyAgainStillRecords()
{
    m_page.select();
    QGMSDComboBox *family = module()->familyControl()->comboBox();
    const int sans = family->findText(QStringLiteral("DejaVu Sans"));
    // The clip must already show this entry, or the choice below would be an ordinary change of
    // family.
    QCOMPARE(family->currentIndex(), sans);
    // What the list does when the user picks the entry that is already shown.
    emit family->activated(sans);
    QCOMPARE(m_page.stack().count(), 1);
    // The count check above makes sure that there is a command at position 0. The cast is needed
    // because the stack hands out plain QUndoCommand pointers.
    auto *command = static_cast<const QTextFontUndoCommans *>(m_page.stack().command(0));
    QCOMPARE(command->oldValues().family, command->newValues().family);
    QCOMPARE(command->text(), QStringLiteral("Undo Commans:TextFont Family"));
}

// A reset behaves in two ways: the click changes its own row alone, while a later redo of the same
// command writes the defaults of all rows. The italic style is set first as the witness, since it
// survives the click but not the redo.
void TestTextFont::resetRecordsTheWholeDefaultSet()
{
    m_page.select();
    QTest::mouseClick(module()->styleControl()->button(1), Qt::LeftButton);
    m_page.type(module()->sizeControl()->comboBox()->lineEdit(), QStringLiteral("30"));
    QComboboxCtrl *size = module()->sizeControl();
    // A reset button shows only on a row that differs from its default. Size and style were
    // edited, the family was not.
    QVERIFY(size->resetButton()->isVisible());
    QVERIFY(module()->styleControl()->resetButton()->isVisible());
    QVERIFY(!module()->familyControl()->resetButton()->isVisible());

    QTest::mouseClick(size->resetButton(), Qt::LeftButton);
    QCOMPARE(m_page.record().text_size, 24);
    QVERIFY(m_page.record().text_italic);
    QVERIFY(!size->resetButton()->isVisible());
    QCOMPARE(m_page.stack().count(), 3);
    QCOMPARE(m_page.stack().text(2), QStringLiteral("Undo Commans:Text Font reset Size"));

    m_page.stack().undo();
    // Undo returns to the values held just before the click: size 30 with italic on.
    QCOMPARE(m_page.record().text_size, 30);
    QVERIFY(m_page.record().text_italic);
    // Redo applies every default value, not only the reset row's.
    m_page.stack().redo();
    QCOMPARE(m_page.record().text_size, 24);
    QVERIFY(!m_page.record().text_italic);
    // The style button has to follow the record, so the redo must reach the widgets as well as the
    // clip.
    QVERIFY(!module()->styleControl()->button(1)->isChecked());
}

QTEST_MAIN(TestTextFont)
#include "tst_textfont.moc"
