// The words and letters of a text clip (text, family, colour, size, style flags, spacings, alignment)
// between the font module and the clip's text record.
#pragma once

#include "attributes/QBaseMediaInfoController.h"

#include <QMetaType>
#include <QString>

class QMediaBlockChunk;
struct QTextSettingData;

// The values the font module shows, copied whole into its undo commands.
struct QTextFontEditorInfo
{
    enum AlignType : qint32 { AlignLeft = 0, AlignRight = 1, AlignCenter = 2, AlignJustified = 3 };

    QString text;
    QString family;       // empty: the first entry of the family list
    qint32 colour = 0;    // ARGB
    qint32 size = 18;
    QString fontFile;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    qint32 spacingH = 0;  // letter spacing as shown, in hundredths: (spacing_h + 2) * 100
    qint32 spacingV = 0;  // line spacing as shown, in hundredths: (spacing_v + 10) * 100
    AlignType align = AlignLeft;
};
Q_DECLARE_METATYPE(QTextFontEditorInfo::AlignType)

class QTextFontController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QTextFontController(QObject *parent = nullptr);

    // Applies the values to the clip and, when it is the edited clip, takes them over and refreshes the
    // module. False without a data changer.
    virtual bool setTextFontData(QMediaBlockChunk *clip, const QTextFontEditorInfo &info);
    // Writes the values into the clip's live text record; false without one.
    virtual bool applyTextFontData(QMediaBlockChunk *clip, const QTextFontEditorInfo &info);

    const QTextFontEditorInfo &currentData() const { return m_current; }
    const QTextFontEditorInfo &defaultData() const { return m_default; }

    // Stores the clip's colours, outline and shadow as a new preset in the user's documents.
    bool saveTextStyle();

    static int alignCode(QTextFontEditorInfo::AlignType align);
    static QTextFontEditorInfo::AlignType alignFromCode(int asstype);
    static void recordToValues(const QTextSettingData &record, QTextFontEditorInfo &info);

signals:
    void emitText(const QString &text);
    void emitFamily(const QString &family);
    void emitTextColor(int colour);
    void emitTextSize(uint size);
    void emitTextBold(bool on);
    void emitTextItalic(bool on);
    void emitTextUnderline(bool on);
    void emitTextStrikeout(bool on);
    void emitTextSpacingH(int spacing);
    void emitTextSpacingV(int spacing);
    void emitTextAlignType(QTextFontEditorInfo::AlignType align);

public slots:
    void mediaDataSettingChanged() override;
    void mediaChangerChanged() override;
    virtual void setText(const QString &text);
    virtual void setFamily(const QString &family);
    virtual void setTextColor(int colour);
    virtual void setTextSize(uint size);
    virtual void setTextBold(bool on);
    virtual void setTextItalic(bool on);
    virtual void setTextUnderline(bool on);
    virtual void setTextStrikeout(bool on);
    virtual void setTextSpacingH(int spacing);
    virtual void setTextSpacingV(int spacing);
    virtual void setAlignType(QTextFontEditorInfo::AlignType align);
    void TextStyleChanged();

private:
    bool setFlag(bool &field, bool on, int position);

    QTextFontEditorInfo m_current;
    QTextFontEditorInfo m_default;
};
