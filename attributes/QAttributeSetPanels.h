// The set panels that consist of modules of the attribute areas.
#pragma once

#include "attributes/QBaseAttributeSetWgt.h"

class QAttributeChromaKey;
class QAttributeCompositing;
class QAttributeTransform;
class QMediaBlockChunk;

// The picture page of video clips and still images.
class QImageWaterSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QImageWaterSetWgt(QWidget *parent = nullptr);

    QAttributeTransform *transformModule() const { return m_transform; }
    QAttributeChromaKey *chromaKeyModule() const { return m_chromaKey; }
    QAttributeCompositing *compositingModule() const { return m_compositing; }

private:
    QAttributeTransform *m_transform = nullptr;
    QAttributeChromaKey *m_chromaKey = nullptr;
    QAttributeCompositing *m_compositing = nullptr;
};

// The page of picture-filter images: scale and position, then the filter's strength as an opacity row.
class QImageWaterFilterSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QImageWaterFilterSetWgt(QWidget *parent = nullptr);

    void retranslate() override;
    QAttributeTransform *geometryModule() const { return m_geometry; }
    QAttributeTransform *strengthModule() const { return m_strength; }

private:
    QAttributeTransform *m_geometry = nullptr;
    QAttributeTransform *m_strength = nullptr;
};

// The page of combined clips: the clip's rotation, scale and position, with a button that opens the
// advanced text editor; the modules of its text clips join after it.
class QTextCombinedSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QTextCombinedSetWgt(QWidget *parent = nullptr);

    void setDataChanger(QMediaDataChanger *changer) override;
    void retranslate() override;
    QAttributeTransform *transformModule() const { return m_transform; }

    // The n-th text clip of a combined clip, counted over its inner tracks from first to last and each
    // track's clips in order; null for fewer text clips or a clip that is not combined.
    static QMediaBlockChunk *textClipAt(QMediaBlockChunk *combined, int n);
    // The number, counted as textClipAt counts, of the text clip that the module edits; -1 when the current
    // clip is not a combined clip or the module's clip is not in it.
    static int textIndexOfModule(QAttributeModuleWgt *module);
    // The text module that edits the n-th text clip; null when there is none.
    QAttributeModuleWgt *moduleForTextIndex(int n) const;

signals:
    void emitBtnEdit();

public slots:
    // The clip's settings changed: the modules after the transform module are deleted later, never while
    // one of their own slots may still be running.
    void combinedMediaSettingChanged();

private:
    QAttributeTransform *m_transform = nullptr;
};
