// What the attribute panel edits: the current clip and its settings, the current transition bridge
// and the current opening or closing text item. Every edit of a record field goes through the
// writers here; the observers that follow the timeline for the panel belong to it.
#pragma once

#include "attributes/QSettingFieldPositions.h"

#include <QObject>
#include <QString>

class QAudioDataObserver;
class QBaseMediaSettings;
class QEffectHeadTailChunk;
class QKeyframingObserver;
class QMediaBlockChunk;
class QMotionsChunkObserver;
class QTextCombinedObserver;
class QTextHeadTailObserver;
class QThirdEffectManager;
class QTransBridgeObserver;
class QTransitionBridgeChunk;

class QMediaDataChanger : public QObject
{
    Q_OBJECT

public:
    QMediaDataChanger();
    ~QMediaDataChanger() override;

    void setEditBlock(QMediaBlockChunk *clip);
    void setEditBridge(QTransitionBridgeChunk *bridge);
    void setEditHeadTail(QEffectHeadTailChunk *item);
    void setSettings(QBaseMediaSettings *settings);
    QMediaBlockChunk *editBlock() const { return m_clip; }
    QTransitionBridgeChunk *editBridge() const { return m_bridge; }
    QEffectHeadTailChunk *editHeadTail() const { return m_headTail; }
    QBaseMediaSettings *mediaSettings() const { return m_settings; }

    QTransBridgeObserver *transBridgeObserver() const { return m_transObserver; }
    QMotionsChunkObserver *motionsChunkObserver() const { return m_motionObserver; }
    QAudioDataObserver *audioDataObserver() const { return m_audioObserver; }
    QKeyframingObserver *keyframingObserver() const { return m_keyframeObserver; }
    QTextHeadTailObserver *textHeadTailObserver() const { return m_headTailObserver; }
    QTextCombinedObserver *textCombinedObserver() const { return m_combinedObserver; }

    // Writes one number or flag field of the current settings' record (category mask
    // SettingCategoryVideo / Audio / Text, a position of QSettingFieldPositions.h, the field's width)
    // when its bytes differ, applies the record and emits emitSettingChangedRefresh(). A range that
    // is not exactly one such field is refused with a warning and changes nothing. A write of the
    // video width or height first asks the play manager to re-lay the texts of a combined clip.
    // True when the record was written.
    bool writeSettingField(quint32 category, int position, int length, const void *value);
    // The same for one of the records' string fields.
    bool writeSettingString(quint32 category, int position, const QString &value);
    // Replaces the text record's text (marks it for a new layout).
    bool setTextContent(const QString &text);

    // Emits the picture's and the text's rotation, each when the record exists.
    void notifyRotateChanged();

signals:
    void emitRefreshDataGeometry();
    void emitRefreshDataRatate();
    void emitRefreshDataTextGeometry();
    void emitRefreshMirrorFlip();
    void emitRefreshDataTextContent();
    void emitUpdataImageRatate(int angle);
    void emitUpdataTextRatate(int angle);
    void emitUpdataGeometry();
    void emitUpdataTextMediaGeometry();
    void emitUpdataMirrorFlip();
    void emitSettingChangedRefresh();
    void emitUiSynchrRefreshData(QMediaBlockChunk *clip);
    void emitMediaSettingChanged();
    void emitTransBridgeChanged();
    void emitTextHeadTailChange();
    void emitTextStyleChange();
    void emitUpdataAudioVolume(int volume);
    void emitUpdataAudioFadeIn(qlonglong length);
    void emitUpdataAudioFadeOut(qlonglong length);
    void emitRefreshAudioVolume();
    void emitRefreshAudioFadeIn();
    void emitRefreshAudioFadeOut();
    void emitImageAlpha(int alpha);
    void emitTextOutlineColor(int colour);
    void emitTextOutlineAlpha(int alpha);
    void emitTextShadowColor(int colour);
    void emitTextShadowAlpha(int alpha);

public slots:
    bool setMediaThirdEffectValue(QThirdEffectManager *manager, int index, double value);
    void thirdEffectValueChange(int index, double value);

    // One record field each, reachable by name.
    void imageWatermarkAlphaChange(int alpha);
    void imageWatermarkAngleChange(int angle);
    void imageWatermarkHorMirror();
    void imageWatermarkVerMirror();
    void imageWatermarkBrightnessChange(int value);
    void imageWatermarkSaturationChange(int value);
    void imageWatermarkContrastChange(int value);
    void imageWatermarkHueChange(int value);
    void imageWKPosXChange(double x);
    void imageWKPosYChange(double y);
    void imageWKScaleWChange(int percent);
    void imageWKScaleHChange(int percent);
    void audioVolumeChange(int volume);
    void audioDenoiseChange(int level);
    void textWatermarkTextChange(const QString &text);
    void textWatermarkFamilyChange(const QString &family);
    void textWatermarkColorChange(int colour);
    void textWatermarkTextSizeSet(int size);
    void textWatermarkTextBoldSet(bool on);
    void textWatermarkTextItalicSet(bool on);
    void textWatermarkTextUnderlineSet(bool on);
    void textWatermarkTextStrikeoutSet(bool on);
    void textWatermarkTextHSpacing(double spacing);
    void textWatermarkTextVSpacing(double spacing);
    void textWatermarkOutlineColorChange(int colour);
    void textWkOutlineSizeChange(int size);
    void textWkOutlineAlphaChange(int alpha);
    void textWatermarkShadowColorChange(int colour);
    void textWkShadowOffsetChange(int offset);
    void textWkShadowAlphaChange(int alpha);

private:
    template <typename T>
    bool writeValue(quint32 category, int position, T value)
    {
        return writeSettingField(category, position, int(sizeof(T)), &value);
    }
    bool readField(quint32 category, int position, int length, void *out) const;
    void toggleVideoFlag(int position);
    void writePosition(int position, double value);
    void writeColourAlpha(int position, int alpha, bool outline);
    void writeColour(int position, int colour, bool outline);

    QTransitionBridgeChunk *m_bridge = nullptr;
    QMediaBlockChunk *m_clip = nullptr;
    QBaseMediaSettings *m_settings = nullptr;
    QEffectHeadTailChunk *m_headTail = nullptr;
    bool m_flag = false;
    QTransBridgeObserver *m_transObserver = nullptr;
    QMotionsChunkObserver *m_motionObserver = nullptr;
    QAudioDataObserver *m_audioObserver = nullptr;
    QKeyframingObserver *m_keyframeObserver = nullptr;
    QTextHeadTailObserver *m_headTailObserver = nullptr;
    QTextCombinedObserver *m_combinedObserver = nullptr;
};
