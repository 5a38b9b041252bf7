/*
 * Holds the recorder's area, cursor, stop-time, watermark and audio-source options in one shared
 * object and moves them between memory and the settings store. Creating the object fills the size
 * presets and loads the options and recent regions; the recording area itself is loaded and saved
 * by separate calls. Setters change memory only, so a change lasts beyond the run only after the
 * matching save call. Stored texts are parsed and mostly bounded on the way in, since the file may
 * hold unexpected values.
 */
#include "recorder/settings/store/QRecordAreaInfo.h"

#include <QDomDocument>
#include <QDomElement>

#include <climits>
#include <cmath>

namespace {

const QString kCursorGroup = QStringLiteral("CURSOR_OPTION");
const QString kTimeGroup = QStringLiteral("RECORD_TIME_INFO");
const QString kAreaGroup = QStringLiteral("XML_RECORD_AREA");
const QString kAreaKey = QStringLiteral("Area_value");
const QString kKeepScaleGroup = QStringLiteral("XML_KEEP_SCALE");
const QString kKeepScaleKey = QStringLiteral("KEEP_SCALE");
const QString kDefaultAreaText = QStringLiteral("0*0_640*480");

// Only the exact text "Y" counts as on; other stored texts, including a lower-case "y", read as
// off.
bool readFlag(const QString &key, const QString &defaultValue)
{
    return readSettingValue(kCursorGroup, key, defaultValue) == QLatin1String("Y");
}

// The default stands in for a value the store does not have. Text that is not a number reads as 0
// and is then bounded, so with limits 0 to 255 a stored "300" gives 255 and "-5" gives 0.
int readNumber(const QString &group, const QString &key, const QString &defaultValue, int minimum, int maximum)
{
    return qBound(minimum, readSettingValue(group, key, defaultValue).toInt(), maximum);
}

// Leaves the colour as it is when nothing valid is stored, so the caller must set its default
// first.
void readColor(const QString &key, QColor &color)
{
    const QString text = readSettingValue(kCursorGroup, key, QString());
    if (text.isEmpty())
        return;
    const QColor stored(text);
    if (stored.isValid())
        color = stored;
}

// Splits at the first separator; false when there is none.
bool splitFirst(const QString &text, QChar separator, QString &left, QString &right)
{
    const int at = text.indexOf(separator);
    if (at < 0)
        return false;
    left = text.left(at);
    right = text.mid(at + 1);
    return true;
}

// The picture watermark's group as its options page writes it; a missing group or a value that does not read
// as a number keeps the default.
WaterMarkInfo readWaterMarkItem()
{
    WaterMarkInfo info;
    QDomDocument document;
    if (!readStoreDocument(settingsFilePath(), document))
        return info;
    const QDomElement group = firstChildNamed(document.documentElement(), QStringLiteral("WaterMark_Item"));
    if (group.isNull())
        return info;
    // The target is written only when the attribute reads as a whole number, which keeps the
    // default of WaterMarkInfo for a missing or damaged one. Numbers outside the limits are
    // bounded, not refused: an alpha of 300 becomes 255.
    const auto whole = [&group](const char *key, int &value, int minimum, int maximum) {
        bool ok = false;
        const int read = group.attribute(QLatin1String(key)).toInt(&ok);
        if (ok)
            value = qBound(minimum, read, maximum);
    };
    // The page's scale runs from 10 % to 400 %.
    const auto real = [&group](const char *key, double &value) {
        bool ok = false;
        const double read = group.attribute(QLatin1String(key)).toDouble(&ok);
        if (ok && std::isfinite(read))
            value = qBound(10.0, read, 400.0);
    };
    // Unlike the numbers, the path is assigned unconditionally: a group without this attribute
    // gives an empty path.
    info.imagePath = group.attribute(QStringLiteral("WaterMark_Image")).toUtf8();
    whole("WaterMark_Loop", info.loop, INT_MIN, INT_MAX);
    whole("WaterMark_Angle", info.angle, INT_MIN, INT_MAX);
    whole("WaterMark_Alpha", info.alpha, 0, 255);
    real("WaterMark_Scale_x", info.scaleX);
    real("WaterMark_Scale_y", info.scaleY);
    whole("WaterMark_Pos_x", info.posX, INT_MIN, INT_MAX);
    whole("WaterMark_Pos_y", info.posY, INT_MIN, INT_MAX);
    whole("WaterMark_Border", info.border, INT_MIN, INT_MAX);
    whole("WaterMark_Margin_v", info.marginV, 0, 100);
    whole("WaterMark_Margin_h", info.marginH, 0, 100);
    // The alignment is unsigned while the reader binds to an int, so it goes through a local copy.
    // The range 0 to 8 keeps the conversion back free of negative values.
    int align = int(info.alignment);
    whole("WaterMark_Align", align, 0, 8);
    info.alignment = unsigned(align);
    return info;
}

} // namespace

