/*
 * Stores a clip's engine settings as XML elements and applies them again. The settings object
 * comes in through setSourceData and must be there before a write or read, which otherwise returns
 * false. A write fetches a record twice, current and initial, and passes both on so that unchanged
 * fields can be left out. A read fetches the current record, puts unwritten fields back to their
 * initial values, lays the attributes over it and sets the result. Motions and transitions take
 * the same path with their own record and share the effect code.
 */
#include "project/QMediaSettingFile.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QMotionSettings.h"
#include "engine/QThirdEffectManager.h"
#include "project/ClipSettingAttributes.h"

#include <QDomDocument>
#include <QDomElement>
#include <QLocale>

#include <cmath>
#include <utility>

namespace {

// Writer and reader both use these names, and readXml passes over a tag it does not know, so
// changing one would silently drop those settings from existing files.
const QString kVideoInfo = QStringLiteral("videoInfo");
const QString kAudioInfo = QStringLiteral("audioInfo");
const QString kTextInfo = QStringLiteral("textInfo");
const QString kEffectInfo = QStringLiteral("effectInfo");
const QString kMotionInfo = QStringLiteral("motionInfo");
const QString kMotionParamInfo = QStringLiteral("motionParamInfo");

QVideoMotionSetting *motionSettings(QBaseMediaSettings *settings)
{
    return dynamic_cast<QVideoMotionSetting *>(settings);
}

// Applies one "name:value" item of an effect value list to every parameter of that name.
void applyEffectItem(const QStringRef &item, const QList<QEffectParamInfo> &params, QThirdEffectManager *manager)
{
    // "gain:0.5" gives the name gain and the value 0.5. An item without a colon, such as the empty
    // one after a last comma, is ignored.
    const int colon = item.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    const QByteArray name = item.left(colon).toUtf8();
    bool ok = false;
    double value = item.mid(colon + 1).toDouble(&ok);
    // An item whose number is broken, infinite or NaN still sets its parameter, to 0, instead of
    // leaving the present value.
    if (!ok || !std::isfinite(value))
        value = 0.0;
    for (const QEffectParamInfo &param : params) {
        if (param.name && name == param.name) {
            QEffectParamValue v;
            v.type = 0;
            v.value = value;
            manager->setParam(param.id, v);
        }
    }
}

} // namespace

QMediaSettingFile::QMediaSettingFile()
{
    // A parent's findChild matches this name against the tag when loading, so it is part of the
    // file format.
    setElementName(QStringLiteral("MediaSettings"));
}

QBaseMediaSettings *QMediaSettingFile::settings() const
{
    // A static_cast from void* neither checks nor adjusts the address: what was given to
    // setSourceData must have been a QBaseMediaSettings pointer, not one to a derived class,
    // before it became void*.
    return static_cast<QBaseMediaSettings *>(sourceData());
}

bool QMediaSettingFile::writeXml(QDomDocument &document, QDomElement &element)
{
    QBaseMediaSettings *source = settings();
    if (!source)
        return false;
    QVideoSettingData video, videoInitial;
    // false asks for the current record and true for the initial one. A kind the clip does not
    // have makes no element, and a load that finds no element for a kind leaves that record as it
    // stands.
    if (source->videoSetting(video, false)) {
        QDomElement child = document.createElement(kVideoInfo);
        source->videoSetting(videoInitial, true);
        writeVideoInfo(document, child, video, videoInitial);
        element.appendChild(child);
    }
    QAudioSettingData audio, audioInitial;
    if (source->audioSetting(audio, false)) {
        QDomElement child = document.createElement(kAudioInfo);
        source->audioSetting(audioInitial, true);
        writeAudioInfo(document, child, audio, audioInitial);
        element.appendChild(child);
    }
    QTextSettingData text, textInitial;
    if (source->textSetting(text, false)) {
        QDomElement child = document.createElement(kTextInfo);
        source->textSetting(textInitial, true);
        writeTextInfo(document, child, text, textInitial);
        element.appendChild(child);
    }
    if (QThirdEffectManager *manager = source->thirdEffectManager()) {
        QDomElement child = document.createElement(kEffectInfo);
        writeEffectInfo(document, child, manager);
        element.appendChild(child);
    }
    return true;
}

