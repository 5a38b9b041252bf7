// Text style presets: a named text colour, shadow and outline applied to a text clip with one click.
// The program's presets are folders below "TextStyles" of the installation folder, each with a
// config.xml and a thumbnail; the manager loads them once at start-up.
#pragma once

#include "widgets/IBaseChunk.h"

#include <QColor>
#include <QObject>
#include <QVector>

// Sort key of a preset in its item's property store (decimal text).
#define TEXT_STYLE_SORT_ID QByteArrayLiteral("TEXT_STYLE_SORT_ID")

// One preset: its name is the item's name, the full path of its thumbnail the item's path string (textA).
class QTextStyleChunk : public IBaseChunk
{
public:
    QTextStyleChunk() = default;

    bool hasText() const { return m_hasText; }
    void setHasText(bool on) { m_hasText = on; }
    bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool on) { m_hasShadow = on; }
    bool hasOutline() const { return m_hasOutline; }
    void setHasOutline(bool on) { m_hasOutline = on; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &c) { m_textColor = c; }
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor &c) { m_shadowColor = c; }
    double shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(double v) { m_shadowOffset = v; }
    QColor outlineColor() const { return m_outlineColor; }
    void setOutlineColor(const QColor &c) { m_outlineColor = c; }
    double outlineSize() const { return m_outlineSize; }
    void setOutlineSize(double v) { m_outlineSize = v; }
    int shadowAngle() const { return m_shadowAngle; }
    void setShadowAngle(int v) { m_shadowAngle = v; }
    int outlineBlur() const { return m_outlineBlur; }
    void setOutlineBlur(int v) { m_outlineBlur = v; }
    int shadowBlur() const { return m_shadowBlur; }
    void setShadowBlur(int v) { m_shadowBlur = v; }

    using IBaseChunk::setName;
    void setName(const QString &name) { IBaseChunk::setName(name.toUtf8()); }
    QString nameText() const { return QString::fromUtf8(name()); }
    QString thumbnailFile() const { return QString::fromUtf8(textA()); }
    QString sortId() const { return QString::fromUtf8(getString(TEXT_STYLE_SORT_ID)); }

private:
    bool m_hasText = true;
    bool m_hasShadow = true;
    bool m_hasOutline = true;
    QColor m_textColor;
    QColor m_shadowColor;
    double m_shadowOffset = 0;
    QColor m_outlineColor;
    double m_outlineSize = 0;
    qint32 m_shadowAngle = 0;
    qint32 m_outlineBlur = 0;
    qint32 m_shadowBlur = 0;
};

class QTextStyleManager : public QObject
{
    Q_OBJECT
public:
    // Made on first use.
    static QTextStyleManager *instance();
    ~QTextStyleManager() override;

    // Replaces the list with every file below folder whose path contains filter.
    void loadStyles(const QString &folder, const QString &filter);
    void clear();
    bool isEmpty() const { return m_styles.isEmpty(); }
    // The list the style page's model shows; the manager owns its items.
    QVector<IBaseChunk *> *styleList() { return &m_styles; }

private:
    QTextStyleManager() = default;
    QVector<IBaseChunk *> m_styles;
};

// The preset in a config.xml; null when the file is missing or cannot be opened. The file is only
// read: one that does not parse gives an empty preset (no name, thumbnail, sort id, text, shadow or
// outline).
QTextStyleChunk *readTextStyle(const QString &path);
// Writes the preset as a new folder "Style", "Style1", ... inside folder. False for a null preset, an
// existing file that cannot be read, or a file that cannot be written.
bool writeTextStyle(const QString &folder, const QTextStyleChunk *style);
