// The pages of text clips: the text page (font, transform, outline, shadow) and the text style page.
#pragma once

#include "attributes/QBaseAttributeSetWgt.h"

class QAttributeTextFont;
class QAttributeTextOutline;
class QAttributeTextShadow;
class QAttributeTextStyle;
class QAttributeTextTransform;

class QTextSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QTextSetWgt(QWidget *parent = nullptr);

    QAttributeTextFont *fontModule() const { return m_font; }
    QAttributeTextTransform *transformModule() const { return m_transform; }
    QAttributeTextOutline *outlineModule() const { return m_outline; }
    QAttributeTextShadow *shadowModule() const { return m_shadow; }

private:
    QAttributeTextFont *m_font = nullptr;
    QAttributeTextTransform *m_transform = nullptr;
    QAttributeTextOutline *m_outline = nullptr;
    QAttributeTextShadow *m_shadow = nullptr;
};

// The text style presets filling the whole page.
class QTextStyleSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QTextStyleSetWgt(QWidget *parent = nullptr);

    void updateDrawLayout() override;
    QAttributeTextStyle *styleModule() const { return m_style; }

private:
    QAttributeTextStyle *m_style = nullptr;
};
