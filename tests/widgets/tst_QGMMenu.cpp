/*
 * Pops up real menus, grabs them into images and compares single pixels or colour counts at places
 * derived from actionGeometry(). shown() is the common step: it opens the menu, may highlight an
 * action, and returns the picture. Colours and widths are set on the menu before that call, since
 * the picture does not follow later changes. The last tests leave painting aside and check the
 * colour mixing and the helper that adds a styled menu to a widget.
 */
#include "widgets/QGMMenu.h"
#include "widgets/QGMMenuStyle.h"

#include "WidgetTestUtil.h"

#include <QActionGroup>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// Menu painting is checked on the popup's own grab at the places the style fixes.
class tst_QGMMenu : public QObject
{
    Q_OBJECT

private slots:
    void defaultColours();
    void frameUsesPanelWidth();
    void separatorWithText();
    void radioDotAndImage();
    void disabledCheckedShowsNoIndicator();
    void checkedIconSitsOnSunkenPanel();
    void shortcutDrawnAfterTextRect();
    void disabledTextHasNoBrightShadow();
    void mixColors_data();
    void mixColors();
    void addStyledMenuAddsAction();
};

// popup() returns at once, unlike exec(), so the picture can be taken straight away. The image has
// the menu's own coordinates, which lets actionGeometry() be used on it directly. The menu stays
// open; a caller that changes it for another picture hides it first.
static QImage shown(QGMMenu &menu, QAction *active = nullptr)
{
    menu.popup(QPoint(10, 10));
    if (active)
        menu.setActiveAction(active);
    return menu.grab().toImage();
}

void tst_QGMMenu::defaultColours()
{
    QGMMenu menu;
    QAction *open = menu.addAction("Open project");
    QAction *save = menu.addAction("Save project");
    const QImage img = shown(menu, save);

    const QRect plain = menu.actionGeometry(open);
    const QRect selected = menu.actionGeometry(save);
    // Two pixels from the right edge there is no label text, so the probe sees the item's
    // background.
    QVERIFY(wtest::sameColor(img.pixelColor(plain.right() - 2, plain.center().y()), QColor(225, 225, 225)));
    QVERIFY(wtest::sameColor(img.pixelColor(selected.right() - 2, selected.center().y()), QColor(144, 200, 246)));
    // Text: black on the plain item, white on the selected one, starting after the check column.
    QVERIFY(wtest::countColor(img, plain.adjusted(27, 0, 0, 0), Qt::black, 60) > 5);
    // The tolerance of 15 matters: the background of 225 is 30 away from white and must not be
    // counted.
    QCOMPARE(wtest::countColor(img, plain, Qt::white, 15), 0);
    QVERIFY(wtest::countColor(img, selected.adjusted(27, 0, 0, 0), Qt::white, 60) > 5);
    // The 27 px before the text are the check column of 20 and a gap of 7; nothing may be written
    // there for an action without check mark or icon.
    QCOMPARE(wtest::countColor(img, QRect(plain.left(), plain.top(), 27, plain.height()), Qt::black, 60), 0);
}

void tst_QGMMenu::frameUsesPanelWidth()
{
    QGMMenu menu;
    menu.setFrameColor(QColor(200, 0, 0));
    // A colour unlike the frame's, so that empty area showing through at the edge would fail the
    // red probes.
    menu.setEmptyAreaColor(QColor(0, 150, 0));
    menu.addAction("Only item");
    const QImage img = shown(menu);
    QCOMPARE(menu.style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &menu), 3);
    QVERIFY(wtest::sameColor(img.pixelColor(0, 0), QColor(200, 0, 0)));
    // With a width of 3 the frame takes the columns 0, 1 and 2; this is the innermost one.
    QVERIFY(wtest::sameColor(img.pixelColor(2, img.height() / 2), QColor(200, 0, 0)));
    QVERIFY(wtest::sameColor(img.pixelColor(img.width() - 1, img.height() - 1), QColor(200, 0, 0)));
    const QRect item = menu.actionGeometry(menu.actions().first());
    QVERIFY(wtest::sameColor(img.pixelColor(item.right() - 2, item.center().y()), QColor(225, 225, 225)));

    QGMMenu thin;
    thin.setBorderWidth(1);
    thin.setFrameColor(QColor(200, 0, 0));
    thin.addAction("Only item");
    const QImage thinImg = shown(thin);
    QVERIFY(wtest::sameColor(thinImg.pixelColor(0, 5), QColor(200, 0, 0)));
    // With a width of 1 the frame ends at column 0, so column 1 must show something else.
    QVERIFY(!wtest::sameColor(thinImg.pixelColor(1, thin.actionGeometry(thin.actions().first()).center().y()),
                              QColor(200, 0, 0)));
}

