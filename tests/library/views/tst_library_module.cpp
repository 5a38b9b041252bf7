// The library module and its template widget on a category file written for the run: one page per category
// (the media page for the media category, nested panels with their tab strips), the styles that differ by
// category, the signals that reach the module, the drag formats, the stock-list start and the lookups that
// answer empty without their category.

#include "tests/library/LibraryTestEnv.h"
#include "tests/vidloom/MediaSamples.h"

#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMItemInfo.h"
#include "library/data/QGMTMSplitScreenRes.h"
#include "library/data/QGMTMTextCombinerRes.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTextManagers.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/views/QGMFailurePromptedDlg.h"
#include "library/views/QGMLoadingDlg.h"
#include "library/views/QGMMediaControl.h"
#include "library/views/QGMPanelTag.h"
#include "library/views/QGMTMMenuManager.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMCommonDataPreviewWidget.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTagTableWidget.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMStyleButton.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTranslator>
#include <QMenu>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>

using librarytest::writeFile;

namespace {

// Builds one visible category entry in which the display name, the id and the resource directory
// are the same string. That lets a test look a page up by that name while the fixture puts its
// items under the directory of the same name. The arguments go into the markup unescaped, so they
// must not contain characters that are special in XML.
QByteArray category(const QString &name, const QString &type)
{
    return QStringLiteral("<Item><TemplateName>%1</TemplateName><Description>About %1</Description>"
                          "<CategoryId>%1</CategoryId><TemplateType>%2</TemplateType><ResourceDir>%1</ResourceDir>"
                          "<Visible>1</Visible><ListMode>0</ListMode></Item>")
        .arg(name, type)
        .toUtf8();
}

// A group entry carries neither a category id nor a template type, just child entries, and it
// turns into a nested panel. The children are already encoded, so they are appended as bytes after
// the placeholder is filled, and a percent sign inside them cannot be taken for another
// placeholder.
QByteArray group(const QString &name, const QByteArray &children)
{
    return QStringLiteral("<Item><TemplateName>%1</TemplateName><Visible>1</Visible>").arg(name).toUtf8() + children
           + "</Item>";
}

// The id doubles as the title, and the type gets a fixed second part: item("snd.a", "Audio", ...)
// yields the type "Audio/A". The property argument is inserted as raw markup, so the caller must
// pass well-formed elements.
QByteArray item(const QString &id, const QString &type, const QByteArray &property)
{
    return QStringLiteral("<item><id>%1</id><sdkver>4</sdkver><apkver>1</apkver><type>%2/A</type>"
                          "<sortid>1/1</sortid><title>%1</title><property>")
               .arg(id, type)
               .toUtf8()
           + property + "</property></item>";
}

} // namespace

// The install folder and the category files are written once, before the first test, and shared by
// the tests that follow. Each test then builds its own module, so a changed selection, drag format
// or imported item does not carry over in the module objects. What a test writes into the install
// folder does stay for later tests.
class TestLibraryModule : public QObject
{
    Q_OBJECT

    QTemporaryDir m_install;
    // The full tree used by most tests. Its top level gives tags 0 to 4: Media, Sounds,
    // Transitions, Effects and Looks.
    QString m_config;
    // Holds just Sounds and Elements, so neither a media page nor a background page exists.
    QString m_noMediaConfig;
    // One background category with two items, which lets a test make the second one current.
    QString m_backdropConfig;
    // Text categories at the top level and inside a group, plus a text-combiner category, for the
    // lookups that depend on page order.
    QString m_textConfig;

    // The caller owns the returned module, and the tests wrap it in a unique_ptr. The install
    // folder is set before the category file is loaded. With the default empty address, the
    // configuration timer stays inactive, as stockListOnlyWithUrl checks.
    QGMTMTemplateModule *makeModule(const QString &config, const QString &stockUrl = QString())
    {
        auto *module = new QGMTMTemplateModule;
        module->templateManager()->setInstallFolder(m_install.path());
        module->initConfigData(config, stockUrl);
        return module;
    }

