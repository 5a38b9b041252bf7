// The tab strip of nested library panels and the library's page tool bar: which tabs a category gets, how the
// selection moves, the caption of a single sub-category, names in the library language, and the tool bar's
// widths, places and type menu.

#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMItemInfo.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMPanelTag.h"
#include "library/views/QGMPreviewTool.h"
#include "library/views/QGMTMBaseViewWidget.h"
#include "tests/library/LibraryTestEnv.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMenu.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QtTest>

namespace {

// A parent node with its children for one test. The root links the children by plain pointer,
// while the vector owns and deletes them. Each test declares its Group before the strip that reads
// it, so the strip is destroyed first and never outlives its nodes.
struct Group
{
    QGMTMBaseNode root;
    std::vector<std::unique_ptr<QGMTMBaseNode>> owned;

    // Builds the node completely before linking it to the root, then hands it to the vector and
    // returns a borrowed pointer. The tooltip is the name in bold, which is what a tab should show
    // when it has no description.
    QGMTMBaseNode *add(const QString &name, bool shown = true)
    {
        auto *node = new QGMTMBaseNode;
        node->setName(name.toUtf8());
        node->setShownAsCategory(shown);
        node->setString(LibraryKeys::CategoryToolTip, ("<b>" + name + "</b>").toUtf8());
        root.appendChild(node);
        owned.emplace_back(node);
        return node;
    }
    // Counts hidden children too, unlike the strip's button indexes: with children Basic, Hidden,
    // Social, the Social tab is button 1 but at(2). A bad index throws, and so does a negative
    // one, since it wraps to a huge size_t.
    QGMTMBaseNode *at(int i) const { return owned.at(size_t(i)).get(); }
};

// Keeps the strip's button order, so comparing the result with a list checks which tabs exist and
// also their sequence.
QStringList texts(const QGMPanelTag &strip)
{
    QStringList out;
    for (const QGMTMDataButton *button : strip.buttons())
        out << button->text();
    return out;
}

// Items of a manager that the test deletes (managers only drop their pointers).
std::vector<std::unique_ptr<QGMTMDataNode>> items;

// Returns a borrowed pointer. The file-level vector keeps the node alive beyond the test's own
// managers, and nothing empties that vector before the program ends.
QGMTMDataNode *taggedItem(const QString &tag)
{
    auto *node = new QGMTMDataNode;
    items.emplace_back(node);
    node->setResourceInfo(new QGMTMElementInfo);
    node->setTagPath(tag);
    return node;
}

} // namespace

// Qt Test runs each private slot as a test of its own and feeds a slot from the matching _data
// slot where there is one. The tests build their own strips and tool bars; what outlives a test is
// the item vector and the static library language.
class tst_LibraryTagStrip : public QObject
{
    Q_OBJECT

private slots:
    void tabsForShownChildren();
    void selectionMoves();
    void indexOutOfRange_data();
    void indexOutOfRange();
    void singleChildShowsCaption();
    void newNodeReplacesTabs();
    void namesFollowLanguage();
    void toolBarModeAndLayout();
    void typeButtonAndMenu();
};

// Four children, one of them hidden, must give three tabs in child order. The hidden one leaves no
// gap, so Social moves up to button 1.
void tst_LibraryTagStrip::tabsForShownChildren()
{
    Group group;
    group.add("Basic");
    group.add("Hidden", false);
    group.add("Social");
    group.add("Motion");
    QGMPanelTag strip;
    strip.setViewData(&group.root);
    QCOMPARE(strip.viewData(), &group.root);
    QCOMPARE(texts(strip), QStringList({"Basic", "Social", "Motion"}));
    QCOMPARE(strip.buttons().at(1)->toolTip(), QStringLiteral("<b>Social</b>"));
    // The caption label belongs to the case of one shown child. With three tabs it must not even
    // be created.
    QCOMPARE(strip.singleLabel(), nullptr);

    // One row at the top, centred, 38 px high.
    strip.resize(600, 60);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    // Geometry is read after the window is exposed, because the layout has not placed the buttons
    // reliably before that.
    const QRect first = strip.buttons().first()->geometry();
    const QRect last = strip.buttons().last()->geometry();
    for (const QGMTMDataButton *button : strip.buttons()) {
        QCOMPARE(button->y(), first.y());
        QCOMPARE(button->height(), 38);
        QVERIFY(button->isCheckable());
    }
    QVERIFY(first.y() < 5);
    QVERIFY(first.left() > 0);
    // QRect::right() is the last pixel inside, hence the extra 1: if the last tab ends at pixel
    // 499 of a 600 px strip, 600 - 1 - 499 = 100 px stay free on the right. One pixel of
    // difference is allowed because an odd remainder cannot be halved.
    QVERIFY2(qAbs(first.left() - (strip.width() - 1 - last.right())) <= 1,
             qPrintable(QStringLiteral("%1 %2").arg(first.left()).arg(last.right())));
}

