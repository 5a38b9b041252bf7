// The edit tool bar: tool tips from the user's shortcut table, the button row and its gaps, the Export button
// under translations, the skin images and the properties toggle. Offscreen grabs, test-drawn skin images.

#include "tests/editor/PrivateInstallFolder.h"
#include "tests/workarea/ToolBarFixture.h"

#include "editor/QGMAppShortcutManager.h"
#include "editor/common/QShortcutKeyText.h"
#include "editor/QUIStTextObj.h"
#include "widgets/QGMBaseButton.h"
#include "workarea/QBottomToolWgt.h"
#include "workarea/QTLOperateToolWgt.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <functional>

namespace {

// Values in the shortcut files are written as modifiers*key, both in decimal. This is
// Qt::ControlModifier as text, so Ctrl + "*90" becomes "67108864*90", which is Ctrl with
// Qt::Key_Z.
const QString Ctrl = QStringLiteral("67108864");
const QString Shift = QStringLiteral("33554432");
// No modifiers and Qt::Key_unknown. An entry with this value still counts as an entry: in the user
// file it overrides the default instead of falling back to it.
const QString NoShortcut = QStringLiteral("0*33554431");

// Gives "Export" of the tool bar another text.
class ExportTranslator : public QTranslator
{
public:
    explicit ExportTranslator(const QString &text) : m_text(text) {}
    // A QTranslator without a loaded file reports itself empty, and installTranslator then returns
    // false for it. The text here comes from translate(), so the class has to say that it has
    // content.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (QLatin1String(context) == QLatin1String("QTLOperateToolWgt") && QLatin1String(source) == QLatin1String("Export"))
            return m_text;
        // A null string tells Qt to go on to the next translator and finally to the source text,
        // so the other texts of the bar stay in English. An empty but non-null string would be
        // taken as the translation.
        return QString();
    }

private:
    QString m_text;
};

using Pick = std::function<QString(QTLOperateToolWgt &)>;

QColor pixelAt(const QImage &image, const QPoint &p) { return image.pixelColor(p); }

} // namespace

// Needed for addColumn and QFETCH to carry a Pick through QVariant. The macro specialises a Qt
// template, so it must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Pick)

class tst_EditToolBar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    // Shared by the test functions. Each one that needs a table loads it anew, so no test relies
    // on what an earlier one left here.
    QGMAppShortcutManager m_manager;

    QString defaults() const { return m_files.filePath("shortcutDefault.xml"); }
    QString user() const { return m_files.filePath("shortcut.xml"); }

