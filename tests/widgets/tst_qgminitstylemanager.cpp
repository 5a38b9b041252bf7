/*
 * Checks a registry that maps a type number and a tag to a function that styles a widget, and a
 * singleton that holds application-wide settings. Each stub style writes its own object name into
 * the widget, so reading objectName() afterwards tells which function ran. Nothing here clears the
 * registry, so the tests keep apart by using different type numbers (10, 11, 12 and 77).
 */
#include "widgets/QGMAppInfo.h"
#include "widgets/QGMInitStyleManager.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

namespace {
void styleA(QWidget *w) { w->setObjectName(QStringLiteral("A")); }
void styleB(QWidget *w) { w->setObjectName(QStringLiteral("B")); }
void styleCommon(QWidget *w) { w->setObjectName(QStringLiteral("common")); }
} // namespace

class TestStyleManager : public QObject
{
    Q_OBJECT

private slots:
    void commonTagServesCallsWithoutTag();
    void unknownTypeWarnsAndCreatesNoTable();
    void nullWidgetWarns();
    void secondRegistrationWarnsOnceAndWins();
    void sharedColours();
    void appInfoDefaultsAndReset();
};

void TestStyleManager::commonTagServesCallsWithoutTag()
{
    auto *registry = QGMInitStyleManager::instance();
    QCOMPARE(QGMInitStyleManager::instance(), registry);
    registry->addStyle(10, styleCommon);
    registry->addStyle(10, styleA, "Export");
    QVERIFY(registry->styleFunction(10, "Common") == &styleCommon);
    QVERIFY(registry->styleFunction(10) == &styleCommon);

    QWidget w;
    QVERIFY(QGMInitStyleManager::initStyle(&w, 10));
    QCOMPARE(w.objectName(), QString("common"));
    QVERIFY(QGMInitStyleManager::initStyle(&w, 10, "Export", "here"));
    QCOMPARE(w.objectName(), QString("A"));
    QVERIFY(QGMInitStyleManager::initStyle(&w, 10, "Common"));
    QCOMPARE(w.objectName(), QString("common"));

    // The expected text must be announced before the call that logs it, and it has to match
    // exactly. The test fails if the warning never comes, so rewording it in the registry means
    // changing it here too.
    QTest::ignoreMessage(QtWarningMsg,
                         "Warning!!!QGMInitStyleManager::InitStyle:type(10)tagName(Other) StyleFun not "
                         "configured!note(QGMDialog)");
    QVERIFY(!QGMInitStyleManager::initStyle(&w, 10, "Other", "QGMDialog"));
}

void TestStyleManager::unknownTypeWarnsAndCreatesNoTable()
{
    QWidget w;
    QTest::ignoreMessage(QtWarningMsg,
                         "Warning!!!QGMInitStyleManager::InitStyle:type(77)tagName(Common) StyleFun not "
                         "configured!note(panel)");
    // A null tag is reported as "Common" in the warning, so it goes through the same default as a
    // call without a tag.
    QVERIFY(!QGMInitStyleManager::initStyle(&w, 77, QString(), "panel"));
    QVERIFY(w.objectName().isEmpty());
    // Registering a tag later on the same type gives no "cover" warning, so no table was made.
    QGMInitStyleManager::instance()->addStyle(77, styleA, "X");
    // A function stored under "X" must not answer for the common tag; the lookup returns null and
    // does not fall back to another tag.
    QVERIFY(QGMInitStyleManager::instance()->styleFunction(77) == nullptr);
}

void TestStyleManager::nullWidgetWarns()
{
    // Type 11 gets a style first, so the failure below can only come from the null widget.
    QGMInitStyleManager::instance()->addStyle(11, styleA);
    QTest::ignoreMessage(QtWarningMsg, "QGMInitStyleManager::InitStyle: wgt is empty!");
    QVERIFY(!QGMInitStyleManager::initStyle(nullptr, 11));
}

void TestStyleManager::secondRegistrationWarnsOnceAndWins()
{
    auto *registry = QGMInitStyleManager::instance();
    registry->addStyle(12, styleA, "Tag");
    QTest::ignoreMessage(QtWarningMsg,
                         "QGMBaseControlStyle::addStyle: type(12),tagName(Tag) Style is exit! will cover old!");
    registry->addStyle(12, styleB, "Tag");
    QVERIFY(registry->styleFunction(12, "Tag") == &styleB);
    QWidget w;
    QVERIFY(QGMInitStyleManager::initStyle(&w, 12, "Tag"));
    QCOMPARE(w.objectName(), QString("B"));
    // Tags are case-sensitive: "tag" does not find "Tag".
    QVERIFY(registry->styleFunction(12, "tag") == nullptr);
}

void TestStyleManager::sharedColours()
{
    QGMStyleColors colors;
    QGMInitStyleManager::instance()->fillColor(colors);
    QCOMPARE(colors.windowText, QColor(Qt::black));
    QCOMPARE(colors.link, QColor(0, 0, 255));
    colors.windowText = QColor(200, 200, 200);
    // setColors() replaces the colours shared by the whole process, and they are not restored, so
    // a later test could no longer expect black window text.
    QGMInitStyleManager::instance()->setColors(colors);
    QGMStyleColors again;
    QGMInitStyleManager::instance()->fillColor(again);
    QCOMPARE(again.windowText, QColor(200, 200, 200));
}

void TestStyleManager::appInfoDefaultsAndReset()
{
    QGMAppInfo *info = QGMAppInfo::instance();
    // These defaults hold because no earlier test in this program touches the singleton.
    QVERIFY(info->productName().isEmpty());
    QVERIFY(info->productTitle().isEmpty());
    QVERIFY(info->programName().isEmpty());
    QVERIFY(info->subFolderName().isEmpty());
    QCOMPARE(info->titleBarHeight(), 30);
    QCOMPARE(info->buttonBarHeight(), 50);
    QCOMPARE(info->contentMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(info->font(), QFont());

    info->setProductTitle("Quorvel Cutbench");
    info->setBarHeights(40, 60);
    // One number sets all four sides, so 8 becomes QMargins(8, 8, 8, 8).
    info->setContentMargins(8);
    QFont f("DejaVu Sans", 13);
    info->setFont(f);
    QCOMPARE(QGMAppInfo::instance()->productTitle(), QString("Quorvel Cutbench"));
    QCOMPARE(info->contentMargins(), QMargins(8, 8, 8, 8));
    QCOMPARE(info->buttonBarHeight(), 60);
    QCOMPARE(info->font(), f);

    // The pointer in info is not used after this; instance() is asked again and must deliver the
    // defaults, not the title and heights set above.
    QGMAppInfo::destroyInstance();
    QVERIFY(QGMAppInfo::instance()->productTitle().isEmpty());
    QCOMPARE(QGMAppInfo::instance()->titleBarHeight(), 30);
}

QTEST_MAIN(TestStyleManager)
#include "tst_qgminitstylemanager.moc"