bool QMediaSettingFile::readXml(const QDomElement &element)
{
    QBaseMediaSettings *source = settings();
    if (!source)
        return false;
    // What the writer left out equalled the initial record (see writeXml); a further element of the same kind, which
    // the writer never makes, applies over the first.
    bool videoSeen = false, audioSeen = false, textSeen = false;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == kVideoInfo) {
            QVideoSettingData record, initial;
            // Starts from the record in force; a kind these settings do not have is skipped
            // without failing the load.
            if (!source->videoSetting(record, false))
                continue;
            // exchange marks the kind as seen and yields the former flag, so the return to initial
            // values runs for the first videoInfo alone. Done again, it would undo what that first
            // element had set.
            if (!std::exchange(videoSeen, true) && source->videoSetting(initial, true))
                clipsettings::takeUnwrittenVideoFields(child, initial, record);
            if (readVideoInfo(child, record))
                source->setVideoSetting(record, false);
        } else if (tag == kAudioInfo) {
            QAudioSettingData record, initial;
            if (!source->audioSetting(record, false))
                continue;
            if (!std::exchange(audioSeen, true) && source->audioSetting(initial, true))
                clipsettings::takeUnwrittenAudioFields(child, initial, record);
            if (readAudioInfo(child, record))
                source->setAudioSetting(record, false);
        } else if (tag == kTextInfo) {
            QTextSettingData record, initial;
            if (!source->textSetting(record, false))
                continue;
            if (!std::exchange(textSeen, true) && source->textSetting(initial, true))
                clipsettings::takeUnwrittenTextFields(child, initial, record);
            if (readTextInfo(child, record))
                source->setTextSetting(record, false);
        } else if (tag == kEffectInfo) {
            // The result is not looked at, so values stored for another effect do not fail the
            // load.
            readEffectInfo(child, source->thirdEffectManager());
        }
    }
    setProgress(100);
    return true;
}

bool QMediaSettingFile::writeVideoInfo(QDomDocument &, QDomElement &element, const QVideoSettingData &current,
                                       const QVideoSettingData &initial)
{
    if (element.isNull())
        return false;
    // The fields become attributes of the given element, so the document is not needed. m_writeAll
    // goes along here and for audio and text, but not for motion data.
    clipsettings::writeVideoAttributes(element, current, initial, m_writeAll);
    return true;
}

bool QMediaSettingFile::readVideoInfo(const QDomElement &element, QVideoSettingData &record)
{
    if (element.isNull())
        return false;
    // Changes just the record passed in; readXml hands it to the settings afterwards.
    clipsettings::readVideoAttributes(element, record);
    return true;
}

bool QMediaSettingFile::writeAudioInfo(QDomDocument &, QDomElement &element, const QAudioSettingData &current,
                                       const QAudioSettingData &initial)
{
    if (element.isNull())
        return false;
    clipsettings::writeAudioAttributes(element, current, initial, m_writeAll);
    return true;
}

bool QMediaSettingFile::readAudioInfo(const QDomElement &element, QAudioSettingData &record)
{
    if (element.isNull())
        return false;
    clipsettings::readAudioAttributes(element, record);
    return true;
}

bool QMediaSettingFile::writeTextInfo(QDomDocument &, QDomElement &element, const QTextSettingData &current,
                                      const QTextSettingData &initial)
{
    if (element.isNull())
        return false;
    clipsettings::writeTextAttributes(element, current, initial, m_writeAll);
    return true;
}

bool QMediaSettingFile::readTextInfo(const QDomElement &element, QTextSettingData &record)
{
    if (element.isNull())
        return false;
    clipsettings::readTextAttributes(element, record);
    return true;
}

bool QMediaSettingFile::writeEffectInfo(QDomDocument &, QDomElement &element, QThirdEffectManager *manager)
{
    if (element.isNull() || !manager)
        return false;
    QString name;
    manager->effectName(name);
    element.setAttribute(QStringLiteral("effectName"), name);
    element.setAttribute(QStringLiteral("type"), QString::number(manager->kind()));
    QList<QEffectParamInfo> params;
    manager->allParams(params);
    QStringList items;
    for (const QEffectParamInfo &param : params) {
        QEffectParamValue value;
        manager->getParam(param.id, value);
        // The shortest exact form, so that a value reads back as the same double.
        items << QStringLiteral("%1:%2").arg(QString::fromUtf8(param.name ? param.name : ""),
                                             QString::number(value.value, 'g', QLocale::FloatingPointShortest));
    }
    // Two parameters give "a:1,b:0.5". Names go in unescaped, so the format relies on names
    // without commas or colons.
    const QString text = items.join(QLatin1Char(','));
    if (!text.isEmpty())
        element.setAttribute(QStringLiteral("effectValue"), text);
    return true;
}