void tst_QGMMenu::separatorWithText()
{
    QGMMenu menu;
    menu.addAction("Before");
    // addSection() makes a separator that carries a text, which is what sets it apart from the
    // plain one further down.
    QAction *section = menu.addSection("Group");
    menu.addAction("After");
    QAction *plainSeparator = menu.addSeparator();
    menu.addAction("Last");
    const QImage img = shown(menu);

    const QColor line(0, 223, 223);
    const QRect r = menu.actionGeometry(section);
    const int y = r.center().y();
    const int textWidth = menu.fontMetrics().horizontalAdvance("Group");
    // Pairs of probes enclose the line's ends. On the right it still runs at 6 px from the edge
    // and has stopped at 4.
    QVERIFY(wtest::sameColor(img.pixelColor(r.right() - 6, y), line));
    QVERIFY(wtest::sameColor(img.pixelColor(r.right() - 4, y), QColor(225, 225, 225)));
    // The line starts between 8 and 11 px after the width of the text: for a text of 40 px, x = 48
    // is background and x = 51 is line.
    QVERIFY(wtest::sameColor(img.pixelColor(r.left() + textWidth + 11, y), line));
    QVERIFY(wtest::sameColor(img.pixelColor(r.left() + textWidth + 8, y), QColor(225, 225, 225)));
    // The text sits at the left, before the line.
    QVERIFY(wtest::countColor(img, QRect(r.left() + 5, r.top(), textWidth, r.height()), Qt::black, 90) > 3);

    const QRect s = menu.actionGeometry(plainSeparator);
    // Without a text the line begins at the left edge, between 3 and 5 px in.
    QVERIFY(wtest::sameColor(img.pixelColor(s.left() + 5, s.center().y()), line));
    QVERIFY(wtest::sameColor(img.pixelColor(s.left() + 3, s.center().y()), QColor(225, 225, 225)));
}

void tst_QGMMenu::radioDotAndImage()
{
    QGMMenu menu;
    // An action group is exclusive by default, and that makes the style paint a radio dot and not
    // a check mark.
    auto group = new QActionGroup(&menu);
    QAction *a = menu.addAction("First");
    QAction *b = menu.addAction("Second");
    for (QAction *act : {a, b}) {
        act->setCheckable(true);
        group->addAction(act);
    }
    a->setChecked(true);
    QImage img = shown(menu);
    QRect r = menu.actionGeometry(a);
    // 13 is the middle of the 27 px in front of the text, where the dot is centred.
    QVERIFY(wtest::sameColor(img.pixelColor(r.left() + 13, r.center().y()), Qt::black, 10));
    QRect rb = menu.actionGeometry(b);
    QVERIFY(wtest::sameColor(img.pixelColor(rb.left() + 13, rb.center().y()), QColor(225, 225, 225)));

    img = shown(menu, a);
    // On the highlighted item the dot changes to white together with the text.
    QVERIFY(wtest::sameColor(img.pixelColor(r.left() + 13, r.center().y()), Qt::white, 10));
    menu.hide();

    QTemporaryDir dir;
    QImage radio(8, 8, QImage::Format_ARGB32);
    // Blue is neither the black nor the white of the painted dot, so the probe shows which of the
    // two was used.
    radio.fill(QColor(0, 0, 220));
    QVERIFY(radio.save(dir.filePath("radio.png")));
    menu.setRadioImageFile(dir.filePath("radio.png"));
    img = shown(menu);
    // `r` still comes from the first popup; the test relies on the radio image leaving the item's
    // geometry alone.
    QVERIFY(wtest::sameColor(img.pixelColor(r.left() + 13, r.center().y()), QColor(0, 0, 220)));
    menu.hide();

    // A missing file falls back to the painted dot.
    menu.setRadioImageFile(dir.filePath("missing.png"));
    img = shown(menu);
    QVERIFY(wtest::sameColor(img.pixelColor(r.left() + 13, r.center().y()), Qt::black, 10));
}