void tst_LibraryTagStrip::selectionMoves()
{
    Group group;
    group.add("A");
    group.add("B");
    group.add("C");
    QGMPanelTag strip;
    strip.setViewData(&group.root);
    QSignalSpy selected(&strip, &QGMTMBasePanelTag::emitSelectedTag);

    strip.SetSelectedTag(1);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).value<QGMTMBaseNode *>(), group.at(1));
    QCOMPARE(strip.checkedButton(), strip.buttons().at(1));
    QVERIFY(strip.buttons().at(1)->isChecked());
    // The chosen tab is both checked and disabled. A disabled button ignores click(), and that is
    // why the click below adds no signal.
    QVERIFY(!strip.buttons().at(1)->isEnabled());
    QCOMPARE(strip.selectedIndex(), 1);

    // The selected tab takes no second click.
    strip.buttons().at(1)->click();
    QCOMPARE(selected.count(), 1);

    // Another tab: the previous one is free again.
    strip.buttons().at(0)->click();
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(1).at(0).value<QGMTMBaseNode *>(), group.at(0));
    QVERIFY(strip.buttons().at(1)->isEnabled());
    QVERIFY(!strip.buttons().at(1)->isChecked());
    QVERIFY(strip.buttons().at(0)->isChecked() && !strip.buttons().at(0)->isEnabled());
}

// The strip under test has four children but two tabs. Index 2 is the first one past the tabs, and
// 3 is a valid child position without a tab, so the cases prove that the index counts tabs and not
// children.
void tst_LibraryTagStrip::indexOutOfRange_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("count") << 2;
    QTest::newRow("hidden child's position") << 3;
}

void tst_LibraryTagStrip::indexOutOfRange()
{
    QFETCH(int, index);
    Group group;
    group.add("A");
    group.add("B");
    group.add("hidden", false);
    group.add("hidden too", false);
    QGMPanelTag strip;
    strip.setViewData(&group.root);
    // A valid selection comes first, so that a bad index has something to disturb. The spy is
    // created afterwards and therefore does not count this call.
    strip.SetSelectedTag(0);
    QSignalSpy selected(&strip, &QGMTMBasePanelTag::emitSelectedTag);
    strip.SetSelectedTag(index);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(strip.selectedIndex(), 0);
    QCOMPARE(strip.checkedButton(), strip.buttons().at(0));

    // Without tabs nothing is selected either.
    QGMPanelTag empty;
    // This strip never receives a node, so even index 0 is out of range.
    QSignalSpy none(&empty, &QGMTMBasePanelTag::emitSelectedTag);
    empty.SetSelectedTag(0);
    QCOMPARE(none.count(), 0);
}

void tst_LibraryTagStrip::singleChildShowsCaption()
{
    Group group;
    group.add("hidden", false);
    group.add("Only");
    QGMPanelTag strip;
    strip.setViewData(&group.root);
    strip.resize(400, 60);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QCOMPARE(strip.buttons().size(), 1);
    // isHidden() reads the button's own hide flag. isVisible() would also depend on the parent
    // being on screen.
    QVERIFY(strip.buttons().first()->isHidden());
    QVERIFY(strip.singleLabel());
    QVERIFY(strip.singleLabel()->isVisible());
    QCOMPARE(strip.singleLabel()->text(), QStringLiteral("Only"));
    QCOMPARE(strip.singleLabel()->height(), 38);
    QCOMPARE(strip.singleLabel()->font().pixelSize(), 13);

    // The hidden tab still carries the selection.
    QSignalSpy selected(&strip, &QGMTMBasePanelTag::emitSelectedTag);
    strip.SetSelectedTag(0);
    QCOMPARE(selected.count(), 1);
    // Tab index 0 yields child 1, because the hidden child before it has no tab.
    QCOMPARE(selected.at(0).at(0).value<QGMTMBaseNode *>(), group.at(1));
}

