/*
 * Carries font values from the text record to the module and back, with m_current as the reference
 * for what has changed. The single setters cache a value, write its field through the data
 * changer, emit the value and, where the letters may take other room, ask for new geometry.
 * setTextFontData() writes a whole set into any clip and updates the cache only for the edited
 * one. Spacings and alignment have a different form in the record and are converted in both
 * directions. saveTextStyle() reads the record directly, past the cache.
 */
#include "attributes/QTextFontController.h"

#include "attributes/QMediaDataChanger.h"
#include "attributes/QSettingFieldPositions.h"
#include "attributes/QTextStyleManager.h"
#include "engine/QBaseMediaSettings.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QGMHelpers.h"

namespace {

// Splits ARGB by hand to keep the transparency, which QColor's constructor from a single QRgb
// ignores. 0x80112233 gives red 17, green 34, blue 51 and alpha 128.
QColor argbColor(quint32 v)
{
    return QColor(int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255), int(v >> 24));
}

} // namespace

QTextFontController::QTextFontController(QObject *parent)
    : QBaseMediaInfoController(parent)
{
    // Queued connections can carry only registered types. The name is spelt as in the
    // emitTextAlignType signal, since Qt looks argument types up by that text.
    qRegisterMetaType<QTextFontEditorInfo::AlignType>("QTextFontEditorInfo::AlignType");
}

// Turns the shown alignment into the record's asstype. Justified shares 34 with centred, so it
// comes back from alignFromCode() as centred.
int QTextFontController::alignCode(QTextFontEditorInfo::AlignType align)
{
    switch (align) {
    case QTextFontEditorInfo::AlignLeft:
        return 35;
    case QTextFontEditorInfo::AlignRight:
        return 36;
    default:
        // The engine has no justified layout: it is drawn centred.
        return 34;
    }
}

QTextFontEditorInfo::AlignType QTextFontController::alignFromCode(int asstype)
{
    if (asstype == 35)
        return QTextFontEditorInfo::AlignLeft;
    if (asstype == 36)
        return QTextFontEditorInfo::AlignRight;
    // 34 and any code not handled above count as centred, so there is a valid alignment for every
    // record.
    return QTextFontEditorInfo::AlignCenter;
}

void QTextFontController::recordToValues(const QTextSettingData &record, QTextFontEditorInfo &info)
{
    info.text = QString::fromUtf8(record.text);
    info.family = record.font_name;
    info.fontFile = record.font_file;
    info.colour = qint32(record.text_color);
    info.size = record.text_size;
    info.bold = record.text_bold;
    info.italic = record.text_italic;
    info.underline = record.text_underline;
    info.strikeout = record.text_strikeout;
    // The shifts make the lowest spacings come out as 0: spacing_h of -2 is shown as 0 and 0 as
    // 200, while spacing_v of -10 is shown as 0 and 0 as 1000. The setters and applyTextFontData()
    // must undo exactly these shifts.
    info.spacingH = qint32((record.spacing_h + 2) * 100);
    info.spacingV = qint32((record.spacing_v + 10) * 100);
    info.align = alignFromCode(record.asstype);
}

void QTextFontController::mediaChangerChanged()
{
    if (QMediaDataChanger *changer = dataChanger())
        connect(changer, &QMediaDataChanger::emitTextStyleChange, this, &QTextFontController::TextStyleChanged,
                Qt::UniqueConnection);
}

// Fills the live and the default values separately, so one can load when the other cannot. No
// value signals are sent from here.
void QTextFontController::mediaDataSettingChanged()
{
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    if (!settings)
        return;
    QTextSettingData record;
    if (settings->textSetting(record, false))
        recordToValues(record, m_current);
    QTextSettingData defaults;
    if (settings->textSetting(defaults, true))
        recordToValues(defaults, m_default);
}

void QTextFontController::setText(const QString &text)
{
    if (m_current.text == text)
        return;
    // Cached even without a changer; in that case nothing is written and no signal is sent.
    m_current.text = text;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    changer->setTextContent(text);
    emit emitText(text);
    // New words change both the space the text takes and its content, so both refreshes are sent,
    // after the text has been stored.
    emit changer->emitRefreshDataTextGeometry();
    emit changer->emitRefreshDataTextContent();
}