bool QMediaSettingFile::readEffectInfo(const QDomElement &element, QThirdEffectManager *manager)
{
    if (element.isNull() || !manager)
        return false;
    QString current;
    manager->effectName(current);
    // Values are applied just when the manager already holds the effect of that name. The effect
    // is not switched here, so it must be set up before the settings are read.
    if (element.attribute(QStringLiteral("effectName")) != current)
        return false;
    QList<QEffectParamInfo> params;
    manager->allParams(params);
    // Walked, not split: a list of millions of items holds one item at a time.
    const QString text = element.attribute(QStringLiteral("effectValue"));
    int from = 0;
    // For "a:1,b:2", 7 characters long, the first item ends at 3 and from becomes 4; the second
    // ends at 7 and from becomes 8, which ends the loop. With <= an empty or absent list makes one
    // pass with an empty item, which applyEffectItem ignores. A name listed twice has its values
    // set in order, the later one last.
    while (from <= text.size()) {
        int comma = text.indexOf(QLatin1Char(','), from);
        if (comma < 0)
            comma = text.size();
        applyEffectItem(text.midRef(from, comma - from), params, manager);
        from = comma + 1;
    }
    return true;
}

QMotionSettingFile::QMotionSettingFile()
{
    setElementName(QStringLiteral("MotionSettings"));
}

bool QMotionSettingFile::writeXml(QDomDocument &document, QDomElement &element)
{
    QBaseMediaSettings *source = settings();
    if (!source)
        return false;
    QMotionSettingData current, initial;
    QVideoMotionSetting *motion = motionSettings(source);
    if (motion && motion->motionData(current, false)) {
        QDomElement child = document.createElement(kMotionInfo);
        // An initial record is needed too; without one the element is made but not attached, so it
        // never reaches the file.
        if (motion->motionData(initial, true)) {
            writeMotionInfo(document, child, current, initial);
            element.appendChild(child);
        }
    }
    if (QThirdEffectManager *manager = source->thirdEffectManager()) {
        QDomElement child = document.createElement(kMotionParamInfo);
        writeEffectInfo(document, child, manager);
        element.appendChild(child);
    }
    return true;
}

bool QMotionSettingFile::readXml(const QDomElement &element)
{
    QBaseMediaSettings *source = settings();
    if (!source)
        return false;
    QVideoMotionSetting *motion = motionSettings(source);
    // What the writer left out equalled the initial record (a length of 0 among them), as for a clip's settings.
    bool motionSeen = false;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == kMotionInfo) {
            QMotionSettingData record, initial;
            // Settings that are no motion pass over motionInfo but still have their
            // motionParamInfo read.
            if (!motion || !motion->motionData(record, false))
                continue;
            // The first motionInfo alone brings back initial values, so a second one adds to it
            // and does not reset it.
            if (!std::exchange(motionSeen, true) && motion->motionData(initial, true))
                clipsettings::takeUnwrittenMotionFields(child, initial, record);
            if (readMotionInfo(child, record))
                motion->setMotionData(record, false);
        } else if (tag == kMotionParamInfo) {
            readEffectInfo(child, source->thirdEffectManager());
        }
    }
    setProgress(100);
    return true;
}

bool QMotionSettingFile::writeMotionInfo(QDomDocument &, QDomElement &element, const QMotionSettingData &current,
                                         const QMotionSettingData &initial)
{
    if (element.isNull())
        return false;
    clipsettings::writeMotionAttributes(element, current, initial);
    return true;
}

bool QMotionSettingFile::readMotionInfo(const QDomElement &element, QMotionSettingData &record)
{
    if (element.isNull())
        return false;
    clipsettings::readMotionAttributes(element, record);
    return true;
}

QTransitionSettingFile::QTransitionSettingFile()
{
    // Replaces the name set by the base constructor, which has already run; the elements below it
    // are the same as for a motion.
    setElementName(QStringLiteral("TransitionSetting"));
}

bool QTransitionSettingFile::writeXml(QDomDocument &document, QDomElement &element)
{
    // Transitions share the motion format, so a change to how motions are written changes
    // transition files too.
    return QMotionSettingFile::writeXml(document, element);
}

bool QTransitionSettingFile::readXml(const QDomElement &element)
{
    return QMotionSettingFile::readXml(element);
}
