// The style helpers: sizes, colours and skins they give, and a window with a control of every style.

#include "TestSkin.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMMenuStyle.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMScrollBar.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMTextEdit.h"
#include "widgets/QGMTimeEdit.h"
#include "widgets/QGMWidget.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Applies the style helpers to real widgets and checks the resulting sizes, palettes, rectangles
// and painted pixels. initTestCase writes a generated skin into m_res and makes it the
// process-wide resource folder, so it has to come before any helper that loads an image. The
// smaller tests look at one rule at a time, such as what a width of 0 means or which palette
// entries change. The last test puts many styled controls into one window, grabs it and compares
// single pixels with the colours testskin gives for the same image paths.
class TestRecorderStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resizing_data();
    void resizing();
    void labelSizing();
    void disabledTextIsAlwaysWindowText();
    void menuButtonArrowIsCentred();
    void nullWidgetsAreIgnored();
    void dialogFrameTakesTheBackgroundSize();
    void windowWithEveryStyle();

private:
    QTemporaryDir m_res;
};

void TestRecorderStyle::initTestCase()
{
    QVERIFY(testskin::writeRecorderSkin(m_res.path()));
    setRecorderResDir(m_res.path());
}

using Styler = std::function<QWidget *(int w, int h)>;
// QFETCH and addColumn carry values through the meta-type system, so the function type has to be
// declared to it, at namespace scope and before its first use as a column.
Q_DECLARE_METATYPE(Styler)

void TestRecorderStyle::resizing_data()
{
    QTest::addColumn<Styler>("styler");
    QTest::addColumn<int>("w");
    QTest::addColumn<QSize>("expected");
    // An odd starting size that none of the expected results shares unless the helper left the
    // widget alone, so "kept" and "resized" can be told apart.
    const QSize start(33, 17);
    // The stylers are stored in the table and run after this function has returned, so the start
    // size and this lambda are captured by value. A reference capture would dangle.
    const auto make = [start](auto *widget) {
        widget->resize(start);
        return widget;
    };
    const Styler sized = [make](int w, int h) {
        auto *b = make(new QGMBaseButton);
        setCommonButtonStyleSized(b, w, h);
        return static_cast<QWidget *>(b);
    };
    const Styler menu = [make](int w, int h) {
        auto *b = make(new QGMBaseButton);
        setMenuButtonStyle(b, w, h);
        return static_cast<QWidget *>(b);
    };
    const Styler lineEdit = [make](int w, int h) {
        auto *e = make(new QGMLineEdit);
        setLineEditStyle(e, w, h);
        return static_cast<QWidget *>(e);
    };
    const Styler timeEdit = [make](int w, int h) {
        auto *e = make(new QGMTimeEdit);
        setTimeEditStyle(e, w, h);
        return static_cast<QWidget *>(e);
    };
    const Styler dateTime = [make](int w, int h) {
        auto *e = make(new QGMDateTimeEdit);
        setDateTimeEditStyle(e, w, h);
        return static_cast<QWidget *>(e);
    };
    const Styler spin = [make](int w, int h) {
        auto *s = make(new QGMSpinBox);
        setSpinBoxStyle(s, QStringLiteral(" s"), w, h);
        return static_cast<QWidget *>(s);
    };
    const Styler combo = [make](int w, int h) {
        auto *c = make(new QGMComboBox);
        setComboBoxStyle(c, w, h);
        return static_cast<QWidget *>(c);
    };
    const Styler listCombo = [make](int w, int h) {
        auto *c = make(new QGMSDComboBox);
        setComboBoxListStyle(c, w, h);
        return static_cast<QWidget *>(c);
    };
    // The table gives the width alone: resizing() passes a height of 24 for a positive width and 0
    // otherwise, which is why this row expects 80 x 24.
    QTest::newRow("sized button") << sized << 80 << QSize(80, 24);
    // A face image sizes a button to one state; width 0 keeps that size.
    QTest::newRow("sized button, width 0 keeps") << sized << 0 << QSize(40, 24);
    QTest::newRow("menu button, width 0 keeps") << menu << 0 << QSize(40, 24);
    QTest::newRow("spin box, width 0 keeps") << spin << 0 << start;
    QTest::newRow("date-time edit, width 0 keeps") << dateTime << 0 << start;
    QTest::newRow("list combo, width 0 keeps") << listCombo << 0 << start;
    // Line edits, time edits and plain combos have no special case for 0: they take the given size
    // as it is, so 0 x 0 really collapses them.
    QTest::newRow("line edit resizes to 0") << lineEdit << 0 << QSize(0, 0);
    QTest::newRow("time edit resizes") << timeEdit << 90 << QSize(90, 24);
    QTest::newRow("combo resizes to 0") << combo << 0 << QSize(0, 0);
}

