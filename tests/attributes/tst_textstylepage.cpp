// The text style page over the shipped presets: their order, a click that applies a preset to the text
// clip's record and rendering, the modules that follow it, undo, and Save Style in the manager mode.

#include "attributes/QAttributeTextDecoration.h"
#include "attributes/QAttributeTextFont.h"
#include "attributes/QAttributeTextStyle.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QTextStyleManager.h"
#include "attributes/QTextUndoCommans.h"
#include "tests/attributes/TextPageFixture.h"
#include "widgets/QBaseIconListDelegate.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSDComboBox.h"
#include "workarea/common/QManagerMode.h"

// Drives the style page with real mouse clicks on a selected text clip and compares the clip's
// record, the rendered frame, the undo stack and the neighbouring modules. The tests share one
// QTextStyleManager, so each of them loads or clears its list first and then calls
// m_page.select(), because the page is offered by what the list holds at that moment. A click test
// then turns to the style page, waits until its module is visible and clicks an item by name.
// cleanup() drops the page and the manager mode but leaves the preset list as it is.
class TestTextStylePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void presetsInSortOrder();
    void clickAppliesAPreset();
    void presetWithoutShadowKeepsTheShadow();
    void undoRestoresColoursOffsetAndSize();
    void noPresetsNoPage();
    void saveStyleInManagerMode();

private:
    // Gives null while the editor has no style page, since qobject_cast passes a null through.
    // presetIndex() and click() use the result unchecked, so they belong after a select() with
    // presets loaded.
    QAttributeTextStyle *styleModule() const
    {
        auto *page = qobject_cast<QTextStyleSetWgt *>(m_page.editor->page(QAB::TextStyleAttribute));
        return page ? page->styleModule() : nullptr;
    }
    QModelIndex presetIndex(const QString &name) const;
    void click(const QString &name);

    // Declared before the fixture, so it is destroyed after it and the folder outlives the page.
    QTemporaryDir m_home;
    TextPageFixture m_page;
};

// Runs once before the tests. HOME has to point at the temporary folder before the save test asks
// for the user's documents path.
void TestTextStylePage::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Save Style writes below the user's documents.
    qputenv("HOME", m_home.path().toUtf8());
    vlEngineInit(-1);
    registerMediaInfoType();
}

// Qt Test runs this after a failed test too, so a manager mode left on by an early return does not
// reach the next test.
void TestTextStylePage::cleanup()
{
    m_page.reset();
    setWorkAreaManagerMode(false);
}

// Searches the view's own model, so the index can go straight to scrollTo() and visualRect(). The
// first row with the name wins, and an unknown name gives an invalid index.
QModelIndex TestTextStylePage::presetIndex(const QString &name) const
{
    QAbstractItemModel *model = styleModule()->listView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name)
            return model->index(row, 0);
    }
    return QModelIndex();
}

