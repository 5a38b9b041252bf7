// The font module of the text page: what a text clip says and how its letters look.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QTextFontController.h"

class QColorCtrl;
class QComboboxCtrl;
class QDSpinBoxCtrl;
class QFontStyleCtrl;
class QGMBaseButton;
class QTextAlignmentCtrl;
class QTextEditCtrl;

// Widget slots pass user edits to the controller, and the sourceChange slots bring its values back
// to the widgets. A new property needs both directions, a line in mediaAttributeRefresh() and a
// branch in OnChangeToDefault().
class QAttributeTextFont : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeTextFont(QWidget *parent = nullptr);

    void retranslate() override;
    void updateDrawLayout() override;

    // Can be null, so test the result before use.
    QTextFontController *fontController();
    QTextEditCtrl *textControl() const { return m_text; }
    QComboboxCtrl *familyControl() const { return m_family; }
    QColorCtrl *colorControl() const { return m_color; }
    QComboboxCtrl *sizeControl() const { return m_size; }
    QFontStyleCtrl *styleControl() const { return m_style; }
    QDSpinBoxCtrl *spacingControl() const { return m_spacingH; }
    QDSpinBoxCtrl *lineSpacingControl() const { return m_spacingV; }
    QTextAlignmentCtrl *alignControl() const { return m_align; }
    // The button exists in either mode and is only hidden outside manager mode.
    QGMBaseButton *saveStyleButton() const { return m_saveStyle; }

    // The families of the family list (without the added first entry), read once per process.
    static const QStringList &fontFamilies();

public slots:
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;
    void runManagerMode(bool on) override;
    void textEditChange();
    void indexFamilyChange(int index);
    void textColorChange(int colour);
    void indexTextSizeChange(int index);
    // Relies on sender() being the size box's line edit and does nothing when called directly.
    void textSizeEditFinish();
    void OnStyleButton(bool checked);
    void OnAlignButton(bool checked);
    void textSpaceChanged(double value);
    void lineSpaceChanged(double value);
    void saveTextStyle();
    // Expects a whole number as text and records an undo step at once.
    void respondTextSize(const QString &text);
    void sourceChangeText(const QString &text);
    void sourceChangeFamily(const QString &family);
    void sourceChangeTextColor(int colour);
    void sourceChangeTextSize(uint size);
    void sourceChangeAlign(QTextFontEditorInfo::AlignType align);
    void sourceChangeTextBold(bool on);
    void sourceChangeTextItalic(bool on);
    void sourceChangeUnderline(bool on);
    void sourceChangeTextStrikeout(bool on);
    void sourceChangeTextSpacingH(int spacing);
    void sourceChangeTextSpacingV(int spacing);
    void undoRefrshMediaToUi();
    // The start must arrive before the finish, as it stores the value that the finish compares
    // with and records as the old one.
    void sliderEditStarted(double value);
    void sliderEditFinished(double value);
    void textEditStarted(const QString &text);
    void textEditFinished(const QString &text);

protected:
    QBaseMediaInfoController *createController() override;

private:
    // Records one finished edit when the undo context has a stack.
    void pushCommand(const QTextFontEditorInfo &before, const QTextFontEditorInfo &after, const QString &text);
    // Compares all four style flags with the defaults, so each flag's slot calls it after its
    // change.
    void showStyleReset();

    QTextEditCtrl *m_text = nullptr;
    QComboboxCtrl *m_family = nullptr;
    QColorCtrl *m_color = nullptr;
    QComboboxCtrl *m_size = nullptr;
    QFontStyleCtrl *m_style = nullptr;
    QDSpinBoxCtrl *m_spacingH = nullptr;
    QDSpinBoxCtrl *m_spacingV = nullptr;
    QTextAlignmentCtrl *m_align = nullptr;
    // Spacing at the start of the running edit in spin box units, not in the controller's
    // hundredths; sliderEditFinished() converts it.
    double m_startValue = 0;
    // Null until late in the constructor, which updateDrawLayout() allows for.
    QGMBaseButton *m_saveStyle = nullptr;
    // Content at the start of the running text edit, moved on to the new text when an edit is
    // finished.
    QString m_startText;
};