// Writes the form parseAreaText() reads: position (10, 20) with size 300 x 400 becomes
// "10*20_300*400". Negative positions, as on a screen left of the primary one, keep their minus
// sign.
QString formatAreaText(const QPoint &pos, const QSize &size)
{
    return QStringLiteral("%1*%2_%3*%4").arg(pos.x()).arg(pos.y()).arg(size.width()).arg(size.height());
}

// The outputs get the default area first, so they are usable even when the result is false. That
// happens only when a separator is missing; a part that is not a number reads as 0 and goes
// through storedRegionRect() with the rest.
bool parseAreaText(const QString &text, QPoint &pos, QSize &size)
{
    pos = QPoint(0, 0);
    size = QSize(640, 480);
    QString position, extent, x, y, width, height;
    // Splits from the outside in: "10*20_300*400" gives "10*20" and "300*400", then the four
    // numbers. The short-circuit order matters, because the later splits use the results of the
    // first.
    if (!splitFirst(text, QLatin1Char('_'), position, extent) || !splitFirst(position, QLatin1Char('*'), x, y)
        || !splitFirst(extent, QLatin1Char('*'), width, height))
        return false;
    const QRect stored = storedRegionRect(x.toInt(), y.toInt(), width.toInt(), height.toInt());
    pos = stored.topLeft();
    size = stored.size();
    return true;
}

// The older form is one flat text with five parts per region: a name and four numbers, joined by
// "_". Empty parts are skipped before the grouping.
QList<RecordAreaItem> parseOlderRecentRegions(const QString &text)
{
    QList<RecordAreaItem> regions;
    QStringList parts = text.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    // 250 parts are 50 regions. The limit has to stay a multiple of five, or the cut would fall
    // inside a region.
    if (parts.size() > 250)
        parts = parts.mid(0, 250);
    // The condition asks for a complete group, so leftover parts are ignored: with 7 parts the
    // first five give one region and the loop ends, as 10 exceeds 7.
    for (int i = 0; i + 5 <= parts.size(); i += 5) {
        regions.append(RecordAreaItem{parts.at(i), storedRegionRect(parts.at(i + 1).toInt(), parts.at(i + 2).toInt(),
                                                                    parts.at(i + 3).toInt(), parts.at(i + 4).toInt())});
    }
    return regions;
}

// Created on the first call, which also reads the settings, and kept until the program ends.
QRecordAreaInfo *QRecordAreaInfo::getInstance()
{
    static QRecordAreaInfo *instance = nullptr;
    if (!instance)
        instance = new QRecordAreaInfo;
    return instance;
}

QRecordAreaInfo::QRecordAreaInfo()
{
    fillPresets();
    loadSettings();
}

// Clears first, so it can be called again. The translated words are fixed at the time of the call,
// so a change of language needs a new fill. Presets carry a size only; their position is always 0,
// 0.
void QRecordAreaInfo::fillPresets()
{
    m_presets.clear();
    m_presets.append({QStringLiteral("1920*1080 (16:9) ") + tr("Full HD"), QRect(0, 0, 1920, 1080)});
    m_presets.append({QStringLiteral("1280*720 (16:9) ") + tr("HD"), QRect(0, 0, 1280, 720)});
    m_presets.append({QStringLiteral("854*480 (16:9)"), QRect(0, 0, 854, 480)});
    m_presets.append({QStringLiteral("1024*768 (4:3)"), QRect(0, 0, 1024, 768)});
    m_presets.append({QStringLiteral("640*480 (4:3)"), QRect(0, 0, 640, 480)});
    m_presets.append({QStringLiteral("480*360 (4:3)"), QRect(0, 0, 480, 360)});
}

// The older single-text entry is used only while the current list is empty. Regions converted from
// it live in memory until saveSettings() writes them in the current form.
void QRecordAreaInfo::loadRecentRegionList()
{
    m_recentRegions.clear();
    loadRecentRegions(m_recentRegions);
    if (!m_recentRegions.isEmpty())
        return;
    const QString older = peekSettingValue(QStringLiteral("RecentlyUsedRegion"), QStringLiteral("Region"), QString());
    if (!older.isEmpty())
        m_recentRegions = parseOlderRecentRegions(older);
}