void tst_QGMMenu::disabledCheckedShowsNoIndicator()
{
    QGMMenu menu;
    // An unusual colour, so the count below cannot mistake the normal item background for the
    // disabled one.
    menu.setDisabledBackgroundColor(QColor(10, 60, 110));
    QAction *on = menu.addAction("Enabled");
    on->setCheckable(true);
    on->setChecked(true);
    QAction *off = menu.addAction("Disabled");
    off->setCheckable(true);
    off->setChecked(true);
    off->setEnabled(false);
    const QImage img = shown(menu);

    const QRect r = menu.actionGeometry(on);
    const QRect box(r.left() + 7, r.center().y() - 6, 14, 14);
    // The box has 14 x 14 = 196 pixels. Fewer than 196 in the background colour means that
    // something was drawn, whatever the indicator looks like.
    QVERIFY(wtest::countColor(img, box, QColor(225, 225, 225), 3) < box.width() * box.height());

    const QRect rd = menu.actionGeometry(off);
    const QRect boxd(rd.left() + 7, rd.center().y() - 6, 14, 14);
    // All 196 pixels have to be background, so not even a dimmed check mark is allowed.
    QCOMPARE(wtest::countColor(img, boxd, QColor(10, 60, 110), 2), boxd.width() * boxd.height());
}

void tst_QGMMenu::checkedIconSitsOnSunkenPanel()
{
    // 15 x 15 is the small icon size of the style, so the icon is drawn unscaled.
    QPixmap red(15, 15);
    red.fill(QColor(230, 0, 0));
    QGMMenu menu;
    QAction *checked = menu.addAction(QIcon(red), "Checked");
    checked->setCheckable(true);
    checked->setChecked(true);
    QAction *unchecked = menu.addAction(QIcon(red), "Unchecked");
    unchecked->setCheckable(true);
    const QImage img = shown(menu);

    for (QAction *act : {checked, unchecked}) {
        const QRect r = menu.actionGeometry(act);
        // The check column is 20 px wide and grows for larger icons; at 15 it stays 20. With the 4
        // px before it, the icon's centre is at left + 14.
        const int checkColumn = qMax(20, 15);
        const QPoint centre(r.left() + 4 + checkColumn / 2, r.center().y());
        QVERIFY(wtest::sameColor(img.pixelColor(centre), QColor(230, 0, 0)));
    }
    // Checked: a panel fills the icon box around the icon; unchecked: plain item background there.
    const QRect rc = menu.actionGeometry(checked);
    const QRect ru = menu.actionGeometry(unchecked);
    // The icon, 15 px wide around left + 14, begins at about left + 7. At left + 5 one therefore
    // sees the panel or the item, not the icon.
    QVERIFY(!wtest::sameColor(img.pixelColor(rc.left() + 5, rc.top() + 1), QColor(225, 225, 225)));
    QVERIFY(wtest::sameColor(img.pixelColor(ru.left() + 5, ru.top() + 1), QColor(225, 225, 225)));
}

void tst_QGMMenu::shortcutDrawnAfterTextRect()
{
    QGMMenu menu;
    QAction *open = menu.addAction("Open");
    open->setShortcut(QKeySequence("Ctrl+O"));
    // The long entry widens the menu. Without it the gap between "Open" and its shortcut could
    // shrink to nothing, and the count of 0 would prove nothing.
    menu.addAction("A rather long entry label");
    const QImage img = shown(menu);
    const QRect r = menu.actionGeometry(open);
    const int labelWidth = menu.fontMetrics().horizontalAdvance("Open");
    const int textLeft = r.left() + 20 + 7;
    QVERIFY(wtest::countColor(img, QRect(textLeft, r.top(), labelWidth, r.height()), Qt::black, 90) > 3);
    // Nothing between the label and the shortcut column, then the shortcut at the right.
    const int shortcutWidth = menu.fontMetrics().horizontalAdvance("Ctrl+O");
    // Runs from 2 px after the label to about the middle of the menu: in a menu 200 px wide whose
    // label ends at x = 60, from 62 to about 101.
    const QRect gap(textLeft + labelWidth + 2, r.top(), r.width() / 2 - textLeft - labelWidth, r.height());
    QCOMPARE(wtest::countColor(img, gap, Qt::black, 90), 0);
    // The 30 px extra allow for the margin to the right of the shortcut.
    QVERIFY(wtest::countColor(img, QRect(r.right() - shortcutWidth - 30, r.top(), shortcutWidth + 30, r.height()),
                              Qt::black, 90)
            > 3);
}