// A QVERIFY that fails in here records the failure but returns from this helper alone; the calling
// test goes on with its next line.
void TestTextStylePage::click(const QString &name)
{
    QTextStyleListView *view = styleModule()->listView();
    const QModelIndex index = presetIndex(name);
    QVERIFY2(index.isValid(), qPrintable(name));
    // visualRect() answers in viewport coordinates. For an item scrolled out of view the centre
    // would lie outside the viewport and the click would miss it.
    view->scrollTo(index);
    const QRect r = view->visualRect(index);
    QVERIFY(!r.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

void TestTextStylePage::presetsInSortOrder()
{
    QTextStyleManager::instance()->loadStyles(QStringLiteral(CB_INSTALL_DIR "/TextStyles"), QStringLiteral("config.xml"));
    m_page.select();
    // A text clip offers the style page now that there are presets.
    QVERIFY(m_page.editor->enabledPages() & QAB::TextStyleAttribute);
    QVERIFY(styleModule());
    m_page.editor->setCurrtEditType(QAB::TextStyleAttribute);
    QTRY_VERIFY(styleModule()->isVisible());
    QAbstractItemModel *model = styleModule()->listView()->model();
    // Polled rather than compared once, so rows that arrive a little after the page is shown still
    // count.
    QTRY_COMPARE(model->rowCount(), QTextStyleManager::instance()->styleList()->size());
    m_page.editor->grab().save(QStringLiteral(CB_BINARY_DIR "/test-output/textstyle_page.png"));
    // Starting at -1 lets an id of 0 stand first. The strict comparison below rejects equal ids as
    // well as falling ones.
    qint64 last = -1;
    QStringList order;
    for (int row = 0; row < model->rowCount(); ++row) {
        // The view's rows are sorted rows. The chunk pointer sits in the source model's index, so
        // the row is mapped back before internalPointer() is read.
        auto *item = static_cast<IBaseChunk *>(styleModule()->sortModel()->mapToSource(model->index(row, 0)).internalPointer());
        const qint64 id = item->getString(TEXT_STYLE_SORT_ID).toLongLong();
        QVERIFY(id > last);
        last = id;
        order << QString::number(id);
    }
    // Numbers, not texts: 9 before 10 before 100.
    QVERIFY(order.indexOf("9") < order.indexOf("10") && order.indexOf("10") < order.indexOf("100"));
    QCOMPARE(model->index(0, 0).data(Qt::SizeHintRole).toSize(), QSize(102, 88));
    QVERIFY(QFile::exists(model->index(0, 0).data(Qt::DecorationRole).toString()));

    // Every thumbnail shown fills its item's picture area: no black bars beside it.
    QTextStyleListView *view = styleModule()->listView();
    auto *painter = qobject_cast<QBaseIconListDelegate *>(view->itemDelegate());
    QVERIFY(painter);
    // The rectangle carries four insets, not a place and a size: right() and bottom() are
    // distances from the item's far edges, which is why they are negated below.
    const QRect margins = painter->imageMargins();
    // Grabbing the viewport instead of the whole view gives the image the same origin as
    // visualRect().
    const QImage shot = view->viewport()->grab().toImage();
    int shown = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QRect item = view->visualRect(model->index(row, 0));
        const QRect picture = item.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
        // Items outside the visible part, or cut by its border, have no complete picture in the
        // grab. The count of shown items keeps the loop from passing without having looked at at
        // least two.
        if (!shot.rect().contains(picture))
            continue;
        ++shown;
        // Its edges: the picture's own backdrop there, not the black the painter fills behind a
        // picture of another shape (the letters' outlines may be black, the edges are not).
        int black = 0;
        // Two columns are read on each side, at the edge and two pixels further in. QRect::right()
        // is the last pixel inside, so a picture 98 wide that starts at x = 2 is read at 2, 4, 97
        // and 99.
        for (int y = picture.top(); y <= picture.bottom(); ++y)
            for (int x : {picture.left(), picture.left() + 2, picture.right() - 2, picture.right()})
                black += shot.pixelColor(x, y) == Qt::black;
        for (int x = picture.left(); x <= picture.right(); ++x)
            for (int y : {picture.top(), picture.bottom()})
                black += shot.pixelColor(x, y) == Qt::black;
        QVERIFY2(black == 0, qPrintable(QString("%1: %2 black edge pixels").arg(model->index(row, 0).data().toString()).arg(black)));
    }
    QVERIFY(shown >= 2);
}

// Follows one click through the record, the single undo command, the rendering and the modules,
// then selects the clip anew and clicks the same preset again.
void TestTextStylePage::clickAppliesAPreset()
{
    QTextStyleManager::instance()->loadStyles(QStringLiteral(CB_INSTALL_DIR "/TextStyles"), QStringLiteral("config.xml"));
    // The large text leaves enough fill and outline pixels for the colour counts further down.
    m_page.select([](QTextSettingData &t) { t.text_size = TextPageFixture::kLargeSize; });
    QAttributeTextFont *font = m_page.page()->fontModule();
    m_page.editor->setCurrtEditType(QAB::TextStyleAttribute);
    QTRY_VERIFY(styleModule()->isVisible());
    // A size written behind the font module's back: only the colour row is re-read after a preset.
    QTextSettingData t = m_page.record();
    t.text_size = 72;
    m_page.clip->mediaSettings()->setTextSetting(t);
    // Taken after the direct write and before the click, so the later comparison shows what the
    // click alone does to the size row.
    const QString shownSize = font->sizeControl()->comboBox()->currentText();

    click(QStringLiteral("Sunny"));
    t = m_page.record();
    // Colours are stored as alpha, red, green, blue: 0xffffd52e is opaque with red ff, green d5
    // and blue 2e, the same triple the rendering is searched for.
    QCOMPARE(t.text_color, 0xffffd52eu);
    QCOMPARE(t.outline_color, 0xff7a3b00u);
    QCOMPARE(t.outline_size, 2.0);
    QCOMPARE(t.shadow_color, 0x80000000u);
    QCOMPARE(t.shadow_offset, 3.0);
    // One command covers the whole preset, although it changes several fields. The size written
    // directly into the record above pushed none.
    QCOMPARE(m_page.stack().count(), 1);
    QCOMPARE(m_page.stack().text(0), QStringLiteral("Undo Commans:TextStyle Change"));
    // The rendering shows the preset's colours.
    const TextFrame f = m_page.frame();
    f.save(QStringLiteral("textstyle_sunny.png"));
    int yellow = 0, brown = 0;
    f.colourBox(qRgb(0xff, 0xd5, 0x2e), &yellow, 30);
    f.colourBox(qRgb(0x7a, 0x3b, 0x00), &brown, 30);
    QVERIFY2(yellow > 30 && brown > 30, qPrintable(QString("%1 %2").arg(yellow).arg(brown)));
    // The modules follow: the font module's colour row only, outline and shadow every row.
    QCOMPARE(font->colorControl()->color(), int(0xffffd52eu));
    QCOMPARE(font->sizeControl()->comboBox()->currentText(), shownSize);
    QCOMPARE(m_page.page()->outlineModule()->colorControl()->color(), int(0xff7a3b00u));
    // The shadow colour 0x80000000 has alpha 0x80, which the row shows as 128.
    QCOMPARE(m_page.page()->shadowModule()->alphaControl()->value(), 128);
    QCOMPARE(m_page.page()->shadowModule()->angleControl()->value(), 45);
    const int shownAngle = m_page.page()->shadowModule()->angleControl()->value();
    // Deselecting and selecting again makes the module read the clip afresh. The angle must not
    // change, which shows that the row and the record agreed after the click.
    m_page.fx->subject.setCurrentBlock(nullptr);
    m_page.fx->subject.setCurrentBlock(m_page.clip);
    QCOMPARE(m_page.page()->shadowModule()->angleControl()->value(), shownAngle);

    // The same preset again is a second command.
    m_page.editor->setCurrtEditType(QAB::TextStyleAttribute);
    QTRY_VERIFY(styleModule()->isVisible());
    click(QStringLiteral("Sunny"));
    QCOMPARE(m_page.stack().count(), 2);
}

// Gives the four shadow fields values of their own, so an overwritten one would show. The click
// replaces the text and outline colours and leaves all four as they were.
void TestTextStylePage::presetWithoutShadowKeepsTheShadow()
{
    QTextStyleManager::instance()->loadStyles(QStringLiteral(CB_INSTALL_DIR "/TextStyles"), QStringLiteral("config.xml"));
    m_page.select([](QTextSettingData &t) {
        t.shadow_color = 0xff00ff00u, t.shadow_offset = 4, t.shadow_angle = 20, t.shadow_blur = 2;
    });
    m_page.editor->setCurrtEditType(QAB::TextStyleAttribute);
    QTRY_VERIFY(styleModule()->isVisible());
    click(QStringLiteral("Ocean"));
    const QTextSettingData t = m_page.record();
    QCOMPARE(t.text_color, 0xffe8f7ffu);
    QCOMPARE(t.outline_color, 0xff0a4d8cu);
    QCOMPARE(t.shadow_color, 0xff00ff00u);
    QCOMPARE(t.shadow_offset, 4.0);
    QCOMPARE(t.shadow_angle, 20);
    QCOMPARE(t.shadow_blur, 2);
}

// The starting values differ from the preset's, so each field tells where it came from. The shadow
// offset goes from 1 to 3 and back to 1 on undo, while the angle goes from 20 to -60 and stays
// there.
void TestTextStylePage::undoRestoresColoursOffsetAndSize()
{
    QTextStyleManager::instance()->loadStyles(QStringLiteral(CB_INSTALL_DIR "/TextStyles"), QStringLiteral("config.xml"));
    m_page.select([](QTextSettingData &t) {
        t.shadow_color = 0xff00ff00u, t.shadow_offset = 1, t.shadow_angle = 20, t.shadow_blur = 0;
        t.outline_color = 0xff0000ffu, t.outline_size = 0.5, t.outline_blur = 0;
    });
    // Rendered before the click as the reference for the outline after undo.
    const TextFrame before = m_page.frame();
    m_page.editor->setCurrtEditType(QAB::TextStyleAttribute);
    QTRY_VERIFY(styleModule()->isVisible());
    click(QStringLiteral("Grape"));
    QTextSettingData t = m_page.record();
    QCOMPARE(t.shadow_angle, -60);
    QCOMPARE(t.shadow_blur, 1);
    QCOMPARE(t.shadow_offset, 3.0);
    QCOMPARE(t.outline_size, 1.5);

    m_page.stack().undo();
    t = m_page.record();
    // The select callback leaves text_color alone, so opaque white is the colour the clip began
    // with.
    QCOMPARE(t.text_color, 0xffffffffu);
    QCOMPARE(t.shadow_color, 0xff00ff00u);
    QCOMPARE(t.outline_color, 0xff0000ffu);
    QCOMPARE(t.shadow_offset, 1.0);
    QCOMPARE(t.outline_size, 0.5);
    // Angle and blurs stay as the preset left them.
    QCOMPARE(t.shadow_angle, -60);
    QCOMPARE(t.shadow_blur, 1);
    QCOMPARE(m_page.page()->outlineModule()->colorControl()->color(), int(0xff0000ffu));
    QCOMPARE(m_page.page()->fontModule()->colorControl()->color(), int(0xffffffffu));
    // The thin outline sits between pixels wherever the centred line falls: any plainly blue pixel counts.
    const auto bluish = [](QRgb p) { return qBlue(p) > 100 && qBlue(p) > qRed(p) + 80 && qBlue(p) > qGreen(p) + 80; };
    int blue = 0, blueBefore = 0;
    m_page.frame().box(bluish, &blue);
    before.box(bluish, &blueBefore);
    // Without this, two frames with no blue at all would agree and the comparison below would
    // prove nothing.
    QVERIFY(blueBefore > 0);
    // The outline is back in its colour and width; only the shadow's turn and blur differ.
    QVERIFY2(qAbs(blue - blueBefore) <= blueBefore / 5, qPrintable(QString("%1 %2").arg(blue).arg(blueBefore)));
    m_page.stack().redo();
    QCOMPARE(m_page.record().text_color, 0xffc9a3ffu);
}

// The list must be empty before select(). The text page's bit is checked as well, so the absent
// style bit cannot come from a clip that offers no pages.
void TestTextStylePage::noPresetsNoPage()
{
    QTextStyleManager::instance()->clear();
    m_page.select();
    QVERIFY(m_page.editor->enabledPages() & QAB::TextAttribute);
    QVERIFY(!(m_page.editor->enabledPages() & QAB::TextStyleAttribute));
}

// Builds the page twice from the same values: in normal mode, where the save button is hidden, and
// in manager mode, where a click writes the record out as a preset file.
void TestTextStylePage::saveStyleInManagerMode()
{
    QTextStyleManager::instance()->clear();
    m_page.select([](QTextSettingData &t) {
        t.text_color = 0xff112233u, t.shadow_color = 0x80445566u, t.shadow_offset = 2.5, t.shadow_angle = 30;
        t.shadow_blur = 4, t.outline_color = 0xff778899u, t.outline_size = 1.5, t.outline_blur = 2;
    });
    QAttributeTextFont *font = m_page.page()->fontModule();
    QVERIFY(!font->saveStyleButton()->isVisible());
    m_page.reset();

    // Switched on before select(), so the page is built with the mode already in force.
    setWorkAreaManagerMode(true);
    m_page.select([](QTextSettingData &t) {
        t.text_color = 0xff112233u, t.shadow_color = 0x80445566u, t.shadow_offset = 2.5, t.shadow_angle = 30;
        t.shadow_blur = 4, t.outline_color = 0xff778899u, t.outline_size = 1.5, t.outline_blur = 2;
    });
    // Fetched again because the earlier pointer belongs to the page that reset() dropped.
    font = m_page.page()->fontModule();
    QGMBaseButton *save = font->saveStyleButton();
    QVERIFY(save->isVisible());
    QCOMPARE(save->text(), QStringLiteral("Save Style"));
    // QRect::bottomRight() is the last pixel inside the button. In a module 300 wide it is x =
    // 294, which leaves the five columns 295 to 299 free beside it.
    QCOMPARE(save->geometry().bottomRight(), QPoint(font->width() - 6, font->height() - 6));
    QTest::mouseClick(save, Qt::LeftButton);

    const QString path = userDocumentsPath() + QStringLiteral("/TextStyle/Style/config.xml");
    QVERIFY2(QFile::exists(path), qPrintable(path));
    // Makes sure the file went below the temporary HOME and not into the real documents folder.
    QVERIFY(path.startsWith(m_home.path()));
    std::unique_ptr<QTextStyleChunk> style(readTextStyle(path));
    QVERIFY(style);
    QCOMPARE(style->nameText(), QStringLiteral("Text style"));
    QCOMPARE(style->textColor(), QColor(0x11, 0x22, 0x33));
    // The record keeps alpha first and QColor takes it last, so 0x80445566 turns into (0x44, 0x55,
    // 0x66, 0x80). The two opaque colours rely on QColor's default alpha of 255.
    QCOMPARE(style->shadowColor(), QColor(0x44, 0x55, 0x66, 0x80));
    QCOMPARE(style->shadowOffset(), 2.5);
    QCOMPARE(style->shadowAngle(), 30);
    QCOMPARE(style->shadowBlur(), 4);
    QCOMPARE(style->outlineColor(), QColor(0x77, 0x88, 0x99));
    QCOMPARE(style->outlineSize(), 1.5);
    QCOMPARE(style->outlineBlur(), 2);

    // The mode can be switched off again on the built page.
    m_page.editor->runManagerMode(false);
    QVERIFY(!save->isVisible());
}

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here, after the declaration.
QTEST_MAIN(TestTextStylePage)
#include "tst_textstylepage.moc"
