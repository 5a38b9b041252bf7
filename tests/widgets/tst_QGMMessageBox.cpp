/*
 * Checks the message box by showing it and reading back its result code, title, button geometry,
 * wrapped text and painted pixels. initTestCase writes small images to a temporary folder and
 * installs a hook that supplies this folder, so the pixel sizes expected later follow from those
 * images. Tests of modal boxes first arm whenShown and then make the blocking call; the armed
 * action runs inside that call's event loop and has to close the box, or the call does not return.
 * Tests of layout and painting call show() instead and wait until the window is exposed.
 */
#include "widgets/QGMAppInfo.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMMessageBox.h"

#include "WidgetTestUtil.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace wtest;

// Kept at file scope because the hook receives only the resource object and has no other way to
// learn the folder. initTestCase must set it before the hook is installed.
static QString g_imageFolder;

static void useTestImages(QGMMessageBoxResource &r)
{
    r.imageFolder = g_imageFolder;
}

// Runs `action` on the box once it is shown modally.
static void whenShown(std::function<void(QGMMessageBox *)> action)
{
    // Owned by the application object, so a poll that never finds a box is still freed when the
    // application object goes.
    auto *poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action]() {
        // The cast also gives null when no modal widget is active or when it is of another class;
        // the timer then simply tries again 5 ms later.
        auto *box = qobject_cast<QGMMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the action runs, so that an action that processes events cannot be
        // started a second time by the next tick.
        poll->stop();
        // Deletion is deferred because this code runs inside the timer's own signal, and the
        // connection that holds this lambda and its captured action would go with the timer.
        poll->deleteLater();
        action(box);
    });
    // The timer only ticks once an event loop runs, so whenShown returns at once and has to be
    // called before the modal call, not after it.
    poll->start();
}

// Qt Test runs initTestCase first and cleanupTestCase last. A slot whose name ends in _data fills
// the table for the slot of the same name, which then runs once per row.
class tst_QGMMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void resultCodes_data();
    void resultCodes();
    void escapeGivesZero();
    void returnPressesTheEmphasisedButton_data();
    void returnPressesTheEmphasisedButton();
    void titleDefaultsToProduct();
    void staysOnTopFollowsParent();
    void yesNoPlacement();
    void ignoredResultCode();
    void wrapping_data();
    void wrapping();
    void textBeyondTheScreen_data();
    void textBeyondTheScreen();
    void secondShowKeepsPosition();
    void skinnedLook();

private:
    // Removes the folder with its images when the test object is destroyed, so it has to live as
    // long as boxes are created from it.
    QTemporaryDir m_dir;
};

void tst_QGMMessageBox::initTestCase()
{
    QVERIFY(m_dir.isValid());
    g_imageFolder = m_dir.path();
    QGMAppInfo::instance()->setProductTitle(QStringLiteral("Quorvel Cutbench"));
    // This margin is the 8 that returns in the expected positions of yesNoPlacement and
    // skinnedLook; change them together.
    QGMAppInfo::instance()->setContentMargins(8);
    // Background: an opaque 180 x 180 image; button strip: four 20 x 30 frames.
    QImage bg(180, 180, QImage::Format_ARGB32);
    bg.fill(QColor(40, 60, 80));
    QVERIFY(bg.save(m_dir.filePath(QStringLiteral("bg_msg.png"))));
    // The frame height of 30 is the button height that yesNoPlacement uses for centring, and the
    // 12 px frames below give the close button its width.
    QVERIFY(stateStrip(20, 30, stripColors()).save(m_dir.filePath(QStringLiteral("btn_common.png"))));
    QVERIFY(stateStrip(12, 12, stripColors()).save(m_dir.filePath(QStringLiteral("btn_close.png"))));
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(QColor(250, 200, 0));
    QVERIFY(icon.save(m_dir.filePath(QStringLiteral("warning.png"))));
    // Installed last: a failed QVERIFY leaves the function early, so the hook is set only when the
    // images have been written.
    QGMMessageBox::setCreationHook(&useTestImages);
}

void tst_QGMMessageBox::cleanupTestCase()
{
    QGMMessageBox::setCreationHook(nullptr);
}

