#pragma once

// The General page of the Preferences: interface language (previewed while the dialog is open), automatic update
// checks, what closing the main window does, and bringing back every warning the user switched off.

#include "editor/QBasePreferWgt.h"

class QLabel;
class QGMBaseButton;
class QGMCheckBox;
class QGMComboBox;

class GeneralWidget : public QBasePreferWgt
{
    Q_OBJECT
public:
    explicit GeneralWidget(QWidget *parent = nullptr);
    ~GeneralWidget() override;

    void retranslate() override;
    void apply() override;
    QString title() const override;
    // Whether another language than the one loaded is chosen.
    bool languageChanged() const;

    QLabel *m_labLang;
    QGMComboBox *m_cmbLan;
    QLabel *m_labUpdates;
    QGMCheckBox *m_chkUpdates;
    QLabel *m_labClose;
    QGMComboBox *m_cmbClose;
    QLabel *m_labReset;
    QGMBaseButton *m_btnReset;

signals:
    void sendUpdate(bool on);
    void sendLanguageName(const QString &translationFile);
    void emitResetAllWarning();

public slots:
    void languageChange(int index);
    void OnBtnReset();
    void resetDefault() override;

protected:
    void updateDrawLayout() override;

private:
    bool m_autoUpdate = false;
    bool m_exitOnClose = false;
    int m_languageIndex = 0;
    bool m_warningsReset = false;
};
