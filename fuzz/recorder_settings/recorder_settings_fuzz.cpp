// One input: a first byte choosing the reader, then the bytes it reads (a file's content or a stored text).
#include "recorder/app/common/HistoryRecord.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/store/CustomFormatFile.h"
#include "recorder/settings/store/GameLists.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderHistoryFile.h"
#include "recorder/settings/store/RecorderXmlStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// The variable is set on the first call, before recorderDataDir is asked, so the stores work in a
// temporary folder and not in the user's own data.
QString dataFolder()
{
    static QTemporaryDir *home = [] {
        auto *dir = new QTemporaryDir;
        qputenv("XDG_DATA_HOME", dir->path().toUtf8());
        return dir;
    }();
    Q_UNUSED(home);
    return recorderDataDir();
}

// Copies set aside while reading earlier inputs are removed from the same folder first, so they do
// not pile up over a long run.
void putFile(const QString &path, const QByteArray &bytes)
{
    QDir data(QFileInfo(path).path());
    for (const QString &name : data.entryList({QStringLiteral("*.corrupt-*")}, QDir::Files))
        data.remove(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The choosing byte must be there: with a size of 0, size - 1 would wrap round to a huge
    // value.
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString folder = dataFolder();
    // Remainders 0 to 4 have their own case and 5 falls to the default; a first byte of 11, for
    // example, gives 5 and reads a game list.
    switch (data[0] % 6) {
    case 0: {
        // The first reads meet the raw input. The write and the save come last, because they
        // change the file the readers are meant to be tried on.
        putFile(folder + QStringLiteral("/VideoDefaultSetting.xml"), bytes);
        peekSettingValue(QStringLiteral("CURSOR_OPTION"), QStringLiteral("Size"), QStringLiteral("500"));
        QList<RecordAreaItem> regions;
        loadRecentRegions(regions);
        readSettingValue(QStringLiteral("CURSOR_OPTION"), QStringLiteral("Size"), QStringLiteral("500"));
        writeSettingValue(QStringLiteral("CURSOR_OPTION"), QStringLiteral("Size"), QStringLiteral("1"));
        saveRecentRegions(regions);
        break;
    }
    case 1: {
        QPoint pos;
        // A default QSize is -1 by -1, so the check below also fails if the parser leaves the size
        // untouched on text it cannot read.
        QSize areaSize;
        parseAreaText(QString::fromUtf8(bytes), pos, areaSize);
        if (areaSize.width() < 0 || areaSize.height() < 0)
            abort();
        break;
    }
    case 2:
        for (const RecordAreaItem &item : parseOlderRecentRegions(QString::fromUtf8(bytes))) {
            if (item.rect.width() < 0 || item.rect.height() < 0)
                abort();
        }
        break;
    case 3: {
        putFile(historyFilePath(), bytes);
        readHistoryItem(QStringLiteral("/a.mp4"));
        historyPreferencePath(QStringLiteral("C:\\a.mp4"));
        // readAllHistory fills the list with plain pointers that belong to the caller, so they are
        // deleted here once read.
        QList<HistoryRecord *> records;
        readAllHistory(records);
        qDeleteAll(records);
        listHistoryPaths();
        break;
    }
    case 4:
        // The file is replaced before both lookups, which ask for the same fixed id; the input
        // decides whether it is found.
        putFile(customFormatFilePath(), bytes);
        loadCustomFormat(QStringLiteral("4000"));
        customFormatAttribute(QStringLiteral("4000"), QStringLiteral("QUALITY_VALUE"));
        break;
    default: {
        QList<GameRule> rules;
        readGameListData(bytes, rules);
        // The result of matching is not looked at; the call is there to run each rule read from
        // the input against a window.
        for (const GameRule &rule : rules)
            rule.matches(QStringLiteral("a.exe"), QStringLiteral("Class"), QStringLiteral("Title"));
        break;
    }
    }
    return 0;
}
