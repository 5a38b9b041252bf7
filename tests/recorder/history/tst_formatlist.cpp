// The pieces of the recorder's format grid: the item record's raw typed values, the list model's roles, the
// category filter with the search text behind it, the category tabs and the tile painter.

#include "recorder/app/common/QIconListModel.h"
#include "recorder/history/QFormatChunk.h"
#include "recorder/history/QFormatListDelegate.h"
#include "recorder/history/QFormatSortModel.h"
#include "recorder/history/QFormatType.h"
#include "widgets/QGMBaseButton.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QtTest>

#include <cstring>
#include <memory>

using recorder::QFormatChunk;

namespace {

// A format item as the format dialog makes it.
QFormatChunk *formatItem(const QString &title, int id, const QString &category)
{
    // The item is returned with no owner attached. Callers either wrap it in a unique_ptr or
    // release a whole row list with qDeleteAll.
    auto *item = new QFormatChunk;
    item->setName(title.toUtf8());
    item->setFormatId(id);
    // An empty category is still written, as an empty value. The filter tests use that as their
    // item without category.
    item->setString(QFormatChunk::CategoryKey, category.toUtf8());
    return item;
}

// Reads the display role through the model interface, so it works on the list model and on a proxy
// alike. Titles come in the row order of the model passed in, with filtered rows already gone.
QStringList shownTitles(const QAbstractItemModel &model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles << model.index(row, 0).data().toString();
    return titles;
}

} // namespace

// Each test builds its own items and models, so no state passes from one to the next. A slot whose
// name ends in _data fills the table for the slot it is named after, which Qt Test then runs once
// for each row.
class TestFormatList : public QObject
{
    Q_OBJECT

private slots:
    // Every typed value is kept as raw bytes; a getter reads the first bytes of whatever was stored.
    void chunkRawTypedValues_data()
    {
        // The text before the first colon picks the setter and the rest is the value, so "int:-7"
        // becomes setInt with -7. An empty text means that nothing is written and the key stays
        // missing.
        QTest::addColumn<QByteArray>("stored"); // how the value was written: "string:…", "int:…", …
        QTest::addColumn<QByteArray>("read");   // the getter used
        QTest::addColumn<QVariant>("expected");

        // Copied from the characters instead of written as a number, so the expectation follows
        // the machine's byte order. On a little-endian machine the bytes 34 30 30 30 (hex) give
        // 0x30303034, which is 808464436 and not 4000.
        int fromText;
        std::memcpy(&fromText, "4000", 4);
        qint64 fromInt64Text;
        std::memcpy(&fromInt64Text, "abcdefgh", 8);
        QTest::newRow("int of a numeric text is its first four bytes") << QByteArray("string:4000") << QByteArray("int")
                                                                       << QVariant(fromText);
        // The text holds one byte, 0x41. The three bytes it lacks count as zero, and with the low
        // byte first the result is 65.
        QTest::newRow("int of a short text is zero-padded") << QByteArray("string:A") << QByteArray("int") << QVariant(65);
        QTest::newRow("int64 of a text") << QByteArray("string:abcdefgh") << QByteArray("int64")
                                         << QVariant(fromInt64Text);
        QTest::newRow("int round trip") << QByteArray("int:-7") << QByteArray("int") << QVariant(-7);
        // 256 is 0x00000100, so its first byte in memory on a little-endian machine is 0. The bool
        // getter looks at that byte alone and gives false, although the number is not zero.
        QTest::newRow("bool of an int reads its low byte") << QByteArray("int:256") << QByteArray("bool")
                                                           << QVariant(false);
        QTest::newRow("bool round trip") << QByteArray("bool:1") << QByteArray("bool") << QVariant(true);
        QTest::newRow("int of a bool") << QByteArray("bool:1") << QByteArray("int") << QVariant(1);
        QTest::newRow("double round trip") << QByteArray("double:2.5") << QByteArray("double") << QVariant(2.5);
        // The getter does not convert 1.0 to 1. It hands back the eight stored bytes: sign 0,
        // exponent field 0x3FF and an empty fraction.
        QTest::newRow("int64 of a double is its bit pattern")
            << QByteArray("double:1") << QByteArray("int64") << QVariant(qint64(0x3FF0000000000000LL));
        // The length 4 has to be given. Built from the literal alone, the byte array would stop at
        // the first zero byte and hold just "A".
        QTest::newRow("string of an int is its four bytes")
            << QByteArray("int:65") << QByteArray("string") << QVariant(QByteArray("A\0\0\0", 4));
        // With nothing stored the typed getters do not fail: numbers come back as zero and a
        // string as an empty byte array.
        QTest::newRow("missing key: int") << QByteArray() << QByteArray("int") << QVariant(0);
        QTest::newRow("missing key: double") << QByteArray() << QByteArray("double") << QVariant(0.0);
        QTest::newRow("missing key: string") << QByteArray() << QByteArray("string") << QVariant(QByteArray());
    }