// The expected codes equal Qt's QMessageBox::StandardButton values for the buttons of the same
// name. The rows with 0x8 or 0x10 added to the set show that these bits change neither the number
// of buttons nor the code returned.
void tst_QGMMessageBox::resultCodes_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("click"); // index of the button to click, -1 for the close button
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expected");
    QTest::newRow("Ok") << 1 << 0 << 1 << 0x400;
    QTest::newRow("Ok highlighted") << (1 | 0x8) << 0 << 1 << 0x400;
    QTest::newRow("Cancel") << 2 << 0 << 1 << 0x400000;
    QTest::newRow("Yes") << 4 << 0 << 2 << 0x4000;
    QTest::newRow("No") << (4 | 0x10) << 1 << 2 << 0x10000;
    QTest::newRow("close button") << 4 << -1 << 2 << 0x200000;
    // Set 3 creates no buttons, so the close button is the one left to click.
    QTest::newRow("unknown set: close only") << 3 << -1 << 0 << 0x200000;
}

void tst_QGMMessageBox::resultCodes()
{
    QFETCH(int, set);
    QFETCH(int, click);
    QFETCH(int, buttons);
    QFETCH(int, expected);
    // Starts at -1, which no row expects, so the comparison also fails if the action never ran.
    int seen = -1;
    // Capturing locals by reference is sound here because showMessage does not return before the
    // box has been closed, and the action runs inside that call.
    whenShown([&](QGMMessageBox *box) {
        seen = box->buttons().size();
        QAbstractButton *target = click < 0 ? static_cast<QAbstractButton *>(box->closeButton())
                                            : box->buttons().at(click);
        QTest::mouseClick(target, Qt::LeftButton);
    });
    const int result = QGMMessageBox::showMessage(nullptr, QStringLiteral("Save the project?"), QString(), 1, set);
    QCOMPARE(seen, buttons);
    QCOMPARE(result, expected);
}

