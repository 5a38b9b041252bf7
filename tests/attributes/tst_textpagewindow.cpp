// The text pages in a real window on an X display with a window manager: the screen shows what the
// modules hold, and a preset chosen on the style page shows on the text page's swatches.

#include "attributes/QAttributeTabWidget.h"
#include "attributes/QAttributeTextDecoration.h"
#include "attributes/QAttributeTextFont.h"
#include "attributes/QAttributeTextStyle.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QTextStyleManager.h"
#include "tests/attributes/TextPageFixture.h"
#include "tests/editor/XSession.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMTextEdit.h"

#include <QScreen>

class TestTextPageWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void presetShowsOnTheTextPage();

private:
    // The window as the X server shows it.
    QImage screenOf(QWidget *w) const
    {
        QApplication::processEvents();
        return w->screen()->grabWindow(w->winId()).toImage();
    }
    // Pixels of a colour inside a widget's area of the grabbed window.
    static int count(const QImage &image, const QRect &area, QRgb colour)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
            for (int x = area.left(); x <= area.right() && x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                    ++n;
        return n;
    }

    TextPageFixture m_page;
};

void TestTextPageWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    vlEngineInit(-1);
    registerMediaInfoType();
    QTextStyleManager::instance()->loadStyles(QStringLiteral(CB_INSTALL_DIR "/TextStyles"), QStringLiteral("config.xml"));
    QVERIFY(!QTextStyleManager::instance()->isEmpty());
}

void TestTextPageWindow::cleanup()
{
    m_page.reset();
}

void TestTextPageWindow::presetShowsOnTheTextPage()
{
    m_page.select();
    QAttributeEditor *editor = m_page.editor.get();
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    QAttributeTextFont *font = m_page.page()->fontModule();
    QVERIFY(font->isVisible());

    // Words typed into the text box show on the screen's text box and in the clip.
    QGMBaseTextEdit *edit = font->textControl()->textEdit()->textEdit();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, QStringLiteral(" world"));
    QCOMPARE(QString::fromUtf8(m_page.record().text), QStringLiteral("Hello world"));
    editor->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    QCOMPARE(m_page.stack().count(), 1);

    // The style page through its tab button, then a preset by a click on its thumbnail.
    QAttibuteTabButton *tab = nullptr;
    for (QAttibuteTabButton *b : editor->findChildren<QAttibuteTabButton *>())
        if (b->attributeType() == QAB::TextStyleAttribute)
            tab = b;
    QVERIFY(tab && tab->isVisible());
    QTest::mouseClick(tab, Qt::LeftButton);
    auto *stylePage = qobject_cast<QTextStyleSetWgt *>(editor->page(QAB::TextStyleAttribute));
    QTRY_VERIFY(stylePage->isVisible());
    QTextStyleListView *view = stylePage->styleModule()->listView();
    QTRY_VERIFY(view->model()->rowCount() > 0);
    QModelIndex sunny;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (view->model()->index(row, 0).data().toString() == QStringLiteral("Sunny"))
            sunny = view->model()->index(row, 0);
    QVERIFY(sunny.isValid());
    const QRect item = view->visualRect(sunny);
    QImage shot = screenOf(editor);
    shot.save(QStringLiteral(CB_BINARY_DIR "/test-output/textpagewindow_presets.png"));
    // The thumbnail is on the screen: its yellow letters inside the item.
    const QRect onScreen(view->viewport()->mapTo(editor, item.topLeft()), item.size());
    QVERIFY2(count(shot, onScreen, qRgb(0xff, 0xd5, 0x2e)) > 50, qPrintable(QString::number(count(shot, onScreen, qRgb(0xff, 0xd5, 0x2e)))));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QCOMPARE(m_page.record().text_color, 0xffffd52eu);
    QCOMPARE(m_page.stack().count(), 2);

    // Back on the text page the swatches show the preset's colours.
    for (QAttibuteTabButton *b : editor->findChildren<QAttibuteTabButton *>())
        if (b->attributeType() == QAB::TextAttribute)
            QTest::mouseClick(b, Qt::LeftButton);
    QTRY_VERIFY(font->isVisible());
    shot = screenOf(editor);
    shot.save(QStringLiteral(CB_BINARY_DIR "/test-output/textpagewindow_text.png"));
    QGMBaseButton *swatch = font->colorControl()->colorButton();
    const QRect swatchArea(swatch->mapTo(editor, QPoint(0, 0)), swatch->size());
    QVERIFY2(count(shot, swatchArea, qRgb(0xff, 0xd5, 0x2e)) > 20, "font colour swatch");
    QAttributeTextOutline *outline = m_page.page()->outlineModule();
    if (outline->isVisible() && outline->visibleRegion().contains(outline->colorControl()->geometry().center())) {
        QGMBaseButton *o = outline->colorControl()->colorButton();
        QVERIFY(count(shot, QRect(o->mapTo(editor, QPoint(0, 0)), o->size()), qRgb(0x7a, 0x3b, 0x00)) > 20);
    }
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb, openbox and trayer");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestTextPageWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_textpagewindow.moc"
