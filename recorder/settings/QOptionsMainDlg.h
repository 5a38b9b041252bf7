#pragma once

// The legacy options panel: three pages (basic, recording time, cursor) that the main window builds hidden at
// start-up and never shows. What the program gets from it is its construction: the pages load their stored
// values, write two corrections and the record folder back into the settings files, and set cursor, stop-time
// and schedule values in the recording-area model.

#include "widgets/QGMWidget.h"

class QCursorSelectDlg;
class QGMBaseButton;
class QGMCheckBox;
class QGMComboBox;
class QGMDateTimeEdit;
class QGMLineEdit;
class QKeyListenerLineEdit;
class QLabel;

class QBaseOptionsWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QBaseOptionsWgt(QWidget *parent = nullptr);
};

class QBasicOptions : public QBaseOptionsWgt
{
    Q_OBJECT
public:
    explicit QBasicOptions(QWidget *parent = nullptr);

    void setSavePath(const QString &path);

    QLabel *m_labSave;
    QLabel *m_labFormat;
    QLabel *m_labShortcut;
    QLabel *m_labKey;
    QLabel *m_labWaterMark;
    QGMBaseButton *m_btnFolder;
    QGMBaseButton *m_btnFormat;
    QGMBaseButton *m_btnWaterMark;
    QGMComboBox *m_cmbShortcuts;
    QKeyListenerLineEdit *m_editShortcuts;
    QLabel *m_labConflict;

signals:
    void emitShortcutEnable(bool enabled);
    void emitOnFormat();
    void emitResetFormat();

public slots:
    // Shows the chosen format of the video (true) or audio mode on the format button.
    void OnFormatChange(bool video);
    // Edits the picture watermark in its dialog; OK stores it and names the picture on the button.
    void OnWaterMark();
};

class QTimeOptions : public QBaseOptionsWgt
{
    Q_OBJECT
public:
    explicit QTimeOptions(QWidget *parent = nullptr);

    QGMCheckBox *m_chkManually;
    QGMLineEdit *m_editHr;
    QGMLineEdit *m_editMin;
    QGMLineEdit *m_editSec;
    QLabel *m_labHr;
    QLabel *m_labMin;
    QLabel *m_labSec;
    QGMCheckBox *m_chkSchedule;
    QLabel *m_labStart;
    QLabel *m_labStop;
    QGMDateTimeEdit *m_timeEditStart;
    QGMDateTimeEdit *m_timeEditStop;
    QLabel *m_lblSchedule;
};

class QCursorOptions : public QBaseOptionsWgt
{
    Q_OBJECT
public:
    explicit QCursorOptions(QWidget *parent = nullptr);
    ~QCursorOptions() override;

    QGMCheckBox *m_chkShow;
    QGMCheckBox *m_chkHighCursor;
    QGMCheckBox *m_chkHighClick;
    QGMComboBox *m_cmbCursor;
    QGMComboBox *m_cmbClick;
    QLabel *m_labPtCursor;
    QLabel *m_labPtClick;

private:
    QCursorSelectDlg *m_cursorPicker = nullptr;
    QCursorSelectDlg *m_clickPicker = nullptr;
};

class QOptionsMainDlg : public QGMWidget
{
    Q_OBJECT
public:
    explicit QOptionsMainDlg(QWidget *parent = nullptr);
    ~QOptionsMainDlg() override;

    QBasicOptions *basicOptions() const { return m_basic; }
    QTimeOptions *timeOptions() const { return m_time; }
    QCursorOptions *cursorOptions() const { return m_cursor; }

    QGMBaseButton *m_btnReset;

public slots:
    // Restores the default output formats (see resetFormatsToDefault) and tells the main window.
    void OnReset();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QBasicOptions *m_basic;
    QTimeOptions *m_time;
    QCursorOptions *m_cursor;
};

// Hours, minutes and seconds of a length in microseconds, as the time page shows them.
void splitMicroseconds(qint64 microseconds, int &hours, int &minutes, int &seconds);