void TestRecorderStyle::resizing()
{
    QFETCH(Styler, styler);
    QFETCH(int, w);
    QFETCH(QSize, expected);
    // The styler returns a new widget without a parent, so the scoped pointer owns it and frees it
    // even when the comparison below returns early.
    QScopedPointer<QWidget> widget(styler(w, w > 0 ? 24 : 0));
    QCOMPARE(widget->size(), expected);
}

void TestRecorderStyle::labelSizing()
{
    QLabel label;
    label.resize(7, 7);
    // A width of 0 leaves the size alone, even though a height of 30 is given, while font and
    // colour are still applied.
    setLabelStyle(&label, 0, 30, 14, QStringLiteral("Recording"), false);
    QCOMPARE(label.size(), QSize(7, 7));
    QCOMPARE(label.font().pixelSize(), 14);
    // QFont reports the family that was asked for, so this holds on a machine without that font.
    QCOMPARE(label.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(label.palette().color(QPalette::WindowText), QColor(Qt::white));
    setLabelStyle(&label, 120, 30, 14, QStringLiteral("Recording"), false);
    QCOMPARE(label.size(), QSize(120, 30));
    // With the last argument true the size hint wins over the 120 x 30 passed in.
    setLabelStyle(&label, 120, 30, 14, QStringLiteral("Recording"), true);
    QCOMPARE(label.size(), label.sizeHint());
}

void TestRecorderStyle::disabledTextIsAlwaysWindowText()
{
    QLabel label;
    const QColor before = label.palette().color(QPalette::Disabled, QPalette::Text);
    // The given colour goes to the Text role in the active, inactive and disabled groups alike.
    // The disabled grey goes to WindowText, whatever role was named, so a control that paints with
    // Text needs its own disabled entry.
    setTextColor(&label, QPalette::Text, QColor(1, 2, 3));
    QCOMPARE(label.palette().color(QPalette::Active, QPalette::Text), QColor(1, 2, 3));
    QCOMPARE(label.palette().color(QPalette::Inactive, QPalette::Text), QColor(1, 2, 3));
    QCOMPARE(label.palette().color(QPalette::Disabled, QPalette::WindowText), QColor(102, 102, 102));
    QCOMPARE(label.palette().color(QPalette::Disabled, QPalette::Text), QColor(1, 2, 3));
    Q_UNUSED(before);

    // The edit helpers put the disabled grey on the text themselves.
    QGMLineEdit edit;
    setLineEditStyle(&edit, 100, 24);
    QCOMPARE(edit.palette().color(QPalette::Disabled, QPalette::Text), QColor(102, 102, 102));
    QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Text), QColor(Qt::white));
}

void TestRecorderStyle::menuButtonArrowIsCentred()
{
    QGMBaseButton button;
    setMenuButtonStyle(&button, 100, 30);
    // The arrow is 10 x 6 in a 100 x 30 button: (30 - 6) / 2 = 12 centres it vertically, and 100 -
    // 10 - 8 = 82 leaves 8 pixels at the right edge.
    QCOMPARE(button.iconRect(), QRect(82, 12, 10, 6));
    QVERIFY(button.isCheckable());
    QCOMPARE(button.textRect().left(), 8);
    QCOMPARE(button.textRect().width(), 78);
}

void TestRecorderStyle::nullWidgetsAreIgnored()
{
    // There is nothing to compare for these calls: a helper that used its null pointer would crash
    // the test program, so reaching the end is the result.
    setWidgetFont(nullptr, 12);
    setTextColor(nullptr, QPalette::Text, Qt::red);
    setLabelStyle(nullptr, 1, 1, 12, QString(), true);
    setCommonButtonStyle(nullptr);
    setMenuButtonStyle(nullptr, 10, 10);
    setCheckBoxStyle(nullptr);
    setSmallCheckBoxStyle(nullptr);
    setSpinBoxStyle(nullptr, QString(), 1, 1);
    setComboBoxListStyle(nullptr, 1, 1);
    setSliderStyle(nullptr);
    setScrollBarColors(nullptr);
    setGreyScrollBarStyle(nullptr);
    setDialogBackground4(nullptr);
    setHistoryDialogFrame(nullptr);
    // A widget that is no window base is left alone by the frame helpers.
    QWidget plain;
    setDialogFrame(&plain);
    QVERIFY(plain.windowTitle().isEmpty());
}

