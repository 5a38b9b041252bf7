/*
 * Moves outline and shadow values between the text record, the cached m_current and the listening
 * controls. A setter handles one value: it drops an unchanged one, caches it, writes the field
 * through the data changer and emits a signal. setOutlineData() and setShadowData() instead write
 * a whole set into a given clip, and touch the cache only if that clip is the edited one. Because
 * changes are judged against m_current, it has to be loaded from the clip before the setters are
 * used and replaced last when a whole set is applied.
 */
#include "attributes/QTextDecorationControllers.h"

#include "attributes/QMediaDataChanger.h"
#include "attributes/QSettingFieldPositions.h"
#include "engine/QBaseMediaSettings.h"
#include "timeline/model/QMediaBlockChunk.h"

namespace {

// T decides how many bytes are written, so it must have the width of the record field at that
// position. Callers therefore name it outright: writeText<double> writes 8 bytes and
// writeText<qint32> writes 4.
template <typename T>
void writeText(QMediaDataChanger *changer, int position, T value)
{
    changer->writeSettingField(SettingCategoryText, position, int(sizeof(T)), &value);
}

// Replaces the top byte and keeps the lower three: 0xff112233 with alpha 128 becomes 0x80112233.
// Alpha is expected in 0..255. The work is done unsigned because an opaque ARGB value is negative
// as a qint32.
qint32 withAlpha(qint32 colour, int alpha)
{
    return qint32((quint32(colour) & 0xffffffu) | (quint32(alpha) << 24));
}

// The live text record of the changer's current clip.
bool currentRecord(QMediaDataChanger *changer, QTextSettingData &record, bool defaults = false)
{
    // With defaults set, the default copy is read instead of the live one. A missing changer or
    // missing settings gives false, so callers can pass dataChanger() unchecked.
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    return settings && settings->textSetting(record, defaults);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

QTextOutlineController::QTextOutlineController(QObject *parent)
    : QBaseMediaInfoController(parent)
{
}

// Turns record units into shown units: an outline_size of 1.5 becomes 150. The alpha is taken from
// the colour's top byte, so 0x80112233 gives 128 and the two start out in step.
void QTextOutlineController::recordToValues(const QTextSettingData &record, QTextOutlineValueData &data)
{
    data.colour = qint32(record.outline_color);
    data.size = qint32(record.outline_size * 100);
    data.alpha = int(record.outline_color >> 24);
    data.blur = record.outline_blur;
}

void QTextOutlineController::mediaChangerChanged()
{
    // This can run again for the same changer; the unique connection keeps TextStyleChanged() from
    // being called twice for one signal.
    if (QMediaDataChanger *changer = dataChanger())
        connect(changer, &QMediaDataChanger::emitTextStyleChange, this, &QTextOutlineController::TextStyleChanged,
                Qt::UniqueConnection);
}

// Loads both caches without emitting any value signal. If a copy cannot be read, its cache keeps
// the earlier values.
void QTextOutlineController::mediaDataSettingChanged()
{
    QTextSettingData record;
    if (currentRecord(dataChanger(), record))
        recordToValues(record, m_current);
    if (currentRecord(dataChanger(), record, true))
        recordToValues(record, m_default);
}

void QTextOutlineController::TextStyleChanged()
{
    QTextSettingData record;
    if (!currentRecord(dataChanger(), record))
        return;
    // The cache is filled before the signals go out, so a control that sends the value straight
    // back into a setter is stopped by the equality test.
    recordToValues(record, m_current);
    emit emitColor(m_current.colour);
    emit emitSize(m_current.size);
    emit emitAplha(m_current.alpha);
    emit emitBlur(m_current.blur);
}

// setColor() and setAlpha() call each other, and end because each stores its value before calling
// on. From 0xff112233, setColor(0x80112233) writes the field and calls setAlpha(128); that calls
// setColor() with the same 0x80112233, which returns at once.
void QTextOutlineController::setColor(int colour)
{
    if (m_current.colour == colour)
        return;
    m_current.colour = colour;
    if (!dataChanger())
        return;
    writeText<quint32>(dataChanger(), TextField::outline_color, quint32(colour));
    emit emitColor(colour);
    setAlpha(int(quint32(colour) >> 24));
}

void QTextOutlineController::setAlpha(int alpha)
{
    if (m_current.alpha == alpha)
        return;
    m_current.alpha = alpha;
    emit emitAplha(alpha);
    // The alpha has no write of its own here: it reaches the record as the top byte of the colour
    // that setColor() writes.
    setColor(withAlpha(m_current.colour, alpha));
}

void QTextOutlineController::setSize(int size)
{
    if (m_current.size == size)
        return;
    m_current.size = size;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    // The shown hundredths go back to record units, 150 to 1.5. Dividing by 100.0 keeps the
    // fraction that an integer division would drop.
    writeText<double>(changer, TextField::outline_size, size / 100.0);
    emit emitSize(size);
    emit changer->emitRefreshDataTextGeometry();
}

void QTextOutlineController::setBlur(uint blur)
{
    // The argument is unsigned but the cache is signed, so it is converted before the comparison.
    if (m_current.blur == qint32(blur))
        return;
    m_current.blur = qint32(blur);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    writeText<qint32>(changer, TextField::outline_blur, qint32(blur));
    emit emitBlur(qint32(blur));
    emit changer->emitRefreshDataTextGeometry();
}

// Reads the whole record, changes the outline fields and writes it back, so the text, font and
// shadow stay as they were. The colour is taken with its own top byte; data.alpha is not
// consulted, so the caller must hand over a matching pair.
bool QTextOutlineController::applyOutlineData(QMediaBlockChunk *clip, const QTextOutlineValueData &data)
{
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    QTextSettingData record;
    if (!settings || !settings->textSetting(record, false))
        return false;
    record.outline_color = quint32(data.colour);
    if (data.size != m_current.size) {
        record.relayout = true;
        record.outline_size = data.size / 100.0;
    }
    record.outline_blur = data.blur;
    settings->setTextSetting(record, false);
    return true;
}

// The write and the size test further down both compare with the old m_current, so the cache must
// not be replaced before them.
void QTextOutlineController::setOutlineData(QMediaBlockChunk *clip, const QTextOutlineValueData &data)
{
    const bool applied = applyOutlineData(clip, data);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    // A clip other than the edited one has been written by now, but the cache and the module
    // belong to the edited clip and must not take its values.
    if (!clip || clip != changer->editBlock())
        return;
    if (data.size != m_current.size)
        emit changer->emitRefreshDataTextGeometry();
    m_current = data;
    emit emitRefrshMediaToUi();
}

// ---------------------------------------------------------------------------------------------------------------

QTextShadowController::QTextShadowController(QObject *parent)
    : QBaseMediaInfoController(parent)
{
}

// The remainder keeps the sign of the stored value, so both ends need folding. Stored 270 becomes
// -90 and is shown as 90; stored -200 becomes 160 and is shown as -160.
int QTextShadowController::shownAngle(int stored)
{
    int c = stored % 360;
    if (c < -180)
        c += 360;
    // A stored angle above 180 (from a preset or a project) is shown as the same direction within -180..180,
    // so that writing the shown value back keeps the shadow where it was.
    if (c > 180)
        c -= 360;
    return -c;
}

void QTextShadowController::recordToValues(const QTextSettingData &record, QTextShadowValueData &data)
{
    data.colour = qint32(record.shadow_color);
    data.offset = qint32(record.shadow_offset * 100);
    data.alpha = int(record.shadow_color >> 24);
    data.blur = record.shadow_blur;
    // Colour and offset convert as for the outline, but the angle also changes sign and is folded
    // into -180..180.
    data.angle = shownAngle(record.shadow_angle);
}

void QTextShadowController::mediaChangerChanged()
{
    if (QMediaDataChanger *changer = dataChanger())
        connect(changer, &QMediaDataChanger::emitTextStyleChange, this, &QTextShadowController::TextStyleChanged,
                Qt::UniqueConnection);
}

void QTextShadowController::mediaDataSettingChanged()
{
    QTextSettingData record;
    if (currentRecord(dataChanger(), record))
        recordToValues(record, m_current);
    if (currentRecord(dataChanger(), record, true))
        recordToValues(record, m_default);
}

// Reloads the cache from the live record and then reports each value; without a record nothing
// changes and nothing is emitted.
void QTextShadowController::TextStyleChanged()
{
    QTextSettingData record;
    if (!currentRecord(dataChanger(), record))
        return;
    recordToValues(record, m_current);
    emit emitColor(m_current.colour);
    emit emitOffset(m_current.offset);
    emit emitAplha(m_current.alpha);
    emit emitAngle(m_current.angle);
    emit emitShadowBlur(m_current.blur);
}

// Forms the same ending pair with setAlpha() as in the outline controller: the second visit finds
// the colour already cached.
void QTextShadowController::setColor(int colour)
{
    if (m_current.colour == colour)
        return;
    m_current.colour = colour;
    if (!dataChanger())
        return;
    writeText<quint32>(dataChanger(), TextField::shadow_color, quint32(colour));
    emit emitColor(colour);
    setAlpha(int(quint32(colour) >> 24));
}

void QTextShadowController::setAlpha(int alpha)
{
    if (m_current.alpha == alpha)
        return;
    m_current.alpha = alpha;
    emit emitAplha(alpha);
    setColor(withAlpha(m_current.colour, alpha));
}

void QTextShadowController::setOffset(int offset)
{
    if (m_current.offset == offset)
        return;
    m_current.offset = offset;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    // A shown offset of 250 is written as 2.5.
    writeText<double>(changer, TextField::shadow_offset, offset / 100.0);
    emit emitOffset(offset);
    emit changer->emitRefreshDataTextGeometry();
}

void QTextShadowController::setAngle(int angle)
{
    if (m_current.angle == angle)
        return;
    m_current.angle = angle;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    // The record holds the opposite sign: 45 is written as -45, and shownAngle(-45) gives 45 again
    // on the next load.
    writeText<qint32>(changer, TextField::shadow_angle, -angle);
    emit emitAngle(angle);
    emit changer->emitRefreshDataTextGeometry();
}

void QTextShadowController::setShadowBlur(uint blur)
{
    if (m_current.blur == qint32(blur))
        return;
    m_current.blur = qint32(blur);
    if (!dataChanger())
        return;
    writeText<qint32>(dataChanger(), TextField::shadow_blur, qint32(blur));
    emit emitShadowBlur(qint32(blur));
}

// Changes only the shadow fields of the record that was read. The relayout mark is set when the
// offset differs from the cached one.
bool QTextShadowController::applyShadowData(QMediaBlockChunk *clip, const QTextShadowValueData &data)
{
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    QTextSettingData record;
    if (!settings || !settings->textSetting(record, false))
        return false;
    record.shadow_color = quint32(data.colour);
    if (data.offset != m_current.offset) {
        record.relayout = true;
        record.shadow_offset = data.offset / 100.0;
    }
    record.shadow_blur = data.blur;
    // data.angle is already in shown form, so negating it is enough to get the stored form.
    record.shadow_angle = -data.angle;
    settings->setTextSetting(record, false);
    return true;
}

void QTextShadowController::setShadowData(QMediaBlockChunk *clip, const QTextShadowValueData &data)
{
    const bool applied = applyShadowData(clip, data);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    if (!clip || clip != changer->editBlock())
        return;
    if (data.offset != m_current.offset)
        emit changer->emitRefreshDataTextGeometry();
    // Taken over only after the offset test above, which needs the previous value.
    m_current = data;
    emit emitRefrshMediaToUi();
}
