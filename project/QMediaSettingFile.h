#pragma once

#include "project/QMacroFileObject.h"

class QBaseMediaSettings;
class QThirdEffectManager;
struct QAudioSettingData;
struct QMotionSettingData;
struct QTextSettingData;
struct QVideoSettingData;

// "MediaSettings": the settings object of a clip or of an opening or closing item (the source data, a
// QBaseMediaSettings, never owned). Only what differs from the item's initial settings is stored, unless the element
// is told to write all values; reading applies the attributes over the records the object already holds.
class QMediaSettingFile : public QMacroFileObject
{
public:
    QMediaSettingFile();

    // Every value of the present records, not only the changed ones (a library item keeps its complete settings).
    void setWriteAll(bool all) { m_writeAll = all; }
    bool writeAll() const { return m_writeAll; }

    // Fills the element its parent made and appends; false only without a source.
    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;

    // False only for a null element.
    virtual bool writeVideoInfo(QDomDocument &document, QDomElement &element, const QVideoSettingData &current,
                                const QVideoSettingData &initial);
    virtual bool readVideoInfo(const QDomElement &element, QVideoSettingData &record);
    virtual bool writeAudioInfo(QDomDocument &document, QDomElement &element, const QAudioSettingData &current,
                                const QAudioSettingData &initial);
    virtual bool readAudioInfo(const QDomElement &element, QAudioSettingData &record);
    virtual bool writeTextInfo(QDomDocument &document, QDomElement &element, const QTextSettingData &current,
                               const QTextSettingData &initial);
    virtual bool readTextInfo(const QDomElement &element, QTextSettingData &record);
    // "effectName", "type" and "effectValue" ("name:value" items joined by ","). Reading applies nothing, and
    // answers false, when the stored name is not the manager's current one.
    virtual bool writeEffectInfo(QDomDocument &document, QDomElement &element, QThirdEffectManager *manager);
    virtual bool readEffectInfo(const QDomElement &element, QThirdEffectManager *manager);

protected:
    QBaseMediaSettings *settings() const;

private:
    bool m_writeAll = false;
};

// "MotionSettings": the motion record and motion effect values of a motion item (source: a QVideoMotionSetting).
class QMotionSettingFile : public QMediaSettingFile
{
public:
    QMotionSettingFile();

    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;

    // Always differences; the write-all flag is not consulted.
    virtual bool writeMotionInfo(QDomDocument &document, QDomElement &element, const QMotionSettingData &current,
                                 const QMotionSettingData &initial);
    virtual bool readMotionInfo(const QDomElement &element, QMotionSettingData &record);
};

// "TransitionSetting": the same content for a transition.
class QTransitionSettingFile : public QMotionSettingFile
{
public:
    QTransitionSettingFile();

    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;
};
