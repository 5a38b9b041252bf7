// The recording-area model: its load from the store, remembering areas, area texts and option numbers.

#include "RecorderTestHome.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderXmlStore.h"

#include <QtTest>

namespace {

// Feeds the model from a settings file written by hand or by the store functions, reloads it and
// compares what its getters answer, or goes the other way and reads back what the model saved.
// init() deletes the file before every test and data row, but the model is a singleton and keeps
// its values, so a test that depends on stored values has to call loadSettings() or
// loadStoredArea() itself. The defaults test has to stay first: it calls no loadSettings() and
// relies on the model being created by its own call.
QString settingsPath()
{
    return recorderDataDir() + QStringLiteral("/VideoDefaultSetting.xml");
}

// Gives each area as name@x,y, for example 104*100@4,0, so that a list compares as plain text.
// Width and height of the rectangle are left out, so a test that cares about them checks them
// separately.
QStringList names(const QList<RecordAreaItem> &items)
{
    QStringList list;
    for (const RecordAreaItem &item : items)
        list << QStringLiteral("%1@%2,%3").arg(item.name).arg(item.rect.x()).arg(item.rect.y());
    return list;
}

} // namespace

class TestRecordAreaInfo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QRecordAreaInfo *model() const { return QRecordAreaInfo::getInstance(); }

    // Stores count areas and lets the model load them. Entry i is named after its size and lies at
    // x = i: the first is 100*100@0,0, the fifth 104*100@4,0 and the fiftieth 149*100@49,0.
    // Different positions and widths keep the entries from being taken for the same area.
    void fillRecent(int count)
    {
        QList<RecordAreaItem> list;
        for (int i = 0; i < count; ++i)
            list.append({QStringLiteral("%1*100").arg(100 + i), QRect(i, 0, 100 + i, 100)});
        saveRecentRegions(list);
        model()->loadSettings();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useTestHome(m_home.path());
    }

    // The test library calls this before each test function and, for tests with data, before each
    // row.
    void init() { QFile::remove(settingsPath()); }

    void freshLoadGivesTheDefaults()
    {
        QRecordAreaInfo *m = model();
        QVERIFY(m->isCursorOptionOn(QRecordAreaInfo::ShowCursor));
        QVERIFY(!m->isCursorOptionOn(QRecordAreaInfo::Highlight));
        QVERIFY(!m->isCursorOptionOn(QRecordAreaInfo::LeftClick));
        QVERIFY(!m->isCursorOptionOn(QRecordAreaInfo::RightClick));
        // One sum checks that all three styles start at 0, the colour style.
        QCOMPARE(m->highlightStyle() + m->leftClickStyle() + m->rightClickStyle(), 0);
        QCOMPARE(m->highlightColor(), QColor(252, 202, 0));
        QCOMPARE(m->leftClickColor(), QColor(217, 37, 43));
        QCOMPARE(m->rightClickColor(), QColor(55, 136, 228));
        QCOMPARE(m->cursorSize(), 500);
        QCOMPARE(m->cursorOpacity(), 255);
        QVERIFY(!m->isStopAfterTime());
        QCOMPARE(m->sizePresets().size(), 6);
        QCOMPARE(m->sizePresets().at(2).name, QStringLiteral("854*480 (16:9)"));
        QCOMPARE(m->sizePresets().at(0).rect, QRect(0, 0, 1920, 1080));
        // The area is not part of the general load and needs this call. With nothing stored it
        // gives the origin and 640 x 480.
        m->loadStoredArea();
        QCOMPARE(m->areaPos(), QPoint(0, 0));
        QCOMPARE(m->areaSize(), QSize(640, 480));
        QVERIFY(!m->isKeepScale());
        // Loading only reads: no settings file is made.
        QVERIFY(!QFileInfo::exists(settingsPath()));
    }

    // Out-of-range numbers are moved to the nearest limit: size 5000 to 1000, opacity 256 to 255,
    // style 7 to 1. Text that is no number does not keep the default but reads as 0, so the size
    // "big" gives 0 and not 500. Colours behave differently: an empty or unknown one leaves the
    // default.
    void storedValues_data()
    {
        QTest::addColumn<QByteArray>("attributes"); // of CURSOR_OPTION
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("colour stored") << QByteArray("ShowColor=\"#00ff00\"") << "highlightColor" << "#00ff00";
        QTest::newRow("empty colour keeps default") << QByteArray("ShowColor=\"\"") << "highlightColor" << "#fcca00";
        QTest::newRow("bad colour keeps default") << QByteArray("ShowColor=\"nocolour\"") << "highlightColor"
                                                  << "#fcca00";
        // Just a capital "Y" means on. The option is on by default, so the 0 shows that the stored
        // text was read and refused.
        QTest::newRow("y reads as false") << QByteArray("Cursor_Show_Value=\"y\"") << "show" << "0";
        QTest::newRow("yes reads as false") << QByteArray("Cursor_Show_Value=\"yes\"") << "show" << "0";
        QTest::newRow("size above range") << QByteArray("Size=\"5000\"") << "size" << "1000";
        QTest::newRow("size not a number") << QByteArray("Size=\"big\"") << "size" << "0";
        QTest::newRow("opacity below range") << QByteArray("Opacity=\"-3\"") << "opacity" << "0";
        QTest::newRow("opacity above range") << QByteArray("Opacity=\"256\"") << "opacity" << "255";
        QTest::newRow("style above range") << QByteArray("ShowStyle=\"7\"") << "style" << "1";
        QTest::newRow("negative picture index") << QByteArray("LClickImageIndex=\"-4\"") << "leftImage" << "0";
        QTest::newRow("picture index") << QByteArray("RClickImageIndex=\"3\"") << "rightImage" << "3";
    }

    void storedValues()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        // The attributes go into the XML as they are, so a row must supply text that is valid
        // there.
        QVERIFY(writeAll(settingsPath(), "<ROOTITEM><CURSOR_OPTION " + attributes + "/></ROOTITEM>"));
        QRecordAreaInfo *m = model();
        m->loadSettings();
        // Stays empty when check names none of the cases below, so a misspelt row fails in the
        // comparison.
        QString got;
        if (check == QLatin1String("highlightColor"))
            got = m->highlightColor().name();
        else if (check == QLatin1String("show"))
            got = QString::number(m->isCursorOptionOn(QRecordAreaInfo::ShowCursor));
        else if (check == QLatin1String("size"))
            got = QString::number(m->cursorSize());
        else if (check == QLatin1String("opacity"))
            got = QString::number(m->cursorOpacity());
        else if (check == QLatin1String("style"))
            got = QString::number(m->highlightStyle());
        else if (check == QLatin1String("leftImage"))
            got = QString::number(m->cursorImageIndex(QRecordAreaInfo::LeftClick));
        else if (check == QLatin1String("rightImage"))
            got = QString::number(m->cursorImageIndex(QRecordAreaInfo::RightClick));
        QCOMPARE(got, expected);
    }

    // The length has 20 digits, more than a 64-bit integer can hold, and reads as 0, while the
    // flag beside it is still taken as on. The second file has a length that needs more than 32
    // bits and no flag, and the length is read all the same.
    void stopTimeIsRead()
    {
        QVERIFY(writeAll(settingsPath(), "<ROOTITEM><RECORD_TIME_INFO Bool_Stop_After_Time=\"Y\" "
                                         "Stop_time_lenght=\"99999999999999999999\"/></ROOTITEM>"));
        model()->loadSettings();
        QVERIFY(model()->isStopAfterTime());
        QCOMPARE(model()->stopTimeLength(), qint64(0)); // beyond 64 bits: not a number
        QVERIFY(writeAll(settingsPath(), "<ROOTITEM><RECORD_TIME_INFO Stop_time_lenght=\"9000000000000\"/></ROOTITEM>"));
        model()->loadSettings();
        QCOMPARE(model()->stopTimeLength(), Q_INT64_C(9000000000000));
    }

    // stored is the number of areas that fillRecent() prepares. The list runs from newest to
    // oldest and holds at most 50; position and size together decide whether two areas are the
    // same.
    void rememberingAreas_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("expectedCount");
        QTest::addColumn<QString>("expectedFirst");
        QTest::addColumn<QString>("expectedSecond");
        QTest::newRow("equal to the newest: unchanged") << 5 << QRect(0, 0, 100, 100) << 5 << "100*100@0,0"
                                                        << "101*100@1,0";
        // The rectangle equals entry 4, so it moves to the front and the count stays 5; the former
        // first entry becomes the second.
        QTest::newRow("equal to the fifth: moved to front") << 5 << QRect(4, 0, 104, 100) << 5 << "104*100@4,0"
                                                            << "100*100@0,0";
        QTest::newRow("new area with 50 present: oldest dropped") << 50 << QRect(7, 7, 800, 600) << 50
                                                                  << "800*600@7,7" << "100*100@0,0";
        QTest::newRow("same size elsewhere is another entry") << 1 << QRect(50, 50, 100, 100) << 2
                                                              << "100*100@50,50" << "100*100@0,0";
        QTest::newRow("first area") << 0 << QRect(1, 2, 300, 200) << 1 << "300*200@1,2" << "";
    }

    void rememberingAreas()
    {
        QFETCH(int, stored);
        QFETCH(QRect, area);
        QFETCH(int, expectedCount);
        QFETCH(QString, expectedFirst);
        QFETCH(QString, expectedSecond);
        fillRecent(stored);
        // The model remembers its current area, so position and size are set first. The entry's
        // name is then built from the size, such as 800*600.
        model()->setAreaPos(area.x(), area.y());
        model()->setAreaSize(area.width(), area.height());
        model()->rememberCurrentArea();
        const QStringList list = names(model()->recentRegions());
        QCOMPARE(list.size(), expectedCount);
        QCOMPARE(list.first(), expectedFirst);
        // value(1) and not at(1): with a single entry it gives an empty string where at() would
        // run past the end.
        QCOMPARE(list.value(1), expectedSecond);
        // The fiftieth prepared entry was the oldest and must have made room for the new one.
        if (stored == 50)
            QVERIFY(!list.contains(QStringLiteral("149*100@49,0")));
        model()->saveSettings();
        // Read into a fresh list straight from the store, so the comparison covers what was saved
        // and not what the model holds in memory.
        QList<RecordAreaItem> back;
        loadRecentRegions(back);
        QCOMPARE(back, model()->recentRegions());
    }

    // The text has the form x*y_width*height. If one half is malformed, both are dropped:
    // 10*20_300 loses its valid position too, and the defaults are written back as 0*0_640*480. A
    // negative width is well formed, so the stored text stays while the model takes the width as
    // 0; negative positions are kept.
    void areaTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("well formed") << "10*20_300*200" << QPoint(10, 20) << QSize(300, 200) << "10*20_300*200";
        QTest::newRow("no underscore") << "10*20*300*200" << QPoint(0, 0) << QSize(640, 480) << "0*0_640*480";
        QTest::newRow("half without star") << "10*20_300" << QPoint(0, 0) << QSize(640, 480) << "0*0_640*480";
        QTest::newRow("negative size") << "-5*-6_-300*200" << QPoint(-5, -6) << QSize(0, 200) << "-5*-6_-300*200";
    }

    void areaTexts()
    {
        QFETCH(QString, text);
        QFETCH(QPoint, pos);
        QFETCH(QSize, size);
        QFETCH(QString, storedAfter);
        readSettingValue(QStringLiteral("XML_RECORD_AREA"), QStringLiteral("Area_value"), QString());
        writeSettingValue(QStringLiteral("XML_RECORD_AREA"), QStringLiteral("Area_value"), text);
        model()->loadStoredArea();
        QCOMPARE(model()->areaPos(), pos);
        QCOMPARE(model()->areaSize(), size);
        // After a load the previous area equals the current one, so a swap at this point would
        // change nothing.
        QCOMPARE(model()->previousAreaPos(), pos);
        QCOMPARE(model()->previousAreaSize(), size);
        QCOMPARE(peekSettingValue(QStringLiteral("XML_RECORD_AREA"), QStringLiteral("Area_value"), QString()),
                 storedAfter);
    }

    void areaAndKeepRatioRoundTrip()
    {
        model()->setAreaPos(12, 34);
        model()->setAreaSize(560, 780);
        model()->setKeepScale(true);
        readSettingValue(QStringLiteral("XML_RECORD_AREA"), QStringLiteral("Area_value"), QString());
        readSettingValue(QStringLiteral("XML_KEEP_SCALE"), QStringLiteral("KEEP_SCALE"), QString());
        model()->saveStoredArea();
        // Other values are set in between, so that the comparison can succeed only if the load
        // brings the saved ones back.
        model()->setAreaSize(1, 1);
        model()->setKeepScale(false);
        model()->loadStoredArea();
        QCOMPARE(QRect(model()->areaPos(), model()->areaSize()), QRect(12, 34, 560, 780));
        QVERIFY(model()->isKeepScale());
        model()->setPreviousAreaPos(1, 2);
        model()->setPreviousAreaSize(3, 4);
        // The swap exchanges position and size in both directions: the current area becomes 1, 2,
        // 3 x 4 and the previous one takes over 12, 34, 560 x 780.
        model()->swapWithPreviousArea();
        QCOMPARE(QRect(model()->areaPos(), model()->areaSize()), QRect(1, 2, 3, 4));
        QCOMPARE(QRect(model()->previousAreaPos(), model()->previousAreaSize()), QRect(12, 34, 560, 780));
    }

    // The older form is one text of parts joined by underscores, five to an area: name, x, y,
    // width, height. Empty parts are removed before the grouping, so A__1_2_3_4_ still gives one
    // area. In A_1_2_3_4_B_5 the last two parts do not fill a group and are dropped.
    void olderRecentRegionForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two groups") << "A_1_2_3_4_B_5_6_7_8" << QStringList{"A@1,2", "B@5,6"};
        QTest::newRow("trailing partial group dropped") << "A_1_2_3_4_B_5" << QStringList{"A@1,2"};
        QTest::newRow("empty parts dropped") << "A__1_2_3_4_" << QStringList{"A@1,2"};
    }

    void olderRecentRegionForm()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QVERIFY(writeAll(settingsPath(), "<ROOTITEM><RecentlyUsedRegion Region=\"" + text.toUtf8()
                                             + "\"/></ROOTITEM>"));
        model()->loadSettings();
        QCOMPARE(names(model()->recentRegions()), expected);
        // names() leaves out the size, so the third and fourth numbers of the first group are
        // checked here.
        QCOMPARE(model()->recentRegions().first().rect.size(), QSize(3, 4));
    }

    // 60 areas make 300 parts. The first 250 count, and at five parts to an area that leaves 50.
    void olderFormIsCappedAt250Parts()
    {
        QStringList parts;
        for (int i = 0; i < 60; ++i)
            parts << QStringLiteral("R%1_1_1_1_1").arg(i);
        QCOMPARE(parseOlderRecentRegions(parts.join(QLatin1Char('_'))).size(), 50);
    }

    // These numbers have no picture, so their index reads -1 whatever was set. 0 and 5 name no
    // option: they read as on and cannot be switched off. The on column is not used for 1, which
    // does switch off.
    void optionNumbers_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("index");
        QTest::newRow("0") << 0 << true << -1;
        QTest::newRow("1 show cursor") << 1 << true << -1;
        QTest::newRow("5") << 5 << true << -1;
    }

    void optionNumbers()
    {
        QFETCH(int, option);
        QFETCH(bool, on);
        QFETCH(int, index);
        QRecordAreaInfo *m = model();
        m->setCursorOptionOn(option, false);
        m->setCursorImageIndex(option, 7);
        QCOMPARE(m->isCursorOptionOn(option), option == 1 ? false : on);
        QCOMPARE(m->cursorImageIndex(option), index);
        // Switched on again because the tests share the model. The highlight picture then shows
        // that a valid option does keep its index.
        m->setCursorOptionOn(1, true);
        m->setCursorImageIndex(QRecordAreaInfo::Highlight, 2);
        QCOMPARE(m->cursorImageIndex(QRecordAreaInfo::Highlight), 2);
    }

    void audioMasks()
    {
        QRecordAreaInfo *m = model();
        // Sources are bits of a mask, so two can be set in one call and one cleared without
        // touching the other.
        m->setAudioSourceOn(QRecordAreaInfo::SystemSound | QRecordAreaInfo::Microphone, true);
        m->setAudioSourceOn(QRecordAreaInfo::SystemSound, false);
        QVERIFY(!m->isAudioSourceOn(QRecordAreaInfo::SystemSound));
        QVERIFY(m->isAudioSourceOn(QRecordAreaInfo::Microphone));
        // With just the microphone left on, the mask 3 still answers on: one set bit of those
        // asked for is enough. Whether a source is valid is kept apart, so a source that is on is
        // not thereby valid.
        QVERIFY(m->isAudioSourceOn(3));
        QVERIFY(!m->isAudioSourceValid(3));
        m->setAudioSourceValid(QRecordAreaInfo::SystemSound, true);
        QVERIFY(m->isAudioSourceValid(QRecordAreaInfo::SystemSound));
        QVERIFY(!m->isAudioSourceValid(QRecordAreaInfo::Microphone));
    }

    void targetsAreCopies()
    {
        QWndInfo window;
        window.setTitle(QStringLiteral("Game"));
        window.setWindowRect(QRect(10, 20, 300, 200));
        model()->setGameTarget(window);
        // Changed after it was handed over; the model must still answer with the title it was
        // given.
        window.setTitle(QStringLiteral("changed"));
        QCOMPARE(model()->gameTarget().title(), QStringLiteral("Game"));
        QCOMPARE(model()->gameTarget().windowRect(), QRect(10, 20, 300, 200));
        // The window target is separate from the game target. It has not been set here, and its
        // window id is 0.
        QCOMPARE(model()->windowTarget().windowId(), qint64(0));
    }
};

QTEST_MAIN(TestRecordAreaInfo)
#include "tst_recordareainfo.moc"