void QTextFontController::setFamily(const QString &family)
{
    if (m_current.family == family)
        return;
    m_current.family = family;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    // A QString cannot be written as raw bytes like the numeric fields, so it goes through the
    // string call.
    changer->writeSettingString(SettingCategoryText, TextField::font_name, family);
    emit emitFamily(family);
    emit changer->emitRefreshDataTextGeometry();
}

void QTextFontController::setTextColor(int colour)
{
    if (m_current.colour == colour)
        return;
    m_current.colour = colour;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    const quint32 v = quint32(colour);
    // The 4 is the size of the quint32 and must match the field. No geometry refresh follows, as a
    // colour does not change the room the letters need.
    changer->writeSettingField(SettingCategoryText, TextField::text_color, 4, &v);
    emit emitTextColor(colour);
}

void QTextFontController::setTextSize(uint size)
{
    if (m_current.size == qint32(size))
        return;
    m_current.size = qint32(size);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    const qint32 v = qint32(size);
    changer->writeSettingField(SettingCategoryText, TextField::text_size, 4, &v);
    emit emitTextSize(size);
    emit changer->emitRefreshDataTextGeometry();
}

// Shared by the four style flags. field refers to a member of m_current and is updated even when
// there is no changer. True is returned only when the value was really written, so false covers
// both an unchanged flag and a missing changer.
bool QTextFontController::setFlag(bool &field, bool on, int position)
{
    if (field == on)
        return false;
    field = on;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    // The flag is written as a single byte holding 0 or 1, in keeping with the length of 1 passed
    // below.
    const quint8 v = on ? 1 : 0;
    changer->writeSettingField(SettingCategoryText, position, 1, &v);
    return true;
}

void QTextFontController::setTextBold(bool on)
{
    if (!setFlag(m_current.bold, on, TextField::text_bold))
        return;
    emit emitTextBold(on);
    // dataChanger() needs no null test here, because setFlag() returns true only when there is
    // one. The other three flag setters rely on the same rule.
    emit dataChanger()->emitRefreshDataTextGeometry();
}

void QTextFontController::setTextItalic(bool on)
{
    if (!setFlag(m_current.italic, on, TextField::text_italic))
        return;
    emit emitTextItalic(on);
    emit dataChanger()->emitRefreshDataTextGeometry();
}

void QTextFontController::setTextUnderline(bool on)
{
    if (!setFlag(m_current.underline, on, TextField::text_underline))
        return;
    emit emitTextUnderline(on);
    emit dataChanger()->emitRefreshDataTextGeometry();
}

void QTextFontController::setTextStrikeout(bool on)
{
    if (!setFlag(m_current.strikeout, on, TextField::text_strikeout))
        return;
    emit emitTextStrikeout(on);
    emit dataChanger()->emitRefreshDataTextGeometry();
}

void QTextFontController::setTextSpacingH(int spacing)
{
    if (m_current.spacingH == spacing)
        return;
    m_current.spacingH = spacing;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    // Reverses the shift in recordToValues(): 250 becomes 0.5 and 0 becomes -2. The 8 below is the
    // size of this double.
    const double v = spacing / 100.0 - 2;
    changer->writeSettingField(SettingCategoryText, TextField::spacing_h, 8, &v);
    emit emitTextSpacingH(spacing);
    emit changer->emitRefreshDataTextGeometry();
}

void QTextFontController::setTextSpacingV(int spacing)
{
    if (m_current.spacingV == spacing)
        return;
    m_current.spacingV = spacing;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    // Same conversion with the vertical shift: 1050 becomes 0.5 and 0 becomes -10.
    const double v = spacing / 100.0 - 10;
    changer->writeSettingField(SettingCategoryText, TextField::spacing_v, 8, &v);
    emit emitTextSpacingV(spacing);
    emit changer->emitRefreshDataTextGeometry();
}

void QTextFontController::setAlignType(QTextFontEditorInfo::AlignType align)
{
    if (m_current.align == align)
        return;
    m_current.align = align;
    if (QMediaDataChanger *changer = dataChanger()) {
        QBaseMediaSettings *settings = changer->mediaSettings();
        if (!settings)
            return;
        QTextSettingData record;
        // The alignment is changed by rewriting the whole record, not a single field, so the
        // record is read first to keep everything else in it.
        if (settings->textSetting(record, false)) {
            record.asstype = alignCode(align);
            settings->setTextSetting(record, false);
            emit changer->emitSettingChangedRefresh();
        }
    }
    // Also reached without a changer, so the module still hears of the new alignment.
    emit emitTextAlignType(align);
}

