// The audio effect presets that the equaliser offers: one folder per preset under the installation's
// "AudioEffects" folder, each with a "config.xml" giving the preset's name, its equaliser curve and its rate.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

struct QAudioEffectFrame
{
    QString fileName;
    qint32 width = 0;
    qint32 height = 0;
    qint32 type = 0;
};

struct QAudioEffectData
{
    qint32 appMinVersion = 0;
    qint32 version = 0;
    QString name;
    QString thumbnail;
    QString folder;
    QString frameInfoName;
    QList<QAudioEffectFrame> frames;
    // Gain in decibels by frequency in hertz, so ascending in frequency.
    QMap<double, double> eqCurve;
    qint32 rate = 100;
};

class QAudioEffectManager : public QObject
{
    Q_OBJECT
public:
    // Reads every preset of the folder at once; an empty folder means the installation's.
    explicit QAudioEffectManager(QObject *parent = nullptr, const QString &folder = QString());
    ~QAudioEffectManager() override;

    QList<QAudioEffectData *> effectList() const { return m_effects; }
    // Null for an index outside the list.
    QAudioEffectData *effectAt(int index) const;
    int count() const { return m_effects.size(); }

    void loadEffects();
    // Collects the paths of the preset files below the folder, depth first.
    void scanEffectFolder(const QString &folder);
    // The preset a file describes; null when the file is missing or cannot be opened. A file that does not
    // parse gives a preset with the defaults. The file is only read, never changed.
    static QAudioEffectData *parseEffectConfig(const QString &path);
    QString audioEffectsFolder() const;
    const QStringList &configPaths() const { return m_paths; }

private:
    void clearEffects();

    QString m_folder;
    QList<QAudioEffectData *> m_effects;
    QStringList m_paths;
};