void tst_QGMMessageBox::escapeGivesZero()
{
    // Escape gives 0, unlike the close button, which gives 0x200000, so a caller can tell the two
    // apart.
    whenShown([](QGMMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    QCOMPARE(QGMMessageBox::showMessage(nullptr, QStringLiteral("x"), QString(), 0, 4), 0);
}

void tst_QGMMessageBox::returnPressesTheEmphasisedButton_data()
{
    QTest::addColumn<int>("emphasised"); // index of the emphasised button, -1 for none
    QTest::addColumn<int>("focused");    // index of the button given the focus first
    QTest::addColumn<int>("expected");   // index of the button that answers
    // The save question: the emphasised Save, whichever button has the focus.
    QTest::newRow("last emphasised, first focused") << 2 << 0 << 2;
    QTest::newRow("last emphasised, middle focused") << 2 << 1 << 2;
    QTest::newRow("first emphasised, last focused") << 0 << 2 << 0;
    // Without an emphasised button the focused one answers, as before.
    QTest::newRow("none emphasised") << -1 << 1 << 1;
}

// Builds its own box instead of using showMessage, since the emphasis has to be chosen for each
// button.
void tst_QGMMessageBox::returnPressesTheEmphasisedButton()
{
    QFETCH(int, emphasised);
    QFETCH(int, focused);
    QFETCH(int, expected);
    QGMMessageBox box;
    box.setText(QStringLiteral("The project has been modified, do you want to save the changes?"));
    // The codes differ from the positions, so returning an index instead of a code is noticed.
    // Example: with the last button emphasised, expected is 2 and exec() must return codes[2],
    // which is 1.
    const int codes[] = {2, 0, 1};
    const char *texts[] = {"Don't Save", "Cancel", "Save"};
    // With emphasised at -1 the comparison is false for each button, which gives the row without
    // emphasis.
    for (int i = 0; i < 3; ++i)
        box.addButton(QLatin1String(texts[i]), codes[i], i == emphasised);
    whenShown([&](QGMMessageBox *shown) {
        shown->buttons().at(focused)->setFocus();
        // The key goes to the box and not to the focused button, so it is the box that has to pick
        // the button that answers.
        QTest::keyClick(shown, Qt::Key_Return);
    });
    QCOMPARE(box.exec(), codes[expected]);
}

void tst_QGMMessageBox::titleDefaultsToProduct()
{
    QString title;
    whenShown([&](QGMMessageBox *box) {
        // Read while the box is up, because showMessage hands back only the result code. An empty
        // title argument falls back to the product title set in initTestCase; a given one is used
        // as it is.
        title = box->titleText();
        box->OnBtnClose();
    });
    QGMMessageBox::showMessage(nullptr, QStringLiteral("x"), QString(), 0, 1);
    QCOMPARE(title, QStringLiteral("Quorvel Cutbench"));
    whenShown([&](QGMMessageBox *box) {
        title = box->titleText();
        box->OnBtnClose();
    });
    QGMMessageBox::showMessage(nullptr, QStringLiteral("x"), QStringLiteral("Export"), 0, 1);
    QCOMPARE(title, QStringLiteral("Export"));
}

void tst_QGMMessageBox::staysOnTopFollowsParent()
{
    QWidget parent(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    parent.setGeometry(100, 100, 400, 300);
    parent.show();
    bool onTop = false;
    whenShown([&](QGMMessageBox *box) {
        // Stored in a local and checked after the call: a failing check inside the action would
        // leave before OnBtnClose, and the box would stay open.
        onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
        box->OnBtnClose();
    });
    QGMMessageBox::showMessage(&parent, QStringLiteral("x"), QString(), 0, 1);
    QVERIFY(onTop);
}

void tst_QGMMessageBox::yesNoPlacement()
{
    QGMMessageBox box;
    box.setButtons(4);
    box.setText(QStringLiteral("Replace the file?"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QList<QGMBaseButton *> b = box.buttons();
    // Has to come before the at() calls, because a failed comparison ends the test before an index
    // can be out of range.
    QCOMPARE(b.size(), 2);
    QCOMPARE(b.at(0)->text(), QStringLiteral("Yes"));
    QCOMPARE(b.at(1)->text(), QStringLiteral("No"));
    QVERIFY(b.at(0)->width() >= 80);
    QVERIFY(b.at(1)->width() >= 80);
    // No sits at the right: inset 20 plus margin 8 inside the edge; Yes 15 px to its left.
    QCOMPARE(b.at(1)->geometry().right(), box.width() - 28 - 1);
    // QRect::right() is x + width - 1, hence the + 1 here and the - 1 in the line for the other
    // button.
    QCOMPARE(b.at(0)->geometry().right() + 1 + 15, b.at(1)->x());
    // Centred in the 50 px button bar that ends 8 px above the bottom.
    QCOMPARE(b.at(1)->y(), box.height() - 8 - 50 + (50 - 30) / 2);
    QCOMPARE(b.at(0)->resultCode(), 0x4000);
    // 12 is the frame width of btn_close.png and 8 the content margin, which applies to the top
    // and to the right.
    QCOMPARE(box.closeButton()->pos(), QPoint(box.width() - 12 - 8, 8));
}

void tst_QGMMessageBox::ignoredResultCode()
{
    QGMMessageBox box;
    box.setButtons(1);
    // A result code of -1 makes the click leave the box open with its result unchanged. The box is
    // therefore shown with show(), as exec() would have nothing to end it.
    box.buttons().first()->setResultCode(-1);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(box.buttons().first(), Qt::LeftButton);
    QVERIFY(box.isVisible());
    QCOMPARE(box.result(), 0);
}

void tst_QGMMessageBox::wrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minLines");
    // An empty list means that the row has no exact expectation, because where lines break depends
    // on the font.
    QTest::addColumn<QStringList>("exactLines");
    // No blank to break at, so the box has to split inside the word.
    const QString longWord = QString(200, QLatin1Char('W'));
    QString sentence;
    for (int i = 0; i < 40; ++i)
        sentence += QStringLiteral("word%1 ").arg(i);
    sentence.chop(1);
    QTest::newRow("word without spaces") << longWord << 2 << QStringList();
    QTest::newRow("long sentence") << sentence << 2 << QStringList();
    QTest::newRow("explicit breaks keep empty lines")
        << QStringLiteral("first\n\nthird") << 3 << QStringList{"first", "", "third"};
}

void tst_QGMMessageBox::wrapping()
{
    QFETCH(QString, text);
    QFETCH(int, minLines);
    QFETCH(QStringList, exactLines);
    QGMMessageBox box;
    box.setText(text);
    const QStringList lines = box.wrappedText().split(QLatin1Char('\n'));
    QVERIFY(lines.size() >= minLines);
    if (!exactLines.isEmpty())
        QCOMPARE(lines, exactLines);
    // Measured with the box's own message font; with another font neither the 500 px limit nor the
    // widest line would match.
    const QFontMetrics fm(box.messageFont());
    int widest = 0;
    for (const QString &l : lines) {
        const int w = fm.boundingRect(QRect(), Qt::TextSingleLine, l).width();
        QVERIFY2(w <= 500, qPrintable(l));
        widest = qMax(widest, w);
    }
    // The reported width is that of the widest line after wrapping, not the 500 px limit.
    QCOMPARE(box.textSize().width(), widest);
    // Nothing is lost: only blanks turned into line breaks, or breaks were added inside words.
    QString joined = box.wrappedText();
    joined.remove(QLatin1Char('\n'));
    QString original = text;
    original.remove(QLatin1Char('\n'));
    // Blanks go from both sides because a break may replace one: "a b" wrapped to "a\nb" becomes
    // "ab", and so does the original.
    QCOMPARE(joined.remove(QLatin1Char(' ')), original.remove(QLatin1Char(' ')));
}

// A text taller than the screen gives a box that fits it: the first lines, then a last one that tells there was
// more; its button stays on the screen.
void tst_QGMMessageBox::textBeyondTheScreen_data()
{
    QTest::addColumn<QString>("text");
    QStringList lines;
    // arg() replaces both %1 marks, giving "1. clip 1" up to "5000. clip 5000".
    for (int i = 1; i <= 5000; ++i)
        lines << QStringLiteral("%1. clip %1").arg(i);
    QTest::newRow("5,000 lines") << lines.join(QLatin1Char('\n'));
    QString paragraph;
    for (int i = 0; i < 5000; ++i)
        paragraph += QStringLiteral("name%1; ").arg(i);
    QTest::newRow("one paragraph of 5,000 names") << paragraph;
    // Covers the path where each break falls inside a word, on a text far longer than fits on the
    // screen.
    QTest::newRow("one word of 50,000 characters") << QString(50000, QLatin1Char('n'));
}

void tst_QGMMessageBox::textBeyondTheScreen()
{
    QFETCH(QString, text);
    QGMMessageBox box;
    box.setButtons(1);
    box.setText(text);
    const QStringList lines = box.wrappedText().split(QLatin1Char('\n'));
    // The last line is a lone ellipsis, which marks the cut; the first line still has to be the
    // start of the text.
    QCOMPARE(lines.last(), QString(QChar(0x2026)));
    QVERIFY(text.startsWith(lines.first()));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QRect screen = box.screen()->availableGeometry();
    QVERIFY2(box.height() <= screen.height(), qPrintable(QString::number(box.height())));
    // Uses global coordinates, since the box may fit in height and still be placed partly outside
    // the screen.
    QVERIFY(screen.contains(box.buttons().first()->mapToGlobal(box.buttons().first()->rect().center())));
    box.hide();
}

void tst_QGMMessageBox::secondShowKeepsPosition()
{
    QGMMessageBox box;
    box.setButtons(1);
    box.setText(QStringLiteral("short"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QPoint first = box.pos();
    const QSize firstSize = box.size();
    box.hide();
    // The offset makes the position differ from the one of the first show, so a box that placed
    // itself again would be noticed.
    box.move(first + QPoint(30, 20));
    box.setText(QStringLiteral("a much longer message that needs a wider box than before"));
    box.show();
    QCOMPARE(box.pos(), first + QPoint(30, 20));
    // The size still follows the new text; only the position is kept.
    QVERIFY(box.width() > firstSize.width());
}

void tst_QGMMessageBox::skinnedLook()
{
    QGMMessageBox box;
    box.setIconType(1);
    box.setButtons(1);
    box.setText(QStringLiteral("Warning text"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage shot = box.grab().toImage();
    QVERIFY(sameColor(shot.pixelColor(box.width() / 2, 20), QColor(40, 60, 80)));
    // The warning icon is centred in its 72 px area right of the left margin.
    const int textTop = 8 + 30;
    const int areaHeight = box.height() - textTop - 50 - 8;
    QVERIFY(sameColor(shot.pixelColor(8 + 36, textTop + areaHeight / 2), QColor(250, 200, 0)));
    QGMBaseButton *ok = box.buttons().first();
    // Three pixels in from the corner keeps clear of the centred label and hits the first frame,
    // the normal look.
    QVERIFY(sameColor(shot.pixelColor(ok->x() + 3, ok->y() + 3), stripColors()[0]));
}

QTEST_MAIN(tst_QGMMessageBox)
#include "tst_QGMMessageBox.moc"