void QRecordAreaInfo::loadSettings()
{
    // The colours need their defaults before the reads below, because readColor() leaves them
    // alone when the store has no valid colour. On a repeated load this also keeps old colours
    // from surviving.
    m_showCursor = true;
    m_highlightColor = QColor(252, 202, 0);
    m_leftColor = QColor(217, 37, 43);
    m_rightColor = QColor(55, 136, 228);
    loadRecentRegionList();

    m_showCursor = readFlag(QStringLiteral("Cursor_Show_Value"), QStringLiteral("Y"));
    m_highlightOn = readFlag(QStringLiteral("Cursor_Hight_Value"), QStringLiteral("N"));
    m_highlightStyle = readNumber(kCursorGroup, QStringLiteral("ShowStyle"), QStringLiteral("0"), 0, 1);
    readColor(QStringLiteral("ShowColor"), m_highlightColor);
    // The image indexes are kept from being negative but have no upper limit here, so a stored 99
    // comes through as 99. The styles, in contrast, are held to 0 or 1.
    m_highlightImage = readNumber(kCursorGroup, QStringLiteral("ShowImageIndex"), QStringLiteral("0"), 0, INT_MAX);
    m_leftOn = readFlag(QStringLiteral("Cursor_Hight_Click_Value"), QStringLiteral("N"));
    m_leftStyle = readNumber(kCursorGroup, QStringLiteral("LClickStyle"), QStringLiteral("0"), 0, 1);
    readColor(QStringLiteral("LClickColor"), m_leftColor);
    m_leftImage = readNumber(kCursorGroup, QStringLiteral("LClickImageIndex"), QStringLiteral("0"), 0, INT_MAX);
    m_rightOn = readFlag(QStringLiteral("Cursor_Hight_RClick_Value"), QStringLiteral("N"));
    m_rightStyle = readNumber(kCursorGroup, QStringLiteral("RClickStyle"), QStringLiteral("0"), 0, 1);
    readColor(QStringLiteral("RClickColor"), m_rightColor);
    m_rightImage = readNumber(kCursorGroup, QStringLiteral("RClickImageIndex"), QStringLiteral("0"), 0, INT_MAX);
    m_cursorSize = readNumber(kCursorGroup, QStringLiteral("Size"), QStringLiteral("500"), 0, 1000);
    m_cursorOpacity = readNumber(kCursorGroup, QStringLiteral("Opacity"), QStringLiteral("255"), 0, 255);

    m_stopAfterTime =
        readSettingValue(kTimeGroup, QStringLiteral("Bool_Stop_After_Time"), QStringLiteral("N")) == QLatin1String("Y");
    // Text that is not a number reads as 0 and a negative length is raised to 0. The 64-bit type
    // is named explicitly because the two arguments of qMax differ in type.
    m_stopLength = qMax<qint64>(
        0, readSettingValue(kTimeGroup, QStringLiteral("Stop_time_lenght"), QStringLiteral("0")).toLongLong());

    m_waterMark = readWaterMarkItem();
}

// Covers the recent regions and the cursor options. The stop time and watermark are read in
// loadSettings() but not written here, and the recording area has its own saveStoredArea().
void QRecordAreaInfo::saveSettings()
{
    saveRecentRegions(m_recentRegions);
    writeSettingValue(kCursorGroup, QStringLiteral("Cursor_Show_Value"), yesNoText(m_showCursor));
    writeSettingValue(kCursorGroup, QStringLiteral("Cursor_Hight_Value"), yesNoText(m_highlightOn));
    writeSettingValue(kCursorGroup, QStringLiteral("Cursor_Hight_Click_Value"), yesNoText(m_leftOn));
    writeSettingValue(kCursorGroup, QStringLiteral("Cursor_Hight_RClick_Value"), yesNoText(m_rightOn));
    // name() gives "#rrggbb", a form the QColor constructor in readColor() accepts; an alpha part
    // is not kept.
    writeSettingValue(kCursorGroup, QStringLiteral("ShowColor"), m_highlightColor.name());
    writeSettingValue(kCursorGroup, QStringLiteral("LClickColor"), m_leftColor.name());
    writeSettingValue(kCursorGroup, QStringLiteral("RClickColor"), m_rightColor.name());
    writeSettingValue(kCursorGroup, QStringLiteral("ShowStyle"), QString::number(m_highlightStyle));
    writeSettingValue(kCursorGroup, QStringLiteral("LClickStyle"), QString::number(m_leftStyle));
    writeSettingValue(kCursorGroup, QStringLiteral("RClickStyle"), QString::number(m_rightStyle));
    writeSettingValue(kCursorGroup, QStringLiteral("ShowImageIndex"), QString::number(m_highlightImage));
    writeSettingValue(kCursorGroup, QStringLiteral("LClickImageIndex"), QString::number(m_leftImage));
    writeSettingValue(kCursorGroup, QStringLiteral("RClickImageIndex"), QString::number(m_rightImage));
    writeSettingValue(kCursorGroup, QStringLiteral("Size"), QString::number(m_cursorSize));
    writeSettingValue(kCursorGroup, QStringLiteral("Opacity"), QString::number(m_cursorOpacity));
}