void tst_LibraryTagStrip::newNodeReplacesTabs()
{
    Group first;
    first.add("One");
    first.add("Two");
    Group second;
    second.add("X");
    second.add("Y");
    second.add("Z");
    Group childless;

    QGMPanelTag strip;
    strip.setViewData(&first.root);
    strip.SetSelectedTag(1);
    // Tab 1 is selected at this moment. The new node has a tab 1 as well, yet the selection must
    // not carry over to it.
    strip.setViewData(&second.root);
    QCOMPARE(texts(strip), QStringList({"X", "Y", "Z"}));
    QCOMPARE(strip.checkedButton(), nullptr);

    QSignalSpy selected(&strip, &QGMTMBasePanelTag::emitSelectedTag);
    // A real click shows that the replacement buttons are wired up: it must report the new group's
    // node and disable just the clicked tab.
    strip.buttons().at(1)->click();
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).value<QGMTMBaseNode *>(), second.at(1));
    for (const QGMTMDataButton *button : strip.buttons())
        QCOMPARE(button->isEnabled(), button != strip.buttons().at(1));

    // A node without children keeps the tabs.
    strip.setViewData(&childless.root);
    QCOMPARE(texts(strip), QStringList({"X", "Y", "Z"}));
}

// Translations are looked up by language code and fall back to the node's own text when the entry
// is missing, as for Text in DE, or empty, as for Media in FR. Each change of the code is followed
// by retranslate() before the texts are read.
void tst_LibraryTagStrip::namesFollowLanguage()
{
    Group group;
    QGMTMBaseNode *media = group.add("Media");
    media->setString(LibraryKeys::CategoryDescription, "Your files");
    media->setNames({{"DE", "Medien"}, {"FR", ""}});
    media->setDescriptions({{"DE", "Deine Dateien"}});
    QGMTMBaseNode *text = group.add("Text");
    text->setString(LibraryKeys::CategoryDescription, "Titles");
    text->setNames({{"FR", "Texte"}});
    QGMPanelTag strip;
    strip.setViewData(&group.root);

    // No language: nothing changes.
    QGMTMBaseViewWidget::setLibraryLanguageCode(QString());
    strip.retranslate();
    QCOMPARE(texts(strip), QStringList({"Media", "Text"}));

    QGMTMBaseViewWidget::setLibraryLanguageCode("DE");
    strip.retranslate();
    QCOMPARE(texts(strip), QStringList({"Medien", "Text"}));
    // The tooltip joins the bold name and the description with a line break. Each part takes its
    // translation if there is one, so Text keeps both of its own parts in DE.
    QCOMPARE(strip.buttons().at(0)->toolTip(), QStringLiteral("<b>Medien</b><br/>Deine Dateien"));
    QCOMPARE(strip.buttons().at(1)->toolTip(), QStringLiteral("<b>Text</b><br/>Titles"));

    // An empty entry keeps the own name.
    QGMTMBaseViewWidget::setLibraryLanguageCode("FR");
    strip.retranslate();
    // Media has to return from Medien to its own name, so a translation may change the button's
    // text but must not overwrite the name stored in the node.
    QCOMPARE(texts(strip), QStringList({"Media", "Texte"}));

    // The caption of a single sub-category follows too.
    Group single;
    single.add("Sounds")->setNames({{"FR", "Sons"}});
    QGMPanelTag caption;
    caption.setViewData(&single.root);
    caption.retranslate();
    QCOMPARE(caption.singleLabel()->text(), QStringLiteral("Sons"));
    // The code is static and would outlast this test, so it is cleared to give later tests
    // untranslated names.
    QGMTMBaseViewWidget::setLibraryLanguageCode(QString());
}