    void chunkRawTypedValues()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, read);
        QFETCH(QVariant, expected);
        QFormatChunk item;
        const QByteArray key = "K";
        // Counted before anything is written, so the later comparison holds whatever number of
        // keys a fresh record starts with.
        const int baseKeys = item.keyCount();
        if (!stored.isEmpty()) {
            const QByteArray type = stored.left(stored.indexOf(':'));
            const QByteArray value = stored.mid(stored.indexOf(':') + 1);
            // A type name not listed here stores nothing, so a row with a new type needs its own
            // branch. The int64 getter is tested over stored text and doubles, which is why no
            // int64 setter appears.
            if (type == "string")
                item.setString(key, value);
            else if (type == "int")
                item.setInt(key, value.toInt());
            else if (type == "bool")
                item.setBool(key, value == "1");
            else if (type == "double")
                item.setDouble(key, value.toDouble());
        }
        // The typed values are the record's own: the keyed store under it stays empty.
        QCOMPARE(item.keyCount(), baseKeys);
        // Any getter name not listed ends in the double branch, so a new getter must be added
        // ahead of it.
        if (read == "string")
            QCOMPARE(item.getString(key), expected.toByteArray());
        else if (read == "int")
            QCOMPARE(item.getInt(key), expected.toInt());
        else if (read == "int64")
            QCOMPARE(item.getInt64(key), expected.toLongLong());
        else if (read == "bool")
            QCOMPARE(item.getBool(key), expected.toBool());
        else
            QCOMPARE(item.getDouble(key), expected.toDouble());
    }

    void chunkSettingAKeyAgainReplacesIt()
    {
        QFormatChunk item;
        item.setString("K", "a long text value");
        item.setInt("K", 3);
        // The text was 17 bytes long. A size of 4 shows that the int replaced the whole value and
        // did not just overwrite its beginning.
        QCOMPARE(item.getString("K").size(), 4);
        QCOMPARE(item.getInt("K"), 3);
        // Through the base class as the views use it.
        QDataStorage *base = &item;
        // Written through the base pointer and read back by the record's own getter: this holds
        // only if both ways reach the same stored value.
        base->setString(QFormatChunk::CategoryKey, "General Audio");
        QCOMPARE(item.category(), QStringLiteral("General Audio"));
    }

    void listModelRoles()
    {
        // The unique_ptr owns the item, while the row list carries only the bare pointer. Item,
        // rows and model are declared in this order so that the model is destroyed first and the
        // item last.
        std::unique_ptr<QFormatChunk> item(formatItem("MP3 Audio", 5000, "General Audio"));
        item->setThumbnailPath("/res/image/Format/icon_mp3.png");
        QChunkRows rows{item.get()};
        recorder::QIconListModel model;
        model.setRows(&rows);
        // The size hint checked below comes from this setting, not from the item or its thumbnail.
        model.drawAttribute().setItemSize(128, 95);
        const QModelIndex index = model.index(0, 0);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(index.data(Qt::DisplayRole).toString(), QStringLiteral("MP3 Audio"));
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("MP3 Audio"));
        QCOMPARE(index.data(Qt::DecorationRole).toString(), QStringLiteral("/res/image/Format/icon_mp3.png"));
        // An invalid value, as opposed to "unchecked", is what keeps a standard Qt view from
        // drawing a check box.
        QVERIFY(!index.data(Qt::CheckStateRole).isValid());
        QCOMPARE(index.data(Qt::SizeHintRole).toSize(), QSize(128, 95));
        QCOMPARE(index.data(Qt::UserRole).toString(), QString());
        // Compared by address: the role must lead back to this very item, not to a copy of it.
        QCOMPARE(index.data(ChunkPointerRole).value<void *>(), static_cast<void *>(item.get()));
        // The items' flag bits make their hover buttons clickable.
        QVERIFY(index.data(Qt::EditRole).toBool());
        // With one row, index(1, 0) is an invalid index, and asking it for data gives an invalid
        // value.
        QVERIFY(!model.index(1, 0).data(Qt::DisplayRole).isValid());
    }

    // The category filter accepts an item whose category occurs in the filter text (case-sensitive), and an
    // item without category; what passes then goes through the search text.
    void categoryFilterSubstringRule_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("no filter shows everything")
            << "" << "" << QStringList{"MP4", "HD MP4", "Clip", "MP3", "Loose"};
        // "Video" occurs inside "General Video", so Clip passes along with MP4. "HD Video" does
        // not occur in it, so HD MP4 is dropped. Loose has no category and passes.
        QTest::newRow("a category inside the filter text passes too")
            << "General Video" << "" << QStringList{"MP4", "Clip", "Loose"};
        // Neither "General Video" nor "Video" occurs in the lower-case text, which leaves the item
        // without category.
        QTest::newRow("case-sensitive") << "general video" << "" << QStringList{"Loose"};
        QTest::newRow("audio tab") << "General Audio" << "" << QStringList{"MP3", "Loose"};
        // An item without category passes ahead of the search as well.
        QTest::newRow("search within the category") << "General Video" << "mp" << QStringList{"MP4", "Loose"};
        // HD MP4 matches the search, but "HD Video" is not part of "General Audio". MP3 has the
        // right category and fails the search, so both go.
        QTest::newRow("search finds nothing of another category") << "General Audio" << "HD" << QStringList{"Loose"};
    }

    void categoryFilterSubstringRule()
    {
        QFETCH(QString, filter);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        QChunkRows rows{formatItem("MP4", 4000, "General Video"), formatItem("HD MP4", 2000, "HD Video"),
                        formatItem("Clip", 9, "Video"), formatItem("MP3", 5000, "General Audio"),
                        formatItem("Loose", 1, "")};
        recorder::QIconListModel model;
        model.setRows(&rows);
        recorder::QFormatSortModel proxy;
        // For a Qt sort and filter proxy, key column -1 means that the search looks at all
        // columns. The list model has just one.
        proxy.setFilterKeyColumn(-1);
        // This reaches the search text alone: "mp" finds MP4, while the category comparison stays
        // case-sensitive.
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.setSourceModel(&model);
        proxy.setCategoryFilter(filter);
        proxy.setCustomFilterFixedString(search);
        // The lists are compared in order, so the proxy must also keep the order of the source
        // rows.
        QCOMPARE(shownTitles(proxy), shown);
        // The row list does not own its items, so they are freed by hand. This has to stay behind
        // the last read of the models, which still refer to them.
        qDeleteAll(rows);
    }

    void categoryFilterResetsOnlyOnChange()
    {
        recorder::QIconListModel model;
        recorder::QFormatSortModel proxy;
        proxy.setSourceModel(&model);
        // Created after setSourceModel, because setting a source resets a proxy too and that reset
        // would be counted. The two calls below then give one reset: the second brings the same
        // text.
        QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
        proxy.setCategoryFilter("General Video");
        proxy.setCategoryFilter("General Video");
        QCOMPARE(resets.count(), 1);
        QCOMPARE(proxy.categoryFilter(), QStringLiteral("General Video"));
    }

    void categoryTabs()
    {
        recorder::QFormatType tabs;
        QCOMPARE(tabs.setCategories({"General Video", "HD Video", "General Audio"}), 3);
        // Attached once the tabs exist, so the counts below cover selections and not the building
        // of the tabs.
        QSignalSpy changes(&tabs, &recorder::QFormatType::emitTypeChange);
        QCOMPARE(tabs.buttons().size(), 3);
        QCOMPARE(tabs.buttons().at(1)->size(), QSize(95, 25));

        tabs.selectCategory("HD Video");
        QCOMPARE(changes.count(), 1);
        // takeFirst also empties the spy, so the counts that follow start again from zero.
        QCOMPARE(changes.takeFirst().at(0).toString(), QStringLiteral("HD Video"));
        QGMBaseButton *hd = tabs.buttons().at(1);
        QCOMPARE(tabs.currentButton(), hd);
        QVERIFY(hd->isChecked() && !hd->isEnabled());
        // The current tab cannot be clicked again; a click that gets through changes nothing.
        QMetaObject::invokeMethod(hd, "clicked", Q_ARG(bool, false));
        // QAbstractButton::click() does nothing on a disabled button. That is why the signal is
        // raised directly here, to reach the handler behind it.
        QCOMPARE(changes.count(), 0);

        tabs.buttons().at(0)->click();
        QCOMPARE(changes.count(), 1);
        // Choosing another tab must release the previous one completely. If it stayed disabled,
        // the user could not return to it.
        QVERIFY(!hd->isChecked() && hd->isEnabled());

        // False leaves the audio tab and true leaves the video tabs. isHidden() is asked because
        // the widget is never shown here, and isVisible() would be false for all the tabs.
        tabs.showCategoriesFor(false);
        QCOMPARE(QList<bool>({tabs.buttons().at(0)->isHidden(), tabs.buttons().at(1)->isHidden(),
                              tabs.buttons().at(2)->isHidden()}),
                 QList<bool>({true, true, false}));
        tabs.showCategoriesFor(true);
        QCOMPARE(QList<bool>({tabs.buttons().at(0)->isHidden(), tabs.buttons().at(1)->isHidden(),
                              tabs.buttons().at(2)->isHidden()}),
                 QList<bool>({false, false, true}));

        // New categories replace the old tabs.
        QCOMPARE(tabs.setCategories({"General Audio"}), 1);
        QCOMPARE(tabs.buttons().size(), 1);
        // The tab that was current belonged to the replaced set, so the pointer must be cleared.
        // No tab is current until the next selection.
        QCOMPARE(tabs.currentButton(), nullptr);
    }

    // The tile: rounded in the model's colour (or the selection colour), the icon of the state's key fitted
    // into the image area, no icon without the key.
    void tilePainter_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<QRgb>("tileColour");
        QTest::addColumn<QRgb>("iconAreaColour");
        // The grey of 49 is set on the proxy in the test body. The selection grey of 135 is set
        // nowhere in the test, so it is the painter's default.
        QTest::newRow("normal with icon") << false << true << qRgb(49, 49, 49) << qRgb(0, 200, 0);
        QTest::newRow("selected uses the selected icon") << true << true << qRgb(135, 135, 135) << qRgb(200, 0, 0);
        QTest::newRow("no icon key: only the tile") << false << false << qRgb(49, 49, 49) << qRgb(49, 49, 49);
    }

    void tilePainter()
    {
        QFETCH(bool, selected);
        QFETCH(bool, withIcon);
        QFETCH(QRgb, tileColour);
        QFETCH(QRgb, iconAreaColour);
        QTemporaryDir dir;
        QImage normal(64, 64, QImage::Format_RGB32), chosen(64, 64, QImage::Format_RGB32);
        // Each icon is one flat colour, so a single sampled pixel tells which file was drawn. PNG
        // is lossless, so the colour can be compared exactly.
        normal.fill(qRgb(0, 200, 0));
        chosen.fill(qRgb(200, 0, 0));
        QVERIFY(normal.save(dir.filePath("n.png")) && chosen.save(dir.filePath("s.png")));

        std::unique_ptr<QFormatChunk> item(formatItem("MP4", 4000, "General Video"));
        if (withIcon) {
            item->setString(recorder::QFormatListDelegate::NormalIconKey, dir.filePath("n.png").toUtf8());
            item->setString(recorder::QFormatListDelegate::SelectedIconKey, dir.filePath("s.png").toUtf8());
        }
        QChunkRows rows{item.get()};
        recorder::QIconListModel model;
        model.setRows(&rows);
        recorder::QFormatSortModel proxy;
        // The colours are set on the proxy, not on the list model, because the painted index
        // belongs to the proxy.
        proxy.drawAttribute().setRowBackgroundColors(QColor(49, 49, 49), QColor(49, 49, 49));
        proxy.setSourceModel(&model);

        recorder::QFormatListDelegate delegate;
        // The last margin keeps 27 pixels free below the image: 95 - 27 = 68, the height that the
        // icon is fitted to.
        delegate.setImageMargins(0, 0, 0, 27);
        delegate.setTextMargins(1, 70, 1, 8);
        QImage canvas(128, 95, QImage::Format_RGB32);
        canvas.fill(Qt::blue);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 128, 95);
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        {
            // The painter has its own scope so that it has finished before the pixels are read.
            QPainter painter(&canvas);
            delegate.drawImage(&painter, option, proxy.index(0, 0));
        }
        // Icon 64 x 64 fitted into 128 x 68: 68 x 68 from x 30.
        QCOMPARE(canvas.pixel(64, 34), iconAreaColour);
        // Row 80 lies below the image area, which ends at 67, so the tile's colour is expected
        // here with or without an icon.
        QCOMPARE(canvas.pixel(10, 80), tileColour);
        // The canvas was filled with blue, so a black corner was painted by the delegate and is
        // not left over.
        QCOMPARE(canvas.pixel(0, 0), qRgb(0, 0, 0)); // outside the rounded corner
        // An invalid index paints nothing.
        QImage untouched(8, 8, QImage::Format_RGB32);
        untouched.fill(Qt::blue);
        {
            QPainter painter(&untouched);
            option.rect = untouched.rect();
            delegate.drawImage(&painter, option, QModelIndex());
            delegate.drawText(&painter, option, QModelIndex());
        }
        QCOMPARE(untouched.pixel(4, 4), QColor(Qt::blue).rgb());
    }
};

// The macro creates the application object that widgets and painting need. The class is declared
// in a .cpp file, so its generated .moc has to be included after it.
QTEST_MAIN(TestFormatList)
#include "tst_formatlist.moc"