void QTextFontController::TextStyleChanged()
{
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    QTextSettingData record;
    if (!settings || !settings->textSetting(record, false))
        return;
    // The text colour is the one font value taken over on a style change; family, size, flags and
    // spacings keep their cached values.
    m_current.colour = qint32(record.text_color);
    emit emitTextColor(m_current.colour);
}

// Starts from the clip's present record, so fields not set here, such as the outline and shadow,
// survive the write.
bool QTextFontController::applyTextFontData(QMediaBlockChunk *clip, const QTextFontEditorInfo &info)
{
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    QTextSettingData record;
    if (!settings || !settings->textSetting(record, false))
        return false;
    record.text = info.text.toUtf8();
    record.font_name = info.family;
    record.text_color = quint32(info.colour);
    record.text_size = info.size;
    record.font_file = info.fontFile;
    record.text_bold = info.bold;
    record.text_italic = info.italic;
    record.text_underline = info.underline;
    record.text_strikeout = info.strikeout;
    // Back from shown to record units: 200 gives a spacing_h of 0, and 1000 gives a spacing_v of
    // 0.
    record.spacing_h = info.spacingH / 100.0 - 2;
    record.spacing_v = info.spacingV / 100.0 - 10;
    record.asstype = alignCode(info.align);
    const QTextFontEditorInfo &c = m_current;
    // Only values that affect the size or place of the letters ask for a new layout; colour and
    // alignment are left out. The comparison is with m_current, so this must run before the cache
    // takes the new values.
    if (info.text != c.text || info.family != c.family || info.size != c.size || info.fontFile != c.fontFile ||
        info.bold != c.bold || info.italic != c.italic || info.underline != c.underline ||
        info.strikeout != c.strikeout || info.spacingH != c.spacingH || info.spacingV != c.spacingV)
        record.relayout = true;
    settings->setTextSetting(record, false);
    return true;
}

// The clip is written before the changer is looked at, so false does not mean the clip is
// unchanged. True in turn only says that a changer exists, not that the clip had a text record.
bool QTextFontController::setTextFontData(QMediaBlockChunk *clip, const QTextFontEditorInfo &info)
{
    const bool applied = applyTextFontData(clip, info);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    if (!clip || clip != changer->editBlock())
        return true;
    const QTextFontEditorInfo &c = m_current;
    // Repeats the test from applyTextFontData(), which works because m_current still holds the old
    // values. A value added to the layout list has to go into both places.
    if (info.text != c.text || info.family != c.family || info.size != c.size || info.fontFile != c.fontFile ||
        info.bold != c.bold || info.italic != c.italic || info.underline != c.underline ||
        info.strikeout != c.strikeout || info.spacingH != c.spacingH || info.spacingV != c.spacingV)
        emit changer->emitRefreshDataTextGeometry();
    // Other listeners need to know about new words only, so this is kept apart from the geometry
    // refresh.
    if (info.text != c.text)
        emit changer->emitRefreshDataTextContent();
    m_current = info;
    emit emitRefrshMediaToUi();
    return true;
}

// Saves what the live record holds, in record units: sizes are not in hundredths and the shadow
// angle keeps its stored sign. Font family, size and flags are not part of the preset. The result
// is that of writing the style, or false when there is no record to read.
bool QTextFontController::saveTextStyle()
{
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    QTextSettingData record;
    if (!settings || !settings->textSetting(record, false))
        return false;
    const QString folder = userDocumentsPath() + QStringLiteral("/TextStyle");
    QTextStyleChunk style;
    style.setHasText(true);
    style.setHasShadow(true);
    style.setHasOutline(true);
    style.setTextColor(argbColor(record.text_color));
    style.setShadowColor(argbColor(record.shadow_color));
    style.setOutlineColor(argbColor(record.outline_color));
    style.setShadowOffset(record.shadow_offset);
    style.setOutlineSize(record.outline_size);
    style.setShadowAngle(record.shadow_angle);
    style.setOutlineBlur(record.outline_blur);
    style.setShadowBlur(record.shadow_blur);
    style.setName(QStringLiteral("Text style"));
    return writeTextStyle(folder, &style);
}