void TestRecorderStyle::dialogFrameTakesTheBackgroundSize()
{
    QGMDialog dialog;
    // One call sets both the background and the frame: the title, the frameless flag and the title
    // bar values below are not set anywhere else in this test. The dialog is not resized here
    // either, so its size comes from the helper.
    setDialogBackground4(&dialog);
    QCOMPARE(dialog.size(), QSize(345, 150));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Quorvel Recorder"));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(dialog.titleBarHeight(), 38);
    QCOMPARE(dialog.resizeFlags(), 0);
    QCOMPARE(dialog.titleIconRect().topLeft(), QPoint(18, 13));
}

void TestRecorderStyle::windowWithEveryStyle()
{
    QGMWidget window;
    setDarkWidgetBackground(&window);
    // Resizing after the background helper makes 560 x 330 the size that counts. The positions
    // below are laid out for it.
    window.resize(560, 330);
    // setParent moves a widget to 0, 0, so the move has to follow it. The window then owns the
    // control and deletes it. Placing happens before window.show(), which shows the children as
    // well; a child added to a visible window would stay hidden until shown itself.
    const auto place = [&window](QWidget *w, int x, int y) {
        w->setParent(&window);
        w->move(x, y);
        return w;
    };
    auto *common = new QGMBaseButton;
    common->setText(QStringLiteral("Common"));
    setCommonButtonStyleSized(common, 90, 26);
    place(common, 10, 10);
    auto *alt = new QGMBaseButton;
    alt->setText(QStringLiteral("Alt"));
    setAltButtonStyle(alt, 90, 26);
    place(alt, 110, 10);
    auto *color = new QGMBaseButton;
    color->setText(QStringLiteral("Color"));
    setColorButtonStyleSized(color, 90, 26);
    place(color, 210, 10);
    auto *reset = new QGMBaseButton;
    reset->setText(QStringLiteral("Reset"));
    setResetButtonStyle(reset, 90, 26);
    place(reset, 310, 10);
    auto *menuButton = new QGMBaseButton;
    menuButton->setText(QStringLiteral("Menu"));
    setMenuButtonStyle(menuButton, 120, 26);
    place(menuButton, 410, 10);
    auto *tab = new QGMBaseButton;
    tab->setText(QStringLiteral("General"));
    setSettingTabButtonStyle(tab);
    place(tab, 10, 50);
    auto *radio = new QGMRadioButton;
    radio->setText(QStringLiteral("Radio"));
    setRadioButtonStyle(radio);
    // The radio helper takes no size, so the button is sized by hand.
    radio->resize(90, 20);
    place(radio, 190, 50);
    auto *check = new QGMCheckBox;
    check->setText(QStringLiteral("Check"));
    check->setChecked(true);
    setCheckBoxStyle(check);
    // The width depends on the text and on the box image, so the fitting comes after both are set.
    check->adjustToText();
    place(check, 290, 50);
    auto *small = new QGMCheckBox;
    setSmallCheckBoxStyle(small);
    place(small, 390, 50);
    // No size was passed for the small box; 12 x 12 is what its style gives it.
    QCOMPARE(small->size(), QSize(12, 12));
    auto *line = new QGMLineEdit;
    line->setText(QStringLiteral("line"));
    setLineEditStyle(line, 120, 24);
    place(line, 10, 100);
    auto *mainLine = new QGMLineEdit;
    mainLine->setText(QStringLiteral("main"));
    setMainLineEditStyle(mainLine, 120, 24);
    place(mainLine, 140, 100);
    auto *readOnly = new QGMLineEdit;
    readOnly->setText(QStringLiteral("read only"));
    setReadOnlyEditStyle(readOnly, 120, 24);
    place(readOnly, 270, 100);
    auto *search = new QGMLineEdit;
    setSearchEditStyle(search, 130, 24);
    place(search, 400, 100);
    auto *text = new QGMTextEdit;
    // The text edit helper takes no size either, so the size is set beforehand.
    text->resize(160, 50);
    setTextEditStyle(text);
    text->textEdit()->setPlainText(QStringLiteral("text edit"));
    place(text, 10, 135);
    auto *spin = new QGMSpinBox;
    setSpinBoxStyle(spin, QStringLiteral(" s"), 80, 24);
    place(spin, 180, 135);
    auto *time = new QGMTimeEdit;
    setTimeEditStyle(time, 100, 24);
    place(time, 270, 135);
    auto *large = new QGMTimeEdit;
    setLargeTimeEditStyle(large, 100, 30);
    place(large, 380, 135);
    auto *dateTime = new QGMDateTimeEdit;
    setDateTimeEditStyle(dateTime, 170, 24);
    place(dateTime, 180, 175);
    auto *combo = new QGMComboBox;
    setComboBoxStyle(combo, 120, 24);
    combo->addItems({QStringLiteral("MP4"), QStringLiteral("AVI")});
    place(combo, 10, 215);
    auto *mainCombo = new QGMComboBox;
    setMainComboBoxStyle(mainCombo, 120, 24);
    mainCombo->addItem(QStringLiteral("Main"));
    place(mainCombo, 140, 215);
    auto *altCombo = new QGMComboBox;
    setAltComboBoxStyle(altCombo, 120, 24);
    altCombo->addItem(QStringLiteral("Alt"));
    place(altCombo, 270, 215);
    auto *listCombo = new QGMSDComboBox;
    setComboBoxListStyle(listCombo, 120, 24);
    // This combo is filled through insertItem with an icon, a text and user data; an empty icon
    // and an invalid variant stand for "none".
    listCombo->insertItem(0, QIcon(), QStringLiteral("List"), QVariant());
    place(listCombo, 400, 215);
    auto *slider = new QGMBaseSlider;
    slider->resize(200, 14);
    setSliderStyle(slider);
    slider->setValue(40);
    place(slider, 10, 260);
    auto *bar = new QGMScrollBar(Qt::Vertical);
    setDarkScrollBarStyle(bar);
    bar->resize(10, 60);
    place(bar, 530, 250);
    auto *label = new QLabel;
    setLabelStyle(label, 0, 0, 14, QStringLiteral("Label 14 px"), true);
    place(label, 230, 260);
    QGMMenu menu;
    // The helper also accepts a menu. Since this menu is never shown, its item and frame colours
    // are read from the style object instead of from pixels.
    setScrollBarColors(&menu);
    QCOMPARE(menu.menuStyle()->itemBackgroundColor(), QColor(49, 49, 49));
    QCOMPARE(menu.menuStyle()->frameColor(), QColor(49, 49, 49));

    window.show();
    // The grab comes after the window is exposed, so that its children have been shown and
    // polished by then.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    // Nothing reads this picture back and the result of save is not tested, so a folder that
    // cannot be written does not fail the test.
    shot.save(QStringLiteral("/tmp/rectk_style_window.png"));

    // Each face shows its own strip's normal frame.
    const auto faceAt = [&shot](QWidget *w) { return shot.pixel(w->x() + 3, w->y() + 3); };
    QCOMPARE(faceAt(common), testskin::normalColor(QStringLiteral("/image/common/btn_common.png")).rgb());
    QCOMPARE(faceAt(alt), testskin::normalColor(QStringLiteral("/image/common/btn_common1.png")).rgb());
    QCOMPARE(faceAt(color), testskin::normalColor(QStringLiteral("/image/common/btn_common_color.png")).rgb());
    QCOMPARE(faceAt(tab), testskin::normalColor(QStringLiteral("/image/SettingDlg/btn_scrolltab.png")).rgb());
    QCOMPARE(faceAt(line), testskin::normalColor(QStringLiteral("/image/common/edit.png")).rgb());
    QCOMPARE(faceAt(mainLine), testskin::normalColor(QStringLiteral("/image/edit_main.png")).rgb());
    QCOMPARE(faceAt(combo), testskin::normalColor(QStringLiteral("/image/common/cmb_common.png")).rgb());
    QCOMPARE(faceAt(spin), testskin::normalColor(QStringLiteral("/image/common/edit1.png")).rgb());
    // The dark window fill around the controls.
    QCOMPARE(shot.pixel(555, 5), qRgb(24, 24, 24));
}

// Widgets need a full QApplication, unlike the helper tests that manage with a core one.
QTEST_MAIN(TestRecorderStyle)
#include "tst_RecorderStyle.moc"
