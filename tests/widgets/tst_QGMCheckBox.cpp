/*
 * Checks how the check box and the radio button of this widget set paint their state pictures,
 * measure themselves and react to input. initTestCase() writes small pictures in known flat
 * colours to a temporary folder, and the tests load them by path and then compare single painted
 * pixels with those colours. The paths are shared by the tests and are not changed after
 * initTestCase(), while the widgets are built anew inside each test, so the tests do not depend on
 * each other's order.
 */
#include "widgets/QGMCheckBox.h"

#include "WidgetTestUtil.h"

#include <QFontDatabase>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

using namespace wtest;

class tst_QGMCheckBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void indicatorForState_data();
    void indicatorForState();
    void clickAnywhereToggles();
    void adjustToText_data();
    void adjustToText();
    void textBottomFixedAtFirstPaint();
    void missingImageKeepsQtLook();
    void radioBoxMode();
    void radioButtonMode();

private:
    QString image(const QString &name, const QColor &left, const QColor &right);
    // The folder and the pictures in it are deleted when the test object is destroyed, so the
    // paths below are valid for the whole run.
    QTemporaryDir m_dir;
    QString m_checked, m_unchecked, m_partly, m_strip;
};

// Enabled and disabled colours of a state come in pairs that differ clearly, so one sampled pixel
// tells which half of which picture was painted.
static const QColor kChecked(0, 180, 0), kCheckedOff(0, 60, 0);
static const QColor kUnchecked(230, 230, 230), kUncheckedOff(120, 120, 120);
static const QColor kPartly(200, 200, 0);

// Builds a 32 x 16 picture of two square cells: columns 0..15 show the enabled look, columns
// 16..31 the disabled one. The returned path is what the widgets are given.
QString tst_QGMCheckBox::image(const QString &name, const QColor &left, const QColor &right)
{
    QImage img(32, 16, QImage::Format_ARGB32);
    img.fill(left);
    // The painter is a temporary and ends with this statement, so the drawing is finished before
    // the picture is saved.
    QPainter(&img).fillRect(16, 0, 16, 16, right);
    const QString path = m_dir.filePath(name);
    img.save(path);
    return path;
}

void tst_QGMCheckBox::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which could not work without the
    // pictures.
    QVERIFY(m_dir.isValid());
    m_checked = image(QStringLiteral("checked.png"), kChecked, kCheckedOff);
    m_unchecked = image(QStringLiteral("unchecked.png"), kUnchecked, kUncheckedOff);
    m_partly = image(QStringLiteral("partly.png"), kPartly, kPartly);
    m_strip = m_dir.filePath(QStringLiteral("strip.png"));
    // The strip holds one 30 x 20 cell per button state, in the order of stripColors().
    QVERIFY(stateStrip(30, 20, stripColors()).save(m_strip));
}

void tst_QGMCheckBox::indicatorForState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("withPartly");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("unchecked") << int(Qt::Unchecked) << true << true << kUnchecked;
    QTest::newRow("checked") << int(Qt::Checked) << true << true << kChecked;
    QTest::newRow("partly") << int(Qt::PartiallyChecked) << true << true << kPartly;
    // With no picture for the partly checked state the box falls back to the checked picture, not
    // to the unchecked one.
    QTest::newRow("partly without image") << int(Qt::PartiallyChecked) << true << false << kChecked;
    QTest::newRow("disabled checked") << int(Qt::Checked) << false << true << kCheckedOff;
    QTest::newRow("disabled unchecked") << int(Qt::Unchecked) << false << true << kUncheckedOff;
}

void tst_QGMCheckBox::indicatorForState()
{
    QFETCH(int, state);
    QFETCH(bool, enabled);
    QFETCH(bool, withPartly);
    QFETCH(QColor, expected);
    QGMCheckBox box;
    box.resize(100, 30);
    box.setTristate(true);
    box.setBoxImageFiles(m_checked, m_unchecked, withPartly ? m_partly : QString(), true);
    // The picture is 32 px wide but the box is one 16 px cell. The rectangle is reported from the
    // top of the control even though the painting is centred.
    QCOMPARE(box.boxRect(), QRect(0, 0, 16, 16));
    box.setCheckState(Qt::CheckState(state));
    box.setEnabled(enabled);
    // The box is centred vertically in the 30 px control: rows 6..21.
    QVERIFY(sameColor(pixel(&box, 8, 14), expected));
    QVERIFY(sameColor(pixel(&box, 8, 7), expected));
}

void tst_QGMCheckBox::clickAnywhereToggles()
{
    QGMCheckBox box;
    box.setText(QStringLiteral("On"));
    box.setBoxImageFiles(m_checked, m_unchecked, QString(), true);
    box.resize(300, 20);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // x = 290 is far to the right of both the 16 px box and the short text, so this passes only if
    // the whole 300 px control takes clicks.
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(290, 10));
    QVERIFY(box.isChecked());
    QVERIFY(sameColor(pixel(&box, 8, 10), kChecked));
}

void tst_QGMCheckBox::adjustToText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("On") << QStringLiteral("On") << 0;
    // A pixel size of 0 keeps the default font of the application.
    QTest::newRow("empty") << QString() << 0;
    // Texts of the program's prompts whose width in these fonts has a fraction of a pixel.
    QTest::newRow("Always Ask 12 px") << QStringLiteral("Always Ask") << 12;
    QTest::newRow("Don't show 12 px") << QStringLiteral("Don't show this message again") << 12;
    QTest::newRow("Always Ask 13 px") << QStringLiteral("Always Ask") << 13;
    // The recorder's Mouse page (the misspelling is the program's own).
    QTest::newRow("Hightlight Cursor: 12 px") << QStringLiteral("Hightlight Cursor:") << 12;
    QTest::newRow("Right Button click effect: 12 px") << QStringLiteral("Right Button click effect:") << 12;
}