private slots:
    // Runs once before the other tests; a failed check here makes Qt Test skip them. The images
    // have to be in place before the first bar is built.
    void initTestCase()
    {
        QVERIFY(toolbarfixture::installImages());
        // Installed defaults; the user cleared redo and moved the marker to Shift+M.
        QVERIFY(toolbarfixture::writeShortcutFile(defaults(), {{7, Ctrl + "*90"}, {8, Ctrl + "*89"},
                                                               {12, "0*16777223"}, {14, Ctrl + "*66"},
                                                               {24, "0*77"}, {25, NoShortcut},
                                                               {26, Ctrl + "*61"}, {27, Ctrl + "*45"}}));
        // The user file names just the two changed commands. The rest, such as undo with id 7, are
        // expected to come from the defaults.
        QVERIFY(toolbarfixture::writeShortcutFile(user(), {{8, NoShortcut}, {24, Shift + "*77"}}));
    }

    // Runs after every test function and after every data row, also when one fails. It detaches
    // the manager, so the next row can again build a bar that knows no shortcuts.
    void cleanup() { QUIStTextObj::instance()->setManager(nullptr); }

    // Each row holds the tip of a bar built without a shortcut table and the tip of the same bar
    // once the table is in force.
    void toolTips_data()
    {
        QTest::addColumn<Pick>("pick");
        QTest::addColumn<QString>("withoutTable");
        QTest::addColumn<QString>("withTable");
        // The rows are built before any bar exists, so a row can't hold a button. It keeps the
        // getter instead, and toolTips() applies it to its own bar.
        auto tip = [](QGMBaseButton *(QTLOperateToolWgt::*getter)() const) {
            return Pick([getter](QTLOperateToolWgt &bar) { return (bar.*getter)()->toolTip(); });
        };
        QTest::newRow("undo") << tip(&QTLOperateToolWgt::undoButton) << "Undo" << "Undo (Ctrl + Z)";
        // The default for id 8 is Ctrl+Y, but the user's cleared entry wins. The tip must then
        // drop the brackets altogether rather than show an empty pair.
        QTest::newRow("redo cleared by the user") << tip(&QTLOperateToolWgt::redoButton) << "Redo" << "Redo";
        QTest::newRow("marker moved by the user")
            << tip(&QTLOperateToolWgt::markerButton) << "Add Marker" << "Add Marker (Shift + M)";
        QTest::newRow("fit without a default") << tip(&QTLOperateToolWgt::zoomFitButton) << "Zoom To Fit"
                                               << "Zoom To Fit";
        // In the two-part tips the shortcut belongs inside the bold title, before the line break,
        // and not at the end of the text.
        QTest::newRow("delete as html") << tip(&QTLOperateToolWgt::deleteButton)
                                        << "<b>Delete</b><br/>Delete all selected media."
                                        << "<b>Delete (Delete)</b><br/>Delete all selected media.";
        QTest::newRow("split as html")
            << tip(&QTLOperateToolWgt::splitButton)
            << "<b>Split</b><br/>Split the selected media in the playhead location."
            << "<b>Split (Ctrl + B)</b><br/>Split the selected media in the playhead location.";
        QTest::newRow("speed has no command") << tip(&QTLOperateToolWgt::speedButton)
                                              << "<b>Speed</b><br/>Adjust the speed of your media."
                                              << "<b>Speed</b><br/>Adjust the speed of your media.";
        QTest::newRow("zoom in") << Pick([](QTLOperateToolWgt &bar) { return bar.zoomBar()->zoomInButton()->toolTip(); })
                                 << "Zoom in" << "Zoom in (Ctrl + =)";
        QTest::newRow("zoom out") << Pick([](QTLOperateToolWgt &bar) { return bar.zoomBar()->zoomOutButton()->toolTip(); })
                                  << "Zoom out" << "Zoom out (Ctrl + -)";
        // An id without a name gives an empty string with and without a table, so no stray
        // brackets appear.
        QTest::newRow("id 13 has no name") << Pick([](QTLOperateToolWgt &bar) { return bar.toolTipText(13); })
                                           << "" << "";
        // Id 7 is undo and has a shortcut in the table, yet the zoom bar must answer with an empty
        // text because it isn't one of its own commands.
        QTest::newRow("zoom bar knows only 26 and 27")
            << Pick([](QTLOperateToolWgt &bar) { return bar.zoomBar()->getCtrlToolTip(7); }) << "" << "";
    }

    // Tips follow the table in force each time the bar retranslates.
    void toolTips()
    {
        QFETCH(Pick, pick);
        QFETCH(QString, withoutTable);
        QFETCH(QString, withTable);
        QTLOperateToolWgt bar;
        // Has to be read before the manager is set: this is the text from the constructor, with no
        // table attached.
        QCOMPARE(pick(bar), withoutTable);
        m_manager.load(user(), defaults());
        QUIStTextObj::instance()->setManager(&m_manager);
        // Setting the manager is followed by an explicit retranslate, which rebuilds the tips,
        // those of the zoom bar included.
        bar.retranslate();
        QCOMPARE(pick(bar), withTable);
    }

    // A changed user table reaches the tips at the next retranslate.
    void changedShortcutUpdatesTips()
    {
        // A folder of its own keeps the shared user file unchanged for the other tests.
        QTemporaryDir dir;
        const QString changed = dir.filePath("shortcut.xml");
        QVERIFY(toolbarfixture::writeShortcutFile(changed, {{7, Ctrl + "*85"}, {26, NoShortcut}}));
        m_manager.load(user(), defaults());
        QUIStTextObj::instance()->setManager(&m_manager);
        // Built after the manager is set, so the constructor alone must already produce tips with
        // shortcuts.
        QTLOperateToolWgt bar;
        QCOMPARE(bar.undoButton()->toolTip(), QString("Undo (Ctrl + Z)"));
        // The same manager object is reloaded, so the pointer set above stays valid and needn't be
        // set again. Key 85 is U, which turns undo's tip into Ctrl + U.
        m_manager.load(changed, defaults());
        bar.retranslate();
        QCOMPARE(bar.undoButton()->toolTip(), QString("Undo (Ctrl + U)"));
        QCOMPARE(bar.zoomBar()->zoomInButton()->toolTip(), QString("Zoom in"));
        // Not in the changed file: the default holds.
        QCOMPARE(bar.redoButton()->toolTip(), QString("Redo (Ctrl + Y)"));
        // The user gave undo's default key to redo: undo is left without one rather than sharing it.
        QVERIFY(toolbarfixture::writeShortcutFile(changed, {{8, Ctrl + "*90"}}));
        m_manager.load(changed, defaults());
        bar.retranslate();
        QCOMPARE(bar.undoButton()->toolTip(), QString("Undo"));
        QCOMPARE(bar.redoButton()->toolTip(), QString("Redo (Ctrl + Z)"));
        // The lookup by key must agree with the tips: Ctrl+Z now runs redo, id 8, and no longer
        // undo.
        QCOMPARE(m_manager.commandForShortcut(Qt::Key_Z, Qt::ControlModifier), 8);
        // The default of id 25 is stored as exactly this key without modifiers. The lookup must
        // still return -1, or an unrecognised key press would match a command that has no
        // shortcut.
        QCOMPARE(m_manager.commandForShortcut(Qt::Key_unknown, 0), -1);
    }

    void keyTexts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("ctrl shift period") << int(Qt::Key_Period) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                           << "Shift + Ctrl + .";
        // With Shift held the key arrives as the shifted character. The text names the unshifted
        // key, so it reads "Shift + ." and not "Shift + >".
        QTest::newRow("shift greater") << int(Qt::Key_Greater) << int(Qt::ShiftModifier) << "Shift + .";
        QTest::newRow("alt f4") << int(Qt::Key_F4) << int(Qt::AltModifier) << "Alt + F4";
        // The order of the names is fixed as Shift, Ctrl, Alt, WIN and doesn't depend on how the
        // flags are combined.
        QTest::newRow("all modifiers") << int(Qt::Key_Space)
                                       << int(Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier)
                                       << "Shift + Ctrl + Alt + WIN + Space";
        QTest::newRow("return") << int(Qt::Key_Return) << 0 << "Enter";
        // A key without a known name yields an empty text, the same result as for no shortcut.
        QTest::newRow("unnamed key") << int(Qt::Key_Launch0) << 0 << "";
        QTest::newRow("no shortcut") << int(Qt::Key_unknown) << 0 << "";
    }

    // The key texts the tips show.
    void keyTexts()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QCOMPARE(keySequenceText(key, modifiers), text);
    }

    // The row from the left edge: 20 px margin, 16 px between widgets, hidden ones take no room.
    void buttonRow()
    {
        QTLOperateToolWgt bar;
        bar.resize(1000, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QList<QWidget *> row = bar.layoutList();
        // The list counts hidden widgets and separators too, so positions in it, such as 2 for the
        // first separator, don't shift when a button is hidden.
        QCOMPARE(row.size(), 18);
        QCOMPARE(row.last(), static_cast<QWidget *>(bar.zoomBar()));
        QVERIFY(bar.cutButton()->isHidden() && bar.copyButton()->isHidden() && bar.pasteButton()->isHidden());
        QVERIFY(bar.saveTemplateButton()->isHidden());
        // A 25 px button centred in the 40 px bar starts at (40 - 25) / 2 = 7. From here each x is
        // the previous x plus its width plus 16: 20 + 25 + 16 = 61 for redo, 61 + 25 + 16 = 102
        // for the separator, 102 + 1 + 16 = 119 for delete.
        QCOMPARE(bar.undoButton()->geometry(), QRect(20, 7, 25, 25));
        QCOMPARE(bar.redoButton()->pos(), QPoint(61, 7));
        QWidget *separator = row.at(2);
        QCOMPARE(separator->geometry(), QRect(102, 7, 1, 25));
        // Hidden cut, copy and paste leave no hole after the separator.
        QCOMPARE(bar.deleteButton()->pos(), QPoint(119, 7));
        QCOMPARE(bar.splitButton()->pos(), QPoint(160, 7));
        // The compact zoom bar is vertically centred as well.
        QCOMPARE(bar.zoomBar()->y(), 5);

        // Positions before any change, as the reference for the checks after hiding and showing.
        QMap<QWidget *, int> before;
        for (QWidget *w : row)
            before.insert(w, w->x());
        bar.deleteButton()->hide();
        bar.updateDrawLayout();
        // The room a hidden button gives up is its width and one gap, here 25 + 16 = 41 px.
        const int shift = bar.deleteButton()->width() + 16;
        for (int i = row.indexOf(bar.deleteButton()) + 1; i < row.size(); ++i)
            QCOMPARE(row.at(i)->x(), before.value(row.at(i)) - shift);
        QCOMPARE(bar.undoButton()->x(), 20);
        // The cut button shown again takes its place at once.
        bar.cutButton()->show();
        bar.updateDrawLayout();
        QCOMPARE(bar.cutButton()->x(), 119);
        // Cut is as wide as the hidden delete button and fills the same slot, so split returns
        // from 119 to its first position, 160.
        QCOMPARE(bar.splitButton()->x(), before.value(bar.splitButton()));
    }

    void exportButton_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wider");
        // A null text means that no translator is installed and the source text "Export" is
        // expected.
        QTest::newRow("english") << QString() << false;
        QTest::newRow("short") << QString("Go") << false;
        QTest::newRow("long") << QString("Exportieren in eine Videodatei") << true;
    }

    // Right edge: Export 20 px in from the right, the properties toggle 16 px left of it; a long text widens
    // Export (text + 30) but it never gets narrower than 80 px.
    void exportButton()
    {
        QFETCH(QString, text);
        QFETCH(bool, wider);
        ExportTranslator translator(text);
        // Installed before the bar is built, so the constructor already lays out the translated
        // text. If a check below fails, the translator's destructor still removes it from the
        // application.
        if (!text.isEmpty())
            QCoreApplication::installTranslator(&translator);
        QTLOperateToolWgt bar;
        bar.resize(1000, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QGMBaseButton *exportButton = bar.exportButton();
        QGMBaseButton *settings = bar.settingsButton();
        const QString shown = text.isEmpty() ? QString("Export") : text;
        QCOMPARE(exportButton->text(), shown);
        QCOMPARE(exportButton->toolTip(), shown);
        // Measured with the button's own font, so the expected width holds whatever font the
        // machine provides.
        const int textWidth = QFontMetrics(exportButton->font()).horizontalAdvance(shown);
        QCOMPARE(exportButton->width(), wider ? textWidth + 30 : 80);
        QVERIFY(exportButton->width() >= 80);
        QCOMPARE(exportButton->height(), settings->height());
        // The text starts 25 px from the left. In the widened button, text + 30 wide, this leaves
        // 5 px to its right.
        QCOMPARE(exportButton->textRect(), QRect(25, 0, textWidth, settings->height()));
        // QRect::right() is x + width - 1, hence the extra 1: the last pixel column of Export is
        // 979, followed by 20 free columns up to 999.
        QCOMPARE(exportButton->geometry().right(), 1000 - 20 - 1);
        QCOMPARE(settings->x(), exportButton->x() - settings->width() - 16);
        QCOMPARE(settings->y(), (40 - settings->height()) / 2);
        // Language changes come back through retranslate: dropping the translation restores 80 px.
        QCoreApplication::removeTranslator(&translator);
        bar.retranslate();
        QCOMPARE(exportButton->width(), 80);
        QCOMPARE(exportButton->geometry().right(), 1000 - 20 - 1);
        QCOMPARE(settings->geometry().right(), exportButton->x() - 16 - 1);
    }

    // Each button shows the normal frame of its own strip; bar, separators and bottom line in their colours.
    void skinImages()
    {
        QTLOperateToolWgt bar;
        bar.resize(1000, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // These three start hidden. They are shown and laid out again so that their images can be
        // sampled in the grab as well.
        bar.cutButton()->show();
        bar.copyButton()->show();
        bar.pasteButton()->show();
        bar.updateDrawLayout();
        const QMap<QString, QColor> colours = toolbarfixture::imageColours();
        const QMap<QGMBaseButton *, QString> images{
            {bar.undoButton(), "btn_undo"},         {bar.redoButton(), "btn_redo"},
            {bar.cutButton(), "btn_shear"},         {bar.copyButton(), "btn_copy"},
            {bar.pasteButton(), "btn_paste"},       {bar.deleteButton(), "btn_delete"},
            {bar.splitButton(), "btn_split"},       {bar.speedButton(), "btn_speed"},
            {bar.reverseButton(), "btn_reverse"},   {bar.keyframeButton(), "btn_keyframing"},
            {bar.cropButton(), "btn_crop"},         {bar.advancedEditButton(), "btn_adEdit"},
            {bar.voiceOverButton(), "btn_audioRecord"}, {bar.markerButton(), "btn_marker"},
            {bar.zoomFitButton(), "btn_zoomFit"},   {bar.settingsButton(), "btn_setting"},
            {bar.zoomBar()->zoomInButton(), "btn_add"}, {bar.zoomBar()->zoomOutButton(), "btn_reduce"}};
        const QImage grab = bar.grab().toImage();
        QVERIFY(grab.save(QDir::temp().filePath("wa49b_edit_toolbar.png")));
        for (auto it = images.cbegin(); it != images.cend(); ++it) {
            QGMBaseButton *button = it.key();
            // The zoom buttons are children of the zoom bar, so their geometry isn't in tool bar
            // coordinates. mapTo gives the right point for them and for direct children alike.
            const QPoint centre = button->mapTo(&bar, button->rect().center());
            QCOMPARE(pixelAt(grab, centre), colours.value("/image/toolbar/" + it.value() + ".png"));
        }
        // Disabled buttons show the strip's disabled frame.
        bar.undoButton()->setEnabled(false);
        // A second grab, because the first is a fixed picture of the enabled state; the checks
        // below go on using that first one.
        const QImage disabled = bar.grab().toImage();
        QCOMPARE(pixelAt(disabled, bar.undoButton()->geometry().center()), QColor(100, 100, 100));
        QWidget *separator = bar.layoutList().at(2);
        QCOMPARE(pixelAt(grab, separator->geometry().center()), QColor(24, 24, 24));
        // Row 39 is the last of the 40 px bar, where the bottom line runs. Row 2 in the next check
        // lies above the buttons, which start at 7, so it shows the plain background.
        QCOMPARE(pixelAt(grab, QPoint(500, 39)), QColor(24, 24, 24));
        QCOMPARE(pixelAt(grab, QPoint(500, 2)), QColor(49, 49, 49));
        // The zoom bar between its buttons paints the tool bar's colour, no top line.
        const QRect zoom = bar.zoomBar()->geometry();
        QCOMPARE(pixelAt(grab, QPoint(zoom.center().x(), zoom.top())), QColor(49, 49, 49));
    }

    // The properties toggle checks itself and asks for the attribute panel.
    void settingsToggle()
    {
        QTLOperateToolWgt bar;
        bar.resize(1000, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Connected before the first click so that both clicks are counted. The signal comes on
        // each click, whether it checks or unchecks the button.
        QSignalSpy spy(&bar, SIGNAL(emitShowEditor()));
        QVERIFY(bar.settingsButton()->isCheckable());
        QTest::mouseClick(bar.settingsButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QVERIFY(bar.settingsButton()->isChecked());
        QTest::mouseClick(bar.settingsButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 2);
        QVERIFY(!bar.settingsButton()->isChecked());
    }

    // With the installation's own images (run last: it replaces the test-drawn ones) every control shows a face.
    void installedSkin()
    {
        for (const QString &folder : {QStringLiteral("/image/toolbar"), QStringLiteral("/image/common")}) {
            const QDir source(QStringLiteral(CB_INSTALL_DIR) + folder);
            // A missing source folder has to fail here. Otherwise the copy loop would run over an
            // empty list and the test would go on with the test-drawn images.
            QVERIFY(source.exists());
            QDir().mkpath(appFilePath(folder));
            for (const QString &name : source.entryList({"*.png"}, QDir::Files)) {
                // QFile::copy doesn't overwrite an existing file, so the test-drawn image of the
                // same name has to go first.
                QFile::remove(appFilePath(folder + "/" + name));
                QVERIFY(QFile::copy(source.filePath(name), appFilePath(folder + "/" + name)));
            }
        }
        QTLOperateToolWgt bar;
        bar.resize(1100, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QImage grab = bar.grab().toImage();
        QVERIFY(grab.save(QDir::temp().filePath("wa49b_edit_toolbar_installed.png")));
        // The zoom bar stands in the layout list as one widget, so its two buttons are added by
        // hand. The cast below drops separators and the zoom bar itself.
        QList<QGMBaseButton *> buttons{bar.settingsButton(), bar.exportButton(), bar.zoomBar()->zoomInButton(),
                                       bar.zoomBar()->zoomOutButton()};
        for (QWidget *w : bar.layoutList())
            if (auto *button = qobject_cast<QGMBaseButton *>(w))
                buttons << button;
        for (QGMBaseButton *button : buttons) {
            // Checked before hidden buttons are skipped, so those must have an image too although
            // they don't appear in the grab.
            QVERIFY(button->hasStateImage());
            if (button->isHidden())
                continue;
            const QRect r(button->mapTo(&bar, QPoint(0, 0)), button->size());
            // Counts the pixels in the button's rectangle that differ from the bar's background;
            // each comparison adds 0 or 1.
            int drawn = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    drawn += grab.pixelColor(x, y) != QColor(49, 49, 49);
            // Thin glyphs cover little of their face; a missing image would leave none.
            QVERIFY2(drawn >= 8, qPrintable(button->toolTip()));
        }
    }
};

int main(int argc, char **argv)
{
    // Comes before the QApplication is created. A result of 0 or more is passed on as the exit
    // code and this process runs no tests itself; a negative one lets it continue below.
    const int rerun = rerunFromPrivateInstallFolder(argc, argv);
    if (rerun >= 0)
        return rerun;
    QApplication app(argc, argv);
    tst_EditToolBar test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_edit_toolbar.moc"