// On a dark skin a shadow in the text colour made disabled items read as enabled: only the disabled colour shows.
void tst_QGMMenu::disabledTextHasNoBrightShadow()
{
    QGMMenu menu;
    menu.setItemBackgroundColor(QColor(40, 40, 40));
    // Both backgrounds are the same, so the two items differ in their text colour alone.
    menu.setDisabledBackgroundColor(QColor(40, 40, 40));
    menu.setItemTextColor(QColor(240, 240, 240));
    menu.setDisabledTextColor(QColor(110, 110, 110));
    QAction *on = menu.addAction("Undo");
    on->setShortcut(QKeySequence("Ctrl+Z"));
    QAction *off = menu.addAction("Undo");
    off->setShortcut(QKeySequence("Ctrl+Z"));
    off->setEnabled(false);
    const QImage img = shown(menu);
    // Counts over the whole item, so a bright shadow behind the shortcut is caught as well as one
    // behind the label.
    const auto bright = [&](QAction *action) {
        return wtest::countColor(img, menu.actionGeometry(action), QColor(240, 240, 240), 40);
    };
    // The enabled twin is the control: it shows that this text does produce countable bright
    // pixels, which gives the 0 below its meaning.
    QVERIFY(bright(on) > 10);
    QCOMPARE(bright(off), 0);
    QVERIFY(wtest::countColor(img, menu.actionGeometry(off), QColor(110, 110, 110), 20) > 10);
}

void tst_QGMMenu::mixColors_data()
{
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<QColor>("expected");
    // Each colour gives half of its channel, rounded down: 225 gives 112 and 144 gives 72,
    // together 184.
    QTest::newRow("item and selection") << QColor(225, 225, 225) << QColor(144, 200, 246) << QColor(184, 212, 235);
    // Rounding happens before the sum: 1 gives 0 and 3 gives 1, so the result is 1 and not the
    // average 2. The alpha of 40 is taken from the first colour and not mixed.
    QTest::newRow("odd channels") << QColor(1, 3, 255, 40) << QColor(3, 1, 0) << QColor(1, 1, 127, 40);
}

void tst_QGMMenu::mixColors()
{
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(QColor, expected);
    QCOMPARE(QGMMenuStyle::mixColors(first, second, 50), expected);
}

void tst_QGMMenu::addStyledMenuAddsAction()
{
    QWidget parent;
    QMenu *menu = addStyledMenu(&parent, "File");
    // The helper returns a plain QMenu pointer, so the cast is needed to see that the styled class
    // was created.
    QVERIFY(qobject_cast<QGMMenu *>(menu));
    QCOMPARE(menu->title(), QString("File"));
    QCOMPARE(menu->parentWidget(), &parent);
    // Being a child does not put a menu among the widget's actions; the helper has to add the
    // menu's own action, exactly once.
    QCOMPARE(parent.actions().size(), 1);
    QCOMPARE(parent.actions().first(), menu->menuAction());
    QVERIFY(menu->windowFlags() & Qt::FramelessWindowHint);
    // Translucency goes with the frameless flag above: what the style leaves unpainted then shows
    // the desktop and not a filled window.
    QVERIFY(menu->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(menu->style()->pixelMetric(QStyle::PM_SmallIconSize), 15);
    QCOMPARE(menu->style()->pixelMetric(QStyle::PM_MenuHMargin), 0);
}

// Brings main() and the application object, without which no widget can be created.
QTEST_MAIN(tst_QGMMenu)
#include "tst_QGMMenu.moc"
