// Skin functions against the installation folder: nothing for a null widget, colours, fonts and sizes without any
// image, and the right frame of test-drawn four-state strips.

#include "editor/common/EditorSkins.h"
#include "tests/editor/PrivateInstallFolder.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMScrollBar.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMViewModelDrawAttribute.h"

#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QtTest>

namespace {

// Skins widgets with the style functions, renders them off screen and compares pixels, sizes,
// fonts and palettes with what is expected. The position of a colour in this list is also the
// number of its frame in a drawn strip and of the button state that should show it, so a sampled
// pixel names the frame it came from. Pictures are looked up through appFilePath, and main first
// arranges a run from a private installation folder, where the tests can write and delete them.
// Each test puts in place just the pictures it needs, and the image folder is removed after it.
const QList<QColor> frameColours{QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200), QColor(200, 200, 0)};

// Four frames of w x h side by side, each filled with its own colour.
void drawStrip(const QString &relative, int w, int h)
{
    const QString path = appFilePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    // The fills cover the strip completely, which matters because a new QImage holds undefined
    // pixels. With w = 80, frame 2 takes columns 160 to 239.
    QImage strip(4 * w, h, QImage::Format_ARGB32);
    QPainter painter(&strip);
    for (int i = 0; i < 4; ++i)
        painter.fillRect(i * w, 0, w, h, frameColours.at(i));
    painter.end();
    // A failed check returns from this helper only: the test is marked as failed, but its caller
    // goes on.
    QVERIFY(strip.save(path));
}

// grab() renders the widget without it being shown. For an 80 x 25 button the sampled pixel is
// (40, 12).
QColor centre(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// QFont::family() gives the family that was asked for, not the one the system found, so this holds
// on a machine without Tahoma.
void checkTahoma(QWidget *widget, int pixelSize)
{
    QCOMPARE(widget->font().family(), QString("Tahoma"));
    QCOMPARE(widget->font().pixelSize(), pixelSize);
}


// The installation folder's own picture copied into the private one.
void installRealImage(const QString &relative)
{
    const QString target = appFilePath(relative);
    QDir().mkpath(QFileInfo(target).path());
    // QFile::copy does not overwrite, so a picture already there has to go first.
    QFile::remove(target);
    QVERIFY(QFile::copy(QStringLiteral(CB_INSTALL_DIR) + relative, target));
}

// Columns of the grab's middle row that differ from the far right (empty text area): the box's width.
int boxColumns(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    const int y = image.height() / 2;
    // The far right pixel serves as background, so the widget must be wide enough for its box and
    // any text to stay clear of it. At 60 x 20 that is pixel (59, 10).
    const QRgb background = image.pixel(image.width() - 1, y);
    int columns = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != background)
            ++columns;
    return columns;
}

} // namespace