    // Searches depth first in page order and returns the first page whose data carries the name,
    // or null if there is none. For "Regional" in the full tree it passes Media, Sounds and
    // Transitions, enters Effects, passes Animations and Motions, then enters Inner and finds it
    // there.
    static QGMTMBaseDataPreviewWidget *pageNamed(QGMTMBasePanelWidget *panel, const QString &name)
    {
        for (QWidget *entry : panel->pages()) {
            if (auto *page = qobject_cast<QGMTMBaseDataPreviewWidget *>(entry)) {
                // A page without view data is skipped instead of being dereferenced. The lookup
                // does not try to descend into it either, because the nested case is an else
                // branch of the page cast.
                if (page->viewData() && QString::fromUtf8(page->viewData()->name()) == name)
                    return page;
            } else if (auto *nested = qobject_cast<QGMTMBasePanelWidget *>(entry)) {
                if (QGMTMBaseDataPreviewWidget *found = pageNamed(nested, name))
                    return found;
            }
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_install.isValid());
        // QSignalSpy stores signal arguments as QVariant, so these two types have to be registered
        // before the first spy is created. Otherwise the later value() calls could not give the
        // pointer or the list back.
        qRegisterMetaType<QGMTMIResources *>();
        qRegisterMetaType<QGMTMResourceList>();
        const QString library = m_install.path() + "/library";
        const QString wav = library + "/Sounds/tone.wav";
        // The directory must exist before the sample is generated into it. The sample is a real
        // one-second mono tone, because importThroughTheModule later has to read it as media.
        QDir().mkpath(library + "/Sounds");
        QVERIFY(samples::make(wav, {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ac", "1"}));
        // Exactly one sound is declared, and buttonsByCategory relies on that when it expects a
        // single node on each page it opens.
        QVERIFY(writeFile(library + "/Sounds/config/config.xml",
                          "<data>" + item("snd.a", "Audio", "<audioinfo filename=\"tone.wav\" duration=\"1000000\"/>")
                              + "</data>"));
        // The fixture creates no x.png; the items merely declare one.
        const QByteArray image = "<imageinfo filename=\"x.png\" width=\"64\" height=\"64\" scale=\"1\"/>";
        // Each name serves as directory, id prefix and type, so Motions gets the single item
        // "Motions.a" of type "Motions/A".
        for (const char *name : {"Elements", "Transitions", "Animations", "Motions"})
            QVERIFY(writeFile(library + "/" + name + "/config/config.xml",
                              "<data>" + item(QStringLiteral("%1.a").arg(name), name, image) + "</data>"));
        // These two categories get an empty directory without an item list. Regional and Titles
        // get no directory at all, yet their pages are expected as well.
        QDir().mkpath(library + "/Media");
        QDir().mkpath(library + "/Backgrounds");

        m_config = m_install.path() + "/template_module_config.xml";
        // The order of the entries fixes the tag numbers that tests pass to setSelectTag: 1 is
        // Sounds and 3 is Effects. Inner sits inside Effects to give a panel two levels down, and
        // Backgrounds sits inside Looks so that its page has to be found below the top level.
        QVERIFY(writeFile(m_config, "<Root>" + category("Media", "Media") + category("Sounds", "Audio")
                                        + category("Transitions", "Transition")
                                        + group("Effects", category("Animations", "Animation")
                                                               + category("Motions", "Motion")
                                                               + group("Inner", category("Regional", "Regional")
                                                                                    + category("Titles", "TextHeadTail")))
                                        + group("Looks", category("Elements", "Element")
                                                             + category("Backgrounds", "Background"))
                                        + "</Root>"));
        m_noMediaConfig = m_install.path() + "/no_media.xml";
        QVERIFY(writeFile(m_noMediaConfig, "<Root>" + category("Sounds", "Audio") + category("Elements", "Element")
                                               + "</Root>"));
        // Two items are needed so that making bg.b current can be told apart from a fallback to
        // the first item.
        QVERIFY(writeFile(library + "/Backdrops/config/config.xml",
                          "<data>" + item("bg.a", "Backdrops", image) + item("bg.b", "Backdrops", image) + "</data>"));
        m_backdropConfig = m_install.path() + "/backdrops.xml";
        // A separate helper is needed because item() writes a plain property element, while these
        // items carry a tag attribute on it and an effect name inside.
        auto textItem = [](const QString &id, const QString &type) {
            return QStringLiteral("<item><id>%1</id><sdkver>4</sdkver><apkver>1</apkver><type>%2/A</type>"
                                  "<sortid>1/1</sortid><title>%1</title><property tag=\"Common\">"
                                  "<effectname>%1</effectname></property></item>")
                .arg(id, type)
                .toUtf8();
        };
        // A default text in a nested category before another at the top level; the first page has none.
        QVERIFY(writeFile(library + "/Words/config/config.xml", "<data>" + textItem("text.plain", "Words") + "</data>"));
        // Captions and Late declare the same id on purpose. Comparing ids would not show which
        // category answered, so the test also compares the object with the one held by the
        // Captions manager.
        QVERIFY(writeFile(library + "/Captions/config/config.xml",
                          "<data>" + textItem("text.basic.default", "Captions") + "</data>"));
        QVERIFY(writeFile(library + "/Late/config/config.xml",
                          "<data>" + textItem("text.basic.default", "Late") + "</data>"));
        // The combiner category starts with an empty directory; its first combination is created
        // during the test.
        QDir().mkpath(library + "/Combos");
        m_textConfig = m_install.path() + "/texts.xml";
        // Page order is Words, then More with Captions and Combos, then Late. A depth-first search
        // therefore meets the default text in Captions before the one in Late, while a search of
        // the top level first would return the one in Late.
        QVERIFY(writeFile(m_textConfig, "<Root>" + category("Words", "Text")
                                            + group("More", category("Captions", "Text")
                                                                + category("Combos", "TextCombiner"))
                                            + category("Late", "Text") + "</Root>"));
        QVERIFY(writeFile(m_backdropConfig, "<Root>" + category("Backdrops", "Background") + "</Root>"));
    }

    // Checks the structure of the whole tree first, without showing anything, and then shows the
    // widget to check which page is visible for a selected tag.
    void onePagePerCategory()
    {
        std::unique_ptr<QGMTMTemplateModule> module(makeModule(m_config));
        QGMTMTemplateWidget *widget = module->templateWidget();
        QCOMPARE(widget->alignment(), int(Qt::AlignLeft));
        QVERIFY(qobject_cast<QGMTMTagTableWidget *>(widget->panelTag()));
        QCOMPARE(widget->panelTag()->width(), 50);

        const QList<QWidget *> pages = widget->pages();
        QCOMPARE(pages.size(), 5); // Media, Sounds, Transitions, Effects, Looks
        auto *media = qobject_cast<QGMTMMediaPreviewWidget *>(pages.at(0));
        QVERIFY(media);
        QCOMPARE(widget->mediaPreviewWidget(), media);
        QVERIFY(qobject_cast<QGMTMCommonDataPreviewWidget *>(pages.at(1)));
        // The second cast pins the sound page as the common kind and not the media kind.
        QVERIFY(!qobject_cast<QGMTMMediaPreviewWidget *>(pages.at(1)));

        // Groups become nested template widgets with a 38 px tab strip, nested again for a group in a group.
        auto *effects = qobject_cast<QGMTMTemplateWidget *>(pages.at(3));
        QVERIFY(effects);
        QVERIFY(qobject_cast<QGMPanelTag *>(effects->panelTag()));
        QCOMPARE(effects->panelTag()->height(), 38);
        QCOMPARE(effects->pages().size(), 3);
        auto *inner = qobject_cast<QGMTMTemplateWidget *>(effects->pages().at(2));
        QVERIFY(inner);
        QCOMPARE(inner->panelTag()->height(), 38);
        QVERIFY(pageNamed(inner, QStringLiteral("Regional")));
        // Opening and closing titles have a page of the downloadable kind, but no tag: nothing shows it.
        auto *titles = qobject_cast<QGMTMCommonDataPreviewWidget *>(pageNamed(inner, QStringLiteral("Titles")));
        QVERIFY(titles);
        QCOMPARE(titles->manager()->resourceType(), 8192);
        // Inner holds two pages but just one tag button, since Titles gets a page without a tag.
        // Page positions and tag positions therefore need not agree in a nested panel.
        QCOMPARE(inner->pages().size(), 2);
        QCOMPARE(qobject_cast<QGMPanelTag *>(inner->panelTag())->buttons().size(), 1);
        // There is no media category below Effects, so the nested widget answers null although the
        // top widget has a media page.
        QVERIFY(!effects->mediaPreviewWidget());
        // The background category sits in a group: the top widget still finds its page.
        auto *looks = qobject_cast<QGMTMTemplateWidget *>(pages.at(4));
        QVERIFY(looks);
        QVERIFY(widget->backgroundPreviewWidget());
        // The cast brings both sides to the same pointer type, which QCOMPARE requires.
        QCOMPARE(static_cast<QGMTMBaseDataPreviewWidget *>(widget->backgroundPreviewWidget()),
                 pageNamed(looks, QStringLiteral("Backgrounds")));

        // The tag table selects the first tag: only the media page is shown.
        widget->resize(800, 600);
        // isVisible() is true only when all ancestors are shown too, so the visibility checks
        // below mean something only once the top widget is on screen.
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QVERIFY(media->isVisible());
        QVERIFY(!pages.at(1)->isVisible());
        widget->setSelectTag(1);
        QVERIFY(pages.at(1)->isVisible());
        QVERIFY(!media->isVisible());
        widget->setSelectTag(3);
        // isHidden() is a stronger check than !isVisible() here. A page can be invisible just
        // because a panel above it is not shown, whereas isHidden() says that the page itself
        // stays hidden when its parent appears.
        QVERIFY(titles->isHidden());
    }

    // One row per category with an item of its own. Sounds have both buttons, elements can be
    // added to the timeline but not played, and the remaining three have neither.
    void buttonsByCategory_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("play");
        QTest::addColumn<bool>("addToTimeline");
        QTest::newRow("sounds") << "Sounds" << true << true;
        QTest::newRow("elements") << "Elements" << false << true;
        QTest::newRow("transitions") << "Transitions" << false << false;
        QTest::newRow("animations") << "Animations" << false << false;
        QTest::newRow("motions") << "Motions" << false << false;
    }

    void buttonsByCategory()
    {
        QFETCH(QString, category);
        QFETCH(bool, play);
        QFETCH(bool, addToTimeline);
        std::unique_ptr<QGMTMTemplateModule> module(makeModule(m_config));
        QGMTMBaseDataPreviewWidget *page = pageNamed(module->templateWidget(), category);
        QVERIFY(page);
        // The fixture wrote one item per category, so first() on the next line is that item and
        // not an arbitrary one.
        QCOMPARE(page->manager()->nodes().size(), 1);
        QGMTMDataNode *node = page->manager()->nodes().first();
        QCOMPARE(node->getBool("is_show_playbtn"), play);
        // Filled by the list check through the pointer argument. The table check leaves that
        // argument out, so the hover rule is asserted for the list view alone, and just where the
        // button is shown at all.
        bool hoverOnly = false;
        QCOMPARE(QGMTMBaseViewWidget::isItemButtonShown(node, page->listWidget()->addToTimelineButton(), &hoverOnly),
                 addToTimeline);
        QCOMPARE(QGMTMBaseViewWidget::isItemButtonShown(node, page->tableWidget()->addToTimelineButton()),
                 addToTimeline);
        if (addToTimeline)
            QVERIFY(hoverOnly);
        QCOMPARE(page->backgroundColor(), QColor(24, 24, 24));
        QCOMPARE(page->listWidget()->backgroundColor(), QColor(36, 36, 36));
        QCOMPARE(page->tableWidget()->view()->verticalHeader()->defaultSectionSize(), 45);
        QCOMPARE(page->tableWidget()->view()->columnWidth(1), 150);
    }

    // Pages carry the library look: a sound's item menu draws its rows on the dark face, a selected table row in grey.
    void pageMenusAndRowsStyled()
    {
        std::unique_ptr<QGMTMTemplateModule> module(makeModule(m_config));
        QGMTMTemplateWidget *widget = module->templateWidget();
        widget->resize(800, 600);
        widget->show();
        // The page has to be selected and exposed before item positions are asked for, because the
        // view lays out its items for the size it is shown at.
        widget->setSelectTag(1);
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QGMTMBaseDataPreviewWidget *sounds = pageNamed(widget, QStringLiteral("Sounds"));
        QVERIFY(sounds && sounds->isVisible());
        QGMTMBaseListView *view = sounds->listWidget()->view();
        // The node is mapped to the index of the list's proxy model first, since the view knows
        // just that model. The resulting point is in viewport coordinates, which is what the event
        // below expects.
        const QPoint at = view->visualRect(sounds->listWidget()->proxyIndexOfNode(sounds->manager()->nodes().first()))
                              .center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        // sendEvent() delivers synchronously, so the menu must already be the active popup when
        // the call returns. A menu run with its own blocking loop would hold the test here.
        QApplication::sendEvent(view->viewport(), &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(!menu->actions().isEmpty());
        QTest::qWait(50);
        const QImage grab = menu->grab().toImage();
        menu->close();
        const QRect row = menu->actionGeometry(menu->actions().first());
        // Samples near the right end of the first row, away from its text. For a row 200 wide and
        // 30 high at the origin, right() is 199, so the pixel read is (195, 14). Widget
        // coordinates are used as image coordinates, which holds at a device pixel ratio of 1.
        const QColor face = grab.pixelColor(row.right() - 4, row.center().y());
        QCOMPARE(face, QColor(36, 36, 36));

        // In the details table a selected row is drawn in the library's grey.
        sounds->ListStyleChanged(QGMTMBasePreviewTool::DetailsList);
        QGMTMBaseTableWidget *table = sounds->tableWidget();
        QVERIFY(table->isVisible());
        // The index is asked from the table again, because the one from the list belongs to a
        // different view's proxy and the table's selection model works with its own.
        const QModelIndex index = table->proxyIndexOfNode(sounds->manager()->nodes().first());
        // The Rows flag extends the selection to the whole row, so the cell in column 2 sampled
        // below is selected whichever column the index refers to.
        table->view()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::qWait(50);
        const QRect name = table->view()->visualRect(index.sibling(index.row(), 2));
        const QImage rows = table->view()->viewport()->grab().toImage();
        // Three pixels in from the top right corner of the cell is background rather than text, so
        // the colour read is that of the selection.
        QCOMPARE(rows.pixelColor(name.right() - 3, name.top() + 3), QColor(102, 102, 102));
        sounds->ListStyleChanged(QGMTMBasePreviewTool::LargeThumbnail);
    }

    // A language change reaches every page, nested ones too: menus, the media page's placeholder and its strip.
    void retranslateReachesEveryPage()
    {
        class Marking : public QTranslator
        {
        public:
            // A translator that reports itself empty gets no language-change event sent when it is
            // installed. The base class would do so here, since no translation file is loaded.
            bool isEmpty() const override { return false; }
            // Prefixes texts from three contexts, so "Import" becomes "~Import". For other
            // contexts it returns a null string, which tells Qt to go on to the source text; an
            // empty but non-null string would count as a translation.
            QString translate(const char *context, const char *source, const char *, int) const override
            {
                for (const char *marked : {"QGMTMMBaseMenuManager", "QGMTMMediaPreviewWidget", "QGMMediaControl"})
                    if (qstrcmp(context, marked) == 0)
                        return QStringLiteral("~") + QLatin1String(source);
                return QString();
            }
        } marking;
        std::unique_ptr<QGMTMTemplateModule> module(makeModule(m_config));
        QGMTMTemplateWidget *widget = module->templateWidget();
        widget->resize(800, 600);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QGMTMMediaPreviewWidget *media = widget->mediaPreviewWidget();
        // Taken before the translation, so that the longer text can be shown to have widened the
        // label and not just replaced its contents.
        const int hintWidth = media->hintLabel()->width();
        // The translator is installed just around the call and removed before the first check. A
        // failing check returns from the test at once, so removing it later could leave the marks
        // in place for that exit. The texts read below are the ones that retranslate() set.
        QCoreApplication::installTranslator(&marking);
        widget->retranslate();
        QCoreApplication::removeTranslator(&marking);

        QCOMPARE(media->importButton()->text(), QStringLiteral("~Import"));
        QCOMPARE(media->hintLabel()->text(), QStringLiteral("~Click here to import media."));
        QVERIFY(media->hintLabel()->width() > hintWidth);
        // The label has to be centred again after it has grown. The division is on integers: a
        // page 600 wide with a label 201 wide puts it at 399 / 2 = 199.
        QCOMPARE(media->hintLabel()->x(), (media->width() - media->hintLabel()->width()) / 2);
        auto *strip = qobject_cast<QGMMediaControl *>(media->mediaControl());
        QVERIFY(strip);
        QCOMPARE(strip->importButton()->text(), QStringLiteral("~Import"));
        QCOMPARE(strip->recordButton()->text(), QStringLiteral("~Record"));
        // The names cover the media page, a plain top-level page, one two panels deep and one in
        // the other group. The name is passed as the failure message to show which page was
        // missed.
        for (const char *name : {"Media", "Sounds", "Regional", "Backgrounds"}) {
            QGMTMBaseDataPreviewWidget *page = pageNamed(widget, QLatin1String(name));
            QVERIFY2(page, name);
            auto *menus = qobject_cast<QGMTMMBaseMenuManager *>(page->menuManager());
            QVERIFY2(menus, name);
            QCOMPARE(menus->deleteAction()->text(), QStringLiteral("~Delete"));
        }
    }

    void pageSignalsReachTheModule()
    {
        std::unique_ptr<QGMTMTemplateModule> module(makeModule(m_config));
        // emitAddTimeline has one overload for a single resource and one for a list, so each spy
        // must name the one it watches.
        QSignalSpy one(module.get(), qOverload<QGMTMIResources *>(&QGMTMTemplateModule::emitAddTimeline));
        QSignalSpy list(module.get(), qOverload<const QGMTMResourceList &>(&QGMTMTemplateModule::emitAddTimeline));
        QSignalSpy preview(module.get(), &QGMTMTemplateModule::emitPreviewPlayer);
        QSignalSpy silence(module.get(), &QGMTMTemplateModule::emitSilenceSplitToTimeline);
        QSignalSpy record(module.get(), &QGMTMTemplateModule::emitMediaRecorder);
        QSignalSpy loaded(module.get(), &QGMTMTemplateModule::emitLoadingMediaFile);

        // A page two panels deep.
        QGMTMBaseDataPreviewWidget *titles = pageNamed(module->templateWidget(), QStringLiteral("Regional"));
        // Despite the variable's name, this is the Regional page, which sits in Inner inside
        // Effects. A signal from it has to pass both nested panels and the top widget before it
        // reaches the module.
        QVERIFY(titles);
        // The fixture writes no items for Regional, so the resource is borrowed from Motions. The
        // relay is checked by comparing the pointer that arrives with the one sent.
        QGMTMIResources *resource =
            pageNamed(module->templateWidget(), QStringLiteral("Motions"))->manager()->nodes().first()->resourceInfo();
        emit titles->emitAddTimeline(resource);
        emit titles->emitAddTimeline(QGMTMResourceList{resource});
        emit titles->emitPreviewPlayer(resource);
        QCOMPARE(one.count(), 1);
        QCOMPARE(one.first().first().value<QGMTMIResources *>(), resource);
        QCOMPARE(list.count(), 1);
        QCOMPARE(preview.count(), 1);

        // Splitting at silences is asked for by the media bin only.
        QGMTMMediaPreviewWidget *media = module->templateWidget()->mediaPreviewWidget();
        // The signals are emitted by hand, so this checks the connections from page to module and
        // not the features that would normally raise them.
        emit media->emitSilenceSplitToTimeline(resource);
        QCOMPARE(silence.count(), 1);
        emit media->emitMediaRecorder();
        emit media->emitLoadingMediaFile(QGMTMResourceList{resource});
        QCOMPARE(record.count(), 1);
        QCOMPARE(loaded.count(), 1);
    }

    void dragFormats_data()
    {
        QTest::addColumn<bool>("generalFirst");
        QTest::newRow("general first") << true;
        QTest::newRow("specific first") << false;
    }

    // Setting the general format replaces the specific ones of Motions and Titles but leaves those
    // of Transitions and Animations alone. With the general format first, Motions ends as the
    // keyframe format; with it last, Motions ends as the block format. Callers that want the
    // keyframe and title formats must set the general one first.
    void dragFormats()
    {
        QFETCH(bool, generalFirst);
        std::unique_ptr<QGMTMTemplateModule> module(makeModule(m_config));
        const QString block = QStringLiteral("image/x-timeLine-block");
        if (generalFirst)
            module->setCommonDragMimeType(block);
        module->setTransitionsDragMimeType(QStringLiteral("image/x-timeLine-transition"));
        module->setBehaviourAniDragMimeType(QStringLiteral("image/x-timeLine-motion"));
        module->setKeyframeMotionDragMimeType(QStringLiteral("image/x-timeLine-keyframe"));
        module->setHeadTailDragMimeType(QStringLiteral("media/x-timeLine-headTail"));
        if (!generalFirst)
            module->setCommonDragMimeType(block);
        // The drag format is read back as the manager's name. For Titles it comes straight from
        // the template manager, and a page that is not found yields "?", which fails the
        // comparison instead of dereferencing null.
        auto formatOf = [&](const QString &name) {
            if (name == QLatin1String("Titles"))
                return module->templateManager()->headTailManager()->name();
            QGMTMBaseDataPreviewWidget *page = pageNamed(module->templateWidget(), name);
            return page ? dynamic_cast<QGMTMBaseManager *>(page->manager())->name() : QStringLiteral("?");
        };
        QCOMPARE(formatOf("Transitions"), QStringLiteral("image/x-timeLine-transition"));
        QCOMPARE(formatOf("Animations"), QStringLiteral("image/x-timeLine-motion"));
        QCOMPARE(formatOf("Motions"), generalFirst ? QStringLiteral("image/x-timeLine-keyframe") : block);
        QCOMPARE(formatOf("Titles"), generalFirst ? QStringLiteral("media/x-timeLine-headTail") : block);
        QCOMPARE(formatOf("Sounds"), block);
        QCOMPARE(formatOf("Media"), block);
        QCOMPARE(formatOf("Regional"), block);
    }

    void stockListOnlyWithUrl()
    {
        std::unique_ptr<QGMTMTemplateModule> module(makeModule(m_config));
        QVERIFY(!module->templateManager()->isConfigTimerActive());
        QCOMPARE(module->templateWidget()->pages().size(), 5);
        module->refreshAllData(); // rebuilds the pages, still no download
        QVERIFY(!module->templateManager()->isConfigTimerActive());
        QCOMPARE(module->templateWidget()->pages().size(), 5);
        QVERIFY(module->templateWidget()->mediaPreviewWidget());

        // A closed local port: the download starts (and fails) without reaching out.
        std::unique_ptr<QGMTMTemplateModule> online(
            makeModule(m_config, QStringLiteral("http://127.0.0.1:9/api/v1/stocks.xml?pid=97000&sdkver=4")));
        // Checked right after configuration, before the event loop runs again, so the outcome of
        // the download has no influence on the result.
        QVERIFY(online->templateManager()->isConfigTimerActive());
    }

    void withoutMediaCategory()
    {
        std::unique_ptr<QGMTMTemplateModule> module(makeModule(m_noMediaConfig));
        QVERIFY(!module->templateWidget()->mediaPreviewWidget());
        QSignalSpy loaded(module.get(), &QGMTMTemplateModule::emitLoadingMediaFile);
        // The list variant still answers when there is no media page, with an empty list, so a
        // caller waiting for the announcement is not left hanging. The single-file variant below
        // announces nothing, which is why the count stays at 1.
        module->loadingMediaFiles({m_install.path() + "/library/Sounds/tone.wav"}, false);
        QCOMPARE(loaded.count(), 1);
        QVERIFY(loaded.first().first().value<QGMTMResourceList>().isEmpty());
        module->loadingMediaFile(m_install.path() + "/library/Sounds/tone.wav", false);
        QCOMPARE(loaded.count(), 1);

        module->templateWidget()->setSelectTag(1);
        // Resetting goes back to the first tag even though no media category exists; here that tag
        // is Sounds.
        module->resetMediaModule();
        QCOMPARE(module->templateWidget()->panelTag()->selectedTag(), 0);
    }

    void importThroughTheModule_data()
    {
        QTest::addColumn<bool>("showDialogs");
        QTest::newRow("programmatic, no dialogs") << false;
        QTest::newRow("with dialogs") << true;
    }

    // The module hands paths to the bin; the bin announces what it filed. Without dialogs neither the progress nor
    // the failure dialog appears; with them the failure dialog lists the file that could not be read.
    void importThroughTheModule()
    {
        QFETCH(bool, showDialogs);
        std::unique_ptr<QGMTMTemplateModule> module(makeModule(m_config));
        module->setImportFormats(QStringLiteral("*.wav "), QStringLiteral("Audio(*.wav)"));
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        const QString good = m_install.path() + "/library/Sounds/tone.wav";
        const QString bad = m_install.path() + "/damaged.wav";
        // The file has a matching extension but holds 4096 equal bytes and no wave header, so it
        // passes the name filter and fails when it is read.
        QVERIFY(writeFile(bad, QByteArray(4096, '\x5a')));

        bool progressSeen = false;
        QStringList failureListed;
        QTimer watch;
        // The timer keeps firing inside the nested event loop of a modal dialog. That is how the
        // failure dialog gets recorded and accepted; without it, the run with dialogs would wait
        // there for a user.
        connect(&watch, &QTimer::timeout, [&] {
            // The page has no loading dialog outside an import, so the pointer is tested first.
            // Polling every 5 ms can miss a dialog that closes sooner, so a sighting counts as an
            // error in the silent run, but its absence is not one in the other.
            if (page->loadingDialog() && page->loadingDialog()->isVisible())
                progressSeen = true;
            if (auto *failure = qobject_cast<QGMFailurePromptedDlg *>(QApplication::activeModalWidget())) {
                failureListed << failure->contentEdit()->toPlainText();
                failure->accept();
            }
        });
        watch.start(5);
        QSignalSpy loaded(module.get(), &QGMTMTemplateModule::emitLoadingMediaFile);
        module->loadingMediaFiles({good, bad}, showDialogs);
        QCOMPARE(loaded.count(), 0); // the page announces when its import ends, not at once
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 30000);
        // The announcement may arrive while the loading dialog still exists, so its removal is
        // awaited separately. The short wait after it gives a late failure dialog time to appear
        // and be caught by the timer.
        QTRY_VERIFY_WITH_TIMEOUT(!page->loadingDialog(), 5000);
        QTest::qWait(100);
        watch.stop();

        const auto resources = loaded.first().first().value<QGMTMResourceList>();
        // Two paths went in and one resource comes out: the unreadable file is left out of the
        // list and does not stop the import of the good one.
        QCOMPARE(resources.size(), 1);
        QCOMPARE(dynamic_cast<QGMTMMediaBaseInfo *>(resources.first())->filePath, good);
        QCOMPARE(page->manager()->nodes().size(), 1);
        if (showDialogs) {
            // The dialog numbers its entries and ends each with a line break. Comparing the whole
            // list also checks that the dialog appeared once, since a second one would add another
            // entry.
            QCOMPARE(failureListed, QStringList{QStringLiteral("1. %1\n").arg(bad)});
        } else {
            QVERIFY(!progressSeen);
            QVERIFY(failureListed.isEmpty());
        }
    }

    // The template widget exists before any category file is loaded, and resetting must cope with
    // having no tag to select.
    void beforeConfiguration()
    {
        QGMTMTemplateModule module;
        QVERIFY(module.templateWidget()->pages().isEmpty());
        module.resetMediaModule();
        QVERIFY(module.templateWidget()->pages().isEmpty());
    }

    // The full tree has neither a text nor a text-combiner category; Titles is of another type and
    // does not count. The lookups must answer with an empty string, false or null.
    void textLookupsWithoutTheirCategory()
    {
        std::unique_ptr<QGMTMTemplateModule> module(makeModule(m_config));
        QGMTMTemplateWidget *widget = module->templateWidget();
        QVERIFY(widget->getTextCombinerCustomFolder().isEmpty());
        QVERIFY(widget->createTextCombinerConfig(QStringLiteral("Mine")).isEmpty());
        QVERIFY(!widget->saveTextCombinerConfig(QStringLiteral("Mine"), nullptr));
        QVERIFY(!widget->getTextDefaultResources());
        widget->addTextCombinerItem(QStringLiteral("Mine")); // no page: nothing happens
        QCOMPARE(widget->pages().size(), 5);
    }

    // The lookups the editor's dialogs make: the default text is the first in page order, nested panels searched
    // depth first; the text-combiner calls reach the category wherever its page sits.
    void textLookupsWithTheirCategories()
    {
        std::unique_ptr<QGMTMTemplateModule> module(makeModule(m_textConfig));
        QGMTMTemplateWidget *widget = module->templateWidget();
        QGMTMBaseDataPreviewWidget *captions = pageNamed(widget, "Captions");
        QVERIFY(captions && pageNamed(widget, "Late"));
        auto *found = dynamic_cast<QGMTMBaseResources *>(widget->getTextDefaultResources());
        QVERIFY(found);
        QCOMPARE(found->id(), QStringLiteral("text.basic.default"));
        // The ids in Captions and Late are equal, so object identity decides which one was
        // returned. Words comes first in page order but has no default text, so the search moves
        // on past it.
        QCOMPARE(found, dynamic_cast<QGMTMBaseManager *>(captions->manager())->defaultTextItem());

        QGMTMBaseDataPreviewWidget *combos = pageNamed(widget, "Combos");
        QVERIFY(combos);
        const QString folder = widget->getTextCombinerCustomFolder();
        QVERIFY(!folder.isEmpty());
        QCOMPARE(folder, dynamic_cast<QGMTMBaseManager *>(combos->manager())->customFolder());
        const QString config = widget->createTextCombinerConfig(QStringLiteral("Mine"));
        QVERIFY(QFileInfo(config).isFile());
        // Both paths are cleaned first, so that redundant separators or dot segments cannot spoil
        // the prefix comparison.
        QVERIFY(QDir::cleanPath(QFileInfo(config).absolutePath()).startsWith(QDir::cleanPath(folder)));
        // A name that climbs out of the custom folder is refused with an empty result.
        QVERIFY(widget->createTextCombinerConfig(QStringLiteral("../Elsewhere")).isEmpty());

        // The editor saves its combination into the new configuration, then asks for the item.
        QGMTMTextCombinerInfo combination;
        // createData() hands over a heap object, which the test owns and frees; saving just
        // borrows the pointer.
        std::unique_ptr<QGMTMIObjectData> data(combination.createData());
        QVERIFY(widget->saveTextCombinerConfig(config, data.get()));
        // The count is taken after creating and saving, so the increase by one comes from the add
        // call alone. The new item is expected last, titled with the name given when its
        // configuration was created.
        const int before = combos->manager()->nodes().size();
        widget->addTextCombinerItem(config);
        QCOMPARE(combos->manager()->nodes().size(), before + 1);
        QCOMPARE(static_cast<QGMTMBaseResources *>(combos->manager()->nodes().last()->resourceInfo())->title(),
                 QStringLiteral("Mine"));
    }

    // The layout used in each row carries index 3 and colour 0x102030. An expected -1 for the
    // colour means the entry was not touched. When the picture is missing, just the index falls
    // back to -1, while the colour and the path are still taken over.
    void splitScreenBackground_data()
    {
        QTest::addColumn<bool>("customShown");
        QTest::addColumn<bool>("pictureThere");
        QTest::addColumn<QString>("current"); // item current on the background page; empty for none
        QTest::addColumn<int>("index");       // the "Customize Color" entry afterwards
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("pathTaken");
        QTest::newRow("entry hidden: untouched") << false << true << "" << -1 << -1 << false;
        QTest::newRow("picture there") << true << true << "" << 3 << 0x102030 << true;
        QTest::newRow("picture gone: no index") << true << false << "" << -1 << 0x102030 << true;
        QTest::newRow("current item announced") << false << true << "bg.b" << -1 << -1 << false;
    }

    // A split-screen layout becomes current: its background reaches the "Customize Color" entry while the
    // background page lists it, and the layout goes out with the page's current item (else that entry).
    void splitScreenBackground()
    {
        QFETCH(bool, customShown);
        QFETCH(bool, pictureThere);
        QFETCH(QString, current);
        QFETCH(int, index);
        QFETCH(int, colour);
        QFETCH(bool, pathTaken);

        std::unique_ptr<QGMTMTemplateModule> module(makeModule(m_backdropConfig));
        QGMTMTemplateWidget *widget = module->templateWidget();
        QGMTMCommonDataPreviewWidget *page = widget->backgroundPreviewWidget();
        QVERIFY(page);
        auto *backgrounds = dynamic_cast<QGMTMBackgroundManager *>(page->manager());
        QVERIFY(backgrounds);
        QVERIFY(!backgrounds->showBuiltInItems()); // the page leaves the built-in entries out
        // Decides whether the page lists the custom entry, and so has to be set before the layout
        // is announced below.
        backgrounds->setShowBuiltInItems(customShown);
        // The custom entry's node can be fetched even while the page does not list it, which lets
        // the hidden rows check that it was left alone.
        auto *custom = dynamic_cast<QGMTMBackgroundInfo *>(backgrounds->customColorNode()->resourceInfo());
        QVERIFY(custom);
        if (!current.isEmpty()) {
            QGMTMDataNode *node = nullptr;
            for (QGMTMDataNode *candidate : backgrounds->nodes())
                if (QString::fromUtf8(candidate->name()) == current)
                    node = candidate;
            QVERIFY(node);
            // Goes through the selection model, as a click would, and needs the list's own proxy
            // index for the node.
            page->listWidget()->view()->selectionModel()->setCurrentIndex(page->listWidget()->proxyIndexOfNode(node),
                                                                          QItemSelectionModel::ClearAndSelect);
        }

        const QString picture = m_install.path() + "/backdrop.png";
        // The rows share one install folder, so the picture from the previous row has to go before
        // the row that expects it to be missing.
        QFile::remove(picture);
        // The content is no image, so the existence of the file is enough for the index to be
        // kept.
        if (pictureThere)
            QVERIFY(writeFile(picture, "not read"));
        QGMTMSplitScreenInfo layout;
        layout.setBackground({picture, 3, 0x102030});

        QSignalSpy currentIndex(widget, &QGMTMBasePanelWidget::emitCurrentIndex);
        QSignalSpy withList(widget, &QGMTMBasePanelWidget::emitCurrentIndexAndResourcesList);
        // A null layout must be ignored: a sum of 0 shows that neither signal was sent.
        widget->splitScreenCurrentIndex(nullptr);
        QCOMPARE(currentIndex.count() + withList.count(), 0);

        widget->splitScreenCurrentIndex(&layout);
        QCOMPARE(custom->colourIndex, index);
        QCOMPARE(custom->colour, colour);
        QCOMPARE(custom->imagePath, pathTaken ? picture : QString());
        QCOMPARE(currentIndex.count(), 1);
        // Both sides are converted to the interface pointer before comparing, since the conversion
        // from a derived object to a base may change the address.
        QCOMPARE(currentIndex.first().first().value<QGMTMIResources *>(), static_cast<QGMTMIResources *>(&layout));
        QCOMPARE(withList.count(), 1);
        QCOMPARE(withList.first().first().value<QGMTMIResources *>(), static_cast<QGMTMIResources *>(&layout));
        const auto announced = withList.first().at(1).value<QGMTMResourceList>();
        QCOMPARE(announced.size(), 1);
        // Without a current item the custom entry is announced, even in the row where the page
        // does not list it. With bg.b current, that item goes out instead, recognised by its
        // title, which the fixture set equal to its id.
        if (current.isEmpty())
            QCOMPARE(announced.first(), static_cast<QGMTMIResources *>(custom));
        else
            QCOMPARE(static_cast<QGMTMBaseResources *>(announced.first())->title(), current);
    }

    // Without a background page even a valid layout is not announced, so a listener cannot count
    // on a signal for each call.
    void splitScreenWithoutBackgroundPage()
    {
        std::unique_ptr<QGMTMTemplateModule> module(makeModule(m_noMediaConfig));
        QGMTMTemplateWidget *widget = module->templateWidget();
        QVERIFY(!widget->backgroundPreviewWidget());
        QGMTMSplitScreenInfo layout;
        QSignalSpy currentIndex(widget, &QGMTMBasePanelWidget::emitCurrentIndex);
        QSignalSpy withList(widget, &QGMTMBasePanelWidget::emitCurrentIndexAndResourcesList);
        widget->splitScreenCurrentIndex(&layout);
        QCOMPARE(currentIndex.count() + withList.count(), 0);
    }
};

// The include after this line is needed because a class with Q_OBJECT is declared in a source file
// and not in a header, so its meta-object code has to be pulled in here.
LIBRARY_TEST_MAIN(TestLibraryModule)
#include "tst_library_module.moc"