void QRecordAreaInfo::loadStoredArea()
{
    QPoint pos;
    QSize size;
    // An area text without its separators is replaced in the store by the default. The values in
    // use agree with it, because parseAreaText() falls back to the same 0, 0 and 640 x 480; change
    // both places together.
    if (!parseAreaText(readSettingValue(kAreaGroup, kAreaKey, kDefaultAreaText), pos, size))
        writeSettingValue(kAreaGroup, kAreaKey, kDefaultAreaText);
    // Current and previous area start equal, so a swap right after loading changes nothing.
    m_areaPos = m_previousPos = pos;
    m_areaSize = m_previousSize = size;
    // The test is reversed compared with readFlag(): a stored text other than "N" switches the
    // option on.
    m_keepScale = readSettingValue(kKeepScaleGroup, kKeepScaleKey, QStringLiteral("N")) != QLatin1String("N");
}

void QRecordAreaInfo::saveStoredArea()
{
    writeSettingValue(kAreaGroup, kAreaKey, formatAreaText(m_areaPos, m_areaSize));
    writeSettingValue(kKeepScaleGroup, kKeepScaleKey, yesNoText(m_keepScale));
}

// Exchanges position and size together, so a second call restores the first state. Nothing is
// stored until saveStoredArea().
void QRecordAreaInfo::swapWithPreviousArea()
{
    std::swap(m_areaPos, m_previousPos);
    std::swap(m_areaSize, m_previousSize);
}

// Keeps the recent list in order of last use without duplicates. With A, B, C in the list, using C
// again finds it at 2, removes it and puts it in front: C, A, B. The change is in memory until
// saveSettings().
void QRecordAreaInfo::rememberCurrentArea()
{
    // The entry is named after its size, for example "800*600", while the rectangle also carries
    // the position.
    const RecordAreaItem item{QStringLiteral("%1*%2").arg(m_areaSize.width()).arg(m_areaSize.height()),
                              QRect(m_areaPos, m_areaSize)};
    const int found = m_recentRegions.indexOf(item);
    if (found == 0)
        return;
    if (found > 0)
        m_recentRegions.removeAt(found);
    m_recentRegions.insert(0, item);
    // Trimmed at the end, where the regions unused for longest stand.
    while (m_recentRegions.size() > kMaxRecentRegions)
        m_recentRegions.removeLast();
}

// The mask may hold several bits, and the others keep their state: with sources 1, switching mask
// 2 on gives 3, and then switching mask 1 off gives 2.
void QRecordAreaInfo::setAudioSourceOn(int mask, bool on)
{
    m_audioSources = on ? (m_audioSources | mask) : (m_audioSources & ~mask);
}

// Tracks the devices in a bit set separate from the sources, so marking a device as not valid does
// not switch off the user's choice.
void QRecordAreaInfo::setAudioSourceValid(int mask, bool on)
{
    m_audioDevices = on ? (m_audioDevices | mask) : (m_audioDevices & ~mask);
}

// An unknown option reads as on, although setCursorOptionOn() ignores it.
bool QRecordAreaInfo::isCursorOptionOn(int option) const
{
    switch (option) {
    case ShowCursor: return m_showCursor;
    case Highlight: return m_highlightOn;
    case LeftClick: return m_leftOn;
    case RightClick: return m_rightOn;
    default: return true;
    }
}

void QRecordAreaInfo::setCursorOptionOn(int option, bool on)
{
    switch (option) {
    case ShowCursor: m_showCursor = on; break;
    case Highlight: m_highlightOn = on; break;
    case LeftClick: m_leftOn = on; break;
    case RightClick: m_rightOn = on; break;
    default: break;
    }
}

// The cursor display option has no image, so it gives -1 like an unknown option; callers must
// check for that before using the result as an index.
int QRecordAreaInfo::cursorImageIndex(int option) const
{
    switch (option) {
    case Highlight: return m_highlightImage;
    case LeftClick: return m_leftImage;
    case RightClick: return m_rightImage;
    default: return -1;
    }
}

// The index is stored without a range check; the lower limit of 0 is applied only when the
// settings are loaded.
void QRecordAreaInfo::setCursorImageIndex(int option, int index)
{
    switch (option) {
    case Highlight: m_highlightImage = index; break;
    case LeftClick: m_leftImage = index; break;
    case RightClick: m_rightImage = index; break;
    default: break;
    }
}