class tst_EditorSkins : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, so no picture carries
    // over and every row has to draw its own.
    void cleanup() { QDir(appFilePath("/image")).removeRecursively(); }

    void nullWidgetsAreIgnored()
    {
        // Passing means that none of these calls crashes on a null pointer, and that none creates
        // the image folder as a side effect.
        initTahomaFont(nullptr, 13);
        initLabelStyle(nullptr, 13);
        initControlFont13(nullptr);
        initTimeEditStyle(nullptr, 80, 22);
        initComboBoxStyle(nullptr, 100, 22);
        initComboBoxScrollStyle(nullptr, 100, 22, "/image/x.png");
        initSDComboBoxStyle(nullptr, 100, 22);
        initComboBoxSimpleStyle(nullptr, 100, 22);
        initCommonButtonStyle(nullptr, 80, 25);
        initLineEditStyle(nullptr, 150, 22);
        initSpinBoxStyle(nullptr);
        initDialogBg2Style(nullptr);
        QVERIFY(!QFileInfo::exists(appFilePath("/image")));
    }

    void withoutImagesColoursFontsAndSizesStillApply()
    {
        QGMBaseButton button;
        initCommonButtonStyle(&button, 80, 25);
        QCOMPARE(button.size(), QSize(80, 25));
        checkTahoma(&button, 13);
        QCOMPARE(button.currentTextColor(), QColor(240, 240, 240));
        // Size, font and text colour were applied although no picture could be loaded, and the
        // button must not claim to have one.
        QVERIFY(!button.hasStateImage());

        QGMLineEdit edit;
        initLineEditStyle(&edit, 150, 22);
        QCOMPARE(edit.size(), QSize(150, 22));
        checkTahoma(&edit, 12);
        QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Text), QColor(240, 240, 240));
        QCOMPARE(edit.palette().color(QPalette::Disabled, QPalette::Text), QColor(102, 97, 108));

        QGMDateTimeEdit time;
        initTimeEditStyle(&time, 90, 22);
        QCOMPARE(time.size(), QSize(90, 22));
        checkTahoma(&time, 13);
        QCOMPARE(time.displayFormat(), QString("hh:mm:ss"));
        QCOMPARE(time.focusPolicy(), Qt::StrongFocus);

        QGMSDComboBox sd;
        initComboBoxStyle(&sd, 120, 24);
        QCOMPARE(sd.size(), QSize(120, 24));
        checkTahoma(&sd, 12);
        QCOMPARE(sd.maxVisibleItems(), 20);
        // The popup's scroll bar has to be the program's own class, not the plain Qt one.
        QVERIFY(qobject_cast<QGMScrollBar *>(sd.view()->verticalScrollBar()));

        QGMComboBox combo;
        // The face argument is left out here, so the default applies.
        initComboBoxScrollStyle(&combo, 110, 22);
        QCOMPARE(combo.size(), QSize(110, 22));
        checkTahoma(&combo, 12);

        QLabel label;
        initLabelStyle(&label, 15);
        checkTahoma(&label, 15);
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(240, 240, 240));
        QCOMPARE(label.palette().color(QPalette::Disabled, QPalette::WindowText), QColor(102, 97, 108));

        QGMViewModelDrawAttribute attribute;
        initControlFont13(&attribute);
        QCOMPARE(attribute.font().family(), QString("Tahoma"));
        QCOMPARE(attribute.font().pixelSize(), 13);
    }

    void stripsGiveTheFrameOfEachState()
    {
        drawStrip("/image/common/btn_common.png", 80, 25);
        QGMBaseButton button;
        initCommonButtonStyle(&button, 80, 25);
        QVERIFY(button.hasStateImage());
        // State 0 must show the red frame, 1 the green, 2 the blue and 3 the yellow one.
        for (int state = 0; state < 4; ++state) {
            button.setState(state);
            QCOMPARE(centre(&button), frameColours.at(state));
        }
        // A skin whose strip is missing keeps the button's picture, and still sets colours and size.
        button.setState(QGMBaseButtonDraw::StateNormal);
        // Only btn_common.png was drawn, so this style finds no strip. The loop ended in state 3,
        // which is why the state was set back to normal: the kept picture must then show frame 0
        // at the new width of 90.
        initCommonButton1Style(&button, 90, 25);
        QCOMPARE(button.size(), QSize(90, 25));
        QCOMPARE(centre(&button), frameColours.at(0));
    }

    void comboBoxFacesAndArrows()
    {
        drawStrip("/image/common/btn_arrow.png", 16, 16);
        drawStrip("/image/own_face.png", 30, 22);
        QGMComboBox combo;
        initComboBoxScrollStyle(&combo, 120, 22, "/image/own_face.png");
        QVERIFY(combo.arrowButton());
        QVERIFY(combo.popupList());
        // The list belongs to the combo box and gets the program's scroll bar as well.
        QVERIFY(qobject_cast<QGMScrollBar *>(combo.popupList()->verticalScrollBar()));
        // The arrow image gone: a second skinning keeps the arrow the box has.
        QFile::remove(appFilePath("/image/common/btn_arrow.png"));
        initComboBoxScrollStyle(&combo, 120, 22);
        QVERIFY(combo.arrowButton());
    }
    // A face strip wider than one frame must show only the frame of the box's state, stretched over the box.
    void sdComboBoxShowsOneFrame_data()
    {
        QTest::addColumn<bool>("withOwnArrow");
        QTest::newRow("initComboBoxStyle") << true;
        QTest::newRow("initSDComboBoxStyle") << false;
    }
    void sdComboBoxShowsOneFrame()
    {
        QFETCH(bool, withOwnArrow);
        drawStrip("/image/common/cmb_common.png", 15, 22);
        QGMSDComboBox box;
        // The item gives the box a current entry, while its empty text leaves no glyphs in the
        // sampled row.
        box.addItem(QString());
        if (withOwnArrow)
            initComboBoxStyle(&box, 100, 22);
        else
            initSDComboBoxStyle(&box, 100, 22);
        const QImage image = box.grab().toImage();
        // The whole row is scanned since a wrongly stretched strip can look right at single
        // points. The strip is 4 x 15 = 60 wide; spread over a box of 100, each frame would take
        // 25 columns and green would appear from x = 25.
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, image.height() / 2);
            for (int other = 1; other < 4; ++other)
                QVERIFY2(colour != frameColours.at(other), qPrintable(QStringLiteral("frame %1 at x %2").arg(other).arg(x)));
        }
        // The scan alone would also pass for a box that draws no face at all, so the centre has to
        // be frame 0.
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), frameColours.at(0));
    }
    // The same for the drop-downs with a list of their own: their face strips too are one frame per state.
    void comboBoxShowsOneFrame_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("face");
        QTest::newRow("initComboBoxScrollStyle") << "scroll" << "/image/common/cmb_common.png";
        QTest::newRow("initComboBoxScrollStyle, own face") << "scroll" << "/image/own_face.png";
        QTest::newRow("initComboBoxSimpleStyle") << "simple" << "/image/common/cmb_common.png";
    }
    void comboBoxShowsOneFrame()
    {
        QFETCH(QString, style);
        QFETCH(QString, face);
        // Only this row's face exists, so a style that loaded another picture would miss the
        // expected colour.
        drawStrip(face, 15, 22);
        QGMComboBox box;
        box.addItem(QString());
        // The common face is passed as an empty string, which tests that the function picks that
        // picture by itself. An own face is passed by its path.
        if (style == "simple")
            initComboBoxSimpleStyle(&box, 100, 22);
        else
            initComboBoxScrollStyle(&box, 100, 22, face == "/image/common/cmb_common.png" ? QString() : face);
        const QImage image = box.grab().toImage();
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, image.height() / 2);
            for (int other = 1; other < 4; ++other)
                QVERIFY2(colour != frameColours.at(other), qPrintable(QStringLiteral("frame %1 at x %2").arg(other).arg(x)));
        }
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), frameColours.at(0));
    }
    // The shipped check and radio pictures are drawn whole: each must be one box, not two frames side by side.
    void checkAndRadioBoxesShowOneBox()
    {
        // Drawn strips would prove nothing here, because the question is whether the shipped
        // pictures themselves hold a single box.
        for (const char *name : {"btn_check", "btn_uncheck1", "btn_partially", "Edit_selections_yes", "Edit_selections_no"})
            installRealImage(QStringLiteral("/image/common/%1.png").arg(QLatin1String(name)));
        QGMCheckBox box;
        // The box has no text, so a width of 60 leaves empty background on the right for
        // boxColumns to compare with.
        box.setFixedSize(60, 20);
        // Without this the partially checked state is not part of the box's normal cycle.
        box.setTristate(true);
        initCheckBoxStyle(&box);
        for (Qt::CheckState state : {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked}) {
            box.setCheckState(state);
            const int columns = boxColumns(&box);
            // Zero columns would mean that nothing was drawn, and more than 14 that the row holds
            // more than one box.
            QVERIFY2(columns > 0 && columns <= 14, qPrintable(QString::number(columns)));
        }
        QGMRadioButton radio;
        radio.setFixedSize(60, 20);
        initRadioButtonStyle(&radio);
        for (bool checked : {false, true}) {
            radio.setChecked(checked);
            const int columns = boxColumns(&radio);
            QVERIFY2(columns > 0 && columns <= 14, qPrintable(QString::number(columns)));
        }
    }
};

int main(int argc, char **argv)
{
    // Comes before the QApplication is created. A result of zero or more is passed on as the exit
    // code and no test runs in this process; a negative one means that the tests run here.
    const int rerun = rerunFromPrivateInstallFolder(argc, argv);
    if (rerun >= 0)
        return rerun;
    QApplication app(argc, argv);
    tst_EditorSkins test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editorskins.moc"
