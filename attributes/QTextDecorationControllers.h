// The outline and the drop shadow of a text clip between their modules and the clip's text record.
// Transparency is kept twice, as its own alpha and as the colour's top byte; the controllers keep them
// in step.
#pragma once

#include "attributes/QBaseMediaInfoController.h"

#include <QtGlobal>

class QMediaBlockChunk;
struct QTextSettingData;

struct QTextOutlineValueData
{
    qint32 colour = qint32(0xff000000u); // ARGB
    qint32 size = 0;                     // outline width in hundredths
    qint32 alpha = 255;
    qint32 blur = 0;                     // 0..100
};

struct QTextShadowValueData
{
    qint32 colour = qint32(0xff000000u);
    qint32 offset = 0;                   // distance in hundredths
    qint32 alpha = 255;
    qint32 angle = 45;                   // as shown: the negated stored angle
    qint32 blur = 0;
};

class QTextOutlineController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QTextOutlineController(QObject *parent = nullptr);

    virtual void setOutlineData(QMediaBlockChunk *clip, const QTextOutlineValueData &data);
    virtual bool applyOutlineData(QMediaBlockChunk *clip, const QTextOutlineValueData &data);

    const QTextOutlineValueData &currentData() const { return m_current; }
    const QTextOutlineValueData &defaultData() const { return m_default; }
    static void recordToValues(const QTextSettingData &record, QTextOutlineValueData &data);

signals:
    void emitColor(int colour);
    void emitSize(int size);
    void emitAplha(int alpha);
    void emitBlur(int blur);

public slots:
    void mediaDataSettingChanged() override;
    void mediaChangerChanged() override;
    virtual void setColor(int colour);
    virtual void setSize(int size);
    virtual void setAlpha(int alpha);
    virtual void setBlur(uint blur);
    void TextStyleChanged();

private:
    QTextOutlineValueData m_current;
    QTextOutlineValueData m_default;
};

class QTextShadowController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QTextShadowController(QObject *parent = nullptr);

    virtual void setShadowData(QMediaBlockChunk *clip, const QTextShadowValueData &data);
    virtual bool applyShadowData(QMediaBlockChunk *clip, const QTextShadowValueData &data);

    const QTextShadowValueData &currentData() const { return m_current; }
    const QTextShadowValueData &defaultData() const { return m_default; }
    static void recordToValues(const QTextSettingData &record, QTextShadowValueData &data);
    // The direction as shown for a stored shadow_angle.
    static int shownAngle(int stored);

signals:
    void emitColor(int colour);
    void emitOffset(int offset);
    void emitAplha(int alpha);
    void emitAngle(int angle);
    void emitShadowBlur(int blur);

public slots:
    void mediaDataSettingChanged() override;
    void mediaChangerChanged() override;
    virtual void setColor(int colour);
    virtual void setOffset(int offset);
    virtual void setAlpha(int alpha);
    virtual void setAngle(int angle);
    void TextStyleChanged();
    virtual void setShadowBlur(uint blur);

private:
    QTextShadowValueData m_current;
    QTextShadowValueData m_default;
};