// The fitted box is as wide as the box image, 5 px and the text rounded up, and the whole text is painted.
void tst_QGMCheckBox::adjustToText()
{
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QGMCheckBox box;
    if (pixelSize > 0) {
        // The face the programs ship as Tahoma.
        static const int face = QFontDatabase::addApplicationFont(CB_INSTALL_DIR "/recorder_res/TDefault.dat");
        // The font is registered once for all data rows because the id is static. Qt returns -1
        // when the file cannot be loaded.
        QVERIFY(face >= 0);
        QFont font(QFontDatabase::applicationFontFamilies(face).value(0));
        font.setPixelSize(pixelSize);
        box.setFont(font);
    }
    box.setText(text);
    box.setBoxImageFiles(m_checked, m_unchecked, QString(), true);
    box.adjustToText();
    const QFontMetrics fm(box.font());
    // The width must be measured in fractions and then rounded up. A text of 57.25 px needs 58 px,
    // giving 58 + 5 + 16 = 79; rounding down to 57 would leave too little room and cut the text.
    const int textWidth = qCeil(QFontMetricsF(box.font()).horizontalAdvance(text));
    // Without text the 5 px gap goes too, leaving the bare 16 px box.
    const int expected = text.isEmpty() ? 16 : textWidth + 5 + 16;
    QCOMPARE(box.width(), expected);
    QCOMPARE(box.height(), qMax(fm.height(), 16));
    if (text.isEmpty())
        return;
    box.grab(); // the first paint fixes the text rectangle
    // elidedText() returns its input unchanged when it fits, so equality means that no ellipsis is
    // needed at this width.
    QCOMPARE(fm.elidedText(text, Qt::ElideRight, box.boxTextRect().width()), text);
}

void tst_QGMCheckBox::textBottomFixedAtFirstPaint()
{
    QGMCheckBox box;
    box.setText(QStringLiteral("Label"));
    box.setBoxImageFiles(m_checked, m_unchecked, QString(), true);
    box.resize(120, 24);
    // The text starts after the 16 px box and the 5 px gap, 16 + 5 = 21, and this already holds
    // before any paint.
    QCOMPARE(box.boxTextRect().left(), 21);
    box.grab();
    // Both corners are inclusive, so a 120 x 24 control ends at (119, 23).
    QCOMPARE(box.boxTextRect(), QRect(QPoint(21, 0), QPoint(119, 23)));
    box.resize(200, 60);
    box.grab();
    // The later resize and second paint leave the rectangle from the first paint in place: neither
    // the bottom nor the right edge moves to the new size.
    QCOMPARE(box.boxTextRect().bottom(), 23);
    QCOMPARE(box.boxTextRect().right(), 119);
}

void tst_QGMCheckBox::missingImageKeepsQtLook()
{
    QGMCheckBox box;
    // The unchecked picture exists, but one missing file is enough for the box to count as having
    // no image.
    box.setBoxImageFiles(m_dir.filePath(QStringLiteral("none.png")), m_unchecked, QString(), true);
    QVERIFY(!box.hasBoxImage());
    box.setText(QStringLiteral("x"));
    box.adjustToText();
    // In this case adjustToText() takes the size hint of the control instead of the sum of
    // picture, gap and text.
    QCOMPARE(box.size(), box.sizeHint());
}

void tst_QGMCheckBox::radioBoxMode()
{
    QGMRadioButton radio;
    radio.resize(100, 16);
    radio.setImageFiles(m_checked, m_unchecked, false, true);
    QVERIFY(!radio.isButtonMode());
    QVERIFY(sameColor(pixel(&radio, 8, 8), kUnchecked));
    radio.setChecked(true);
    QVERIFY(sameColor(pixel(&radio, 8, 8), kChecked));
}

void tst_QGMCheckBox::radioButtonMode()
{
    QWidget host;
    auto *sibling = new QGMRadioButton(&host); // radios work in exclusive sets
    sibling->move(0, 40);
    auto *radio = new QGMRadioButton(&host);
    radio->setImageFiles(m_strip, QString(), true, false);
    QVERIFY(radio->isButtonMode());
    // The button takes the size of one strip cell by itself; the test never resizes it.
    QCOMPARE(radio->size(), QSize(30, 20));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // The event is sent by hand so that the hover look does not depend on where the real cursor
    // is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(radio, &enter);
    QVERIFY(sameColor(pixel(radio, 15, 10), stripColors()[1]));
    QTest::mousePress(radio, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(radio->isChecked()); // toggled on the press
    QCOMPARE(radio->state(), 2);
    QTest::mouseRelease(radio, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(radio->isChecked());
    QVERIFY(sameColor(pixel(radio, 15, 10), stripColors()[2])); // checked shows pressed
    // Both radios have the same parent and are exclusive by default, so checking one unchecks the
    // other.
    sibling->setChecked(true);
    QVERIFY(!radio->isChecked());
    // The radio is unchecked by now, and the disabled cell must replace whatever hover or pressed
    // look was left.
    radio->setEnabled(false);
    QVERIFY(sameColor(pixel(radio, 15, 10), stripColors()[3]));
}

// The macro creates the QApplication that widgets need. The moc output is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_QGMCheckBox)
#include "tst_QGMCheckBox.moc"