void tst_LibraryTagStrip::toolBarModeAndLayout()
{
    QGMPreviewTool tool;
    QCOMPARE(tool.mode(), 1);
    // This is the size before the bar is set up and shown. Afterwards the box is expected to be
    // 120 px wide with the same height.
    QCOMPARE(tool.searchEdit()->size(), QSize(140, 22));
    tool.setMode(1);
    tool.resize(500, 40);
    tool.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tool));
    QCOMPARE(tool.typeButton()->width(), 110);
    QCOMPARE(tool.searchEdit()->width(), 120);
    QCOMPARE(tool.searchEdit()->height(), 22);
    QCOMPARE(tool.typeButton()->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(tool.typeButton()->font().pixelSize(), 12);

    // 16 px from the edges, the search box 16 px left of the list-style button, all centred vertically.
    const QRect type = tool.typeButton()->geometry();
    const QRect style = tool.listStyleButton()->geometry();
    const QRect search = tool.searchEdit()->geometry();
    QCOMPARE(type.x(), 16);
    // right() is the last pixel inside, so a 16 px margin in a 500 px bar puts it at 483. The gap
    // beside the search box is counted the same way.
    QCOMPARE(style.right(), 500 - 16 - 1);
    QCOMPARE(search.right(), style.left() - 16 - 1);
    QCOMPARE(search.y(), (40 - search.height()) / 2);
    QCOMPARE(style.y(), (40 - style.height()) / 2);
    QCOMPARE(type.y(), (40 - type.height()) / 2);

    tool.resize(700, 40);
    // The new layout may arrive with a later event, so the check is repeated until it holds or
    // times out.
    QTRY_COMPARE(tool.listStyleButton()->geometry().right(), 700 - 16 - 1);
}

void tst_LibraryTagStrip::typeButtonAndMenu()
{
    QGMPreviewTool tool;
    // One type: no type button.
    QGMTMElementManager single;
    QVERIFY(single.addNode(taggedItem(QString())));
    tool.setManager(&single);
    // The bar is never shown in this test, so isVisible() would be false in any case. isHidden()
    // tells whether the button was hidden on purpose.
    QVERIFY(tool.typeButton()->isHidden());

    // Two or more: the button with the current type's text, and the menu in the library's look.
    QGMTMElementManager elements;
    QVERIFY(elements.addNode(taggedItem("Shapes")));
    QVERIFY(elements.addNode(taggedItem("Rock & Roll")));
    tool.setManager(&elements);
    QVERIFY(!tool.typeButton()->isHidden());
    QCOMPARE(tool.typeButton()->text(), QStringLiteral("All (2)"));
    QCOMPARE(tool.typeMenu()->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(tool.typeMenu()->font().pixelSize(), 12);
    QStringList shown;
    // QAction by default derives iconText() from the text without its mnemonic marker. The
    // comparison thus uses the label as a user reads it, and the tag with a real ampersand shows
    // that this character survives.
    for (QAction *action : tool.typeActions())
        shown << action->iconText();
    QVERIFY2(shown.contains(QStringLiteral("Rock & Roll (1)")), qPrintable(shown.join('|')));

    // Equal sort keys keep their order through the library's menu as well.
    QGMTMTagList types;
    // Three entries share sort number 1 and are interleaved with 2 and 0. The expected C, A1, A2,
    // A3, B needs a stable sort; another sort could order by number correctly and still shuffle
    // the A entries.
    for (const auto &entry : {qMakePair(QString("B"), 2), qMakePair(QString("A1"), 1), qMakePair(QString("A2"), 1),
                              qMakePair(QString("C"), 0), qMakePair(QString("A3"), 1)}) {
        auto type = std::make_shared<QGMTMTagEntry>();
        type->name = entry.first;
        type->sortNumber = entry.second;
        type->count = 1;
        // Called once name and count are set, since the display text combines them, as in "A1
        // (1)".
        type->updateDisplayText();
        types.append(type);
    }
    std::unique_ptr<QGMMenu> menu(tool.buildTypeMenu(types));
    QStringList order;
    for (QAction *action : menu->actions())
        order << action->iconText();
    QCOMPARE(order, QStringList({"C (1)", "A1 (1)", "A2 (1)", "A3 (1)", "B (1)"}));
    QCOMPARE(menu->font().pixelSize(), 12);
}

LIBRARY_TEST_MAIN(tst_LibraryTagStrip)

#include "tst_library_tag_strip.moc"
