/*
 * Separates the form's widget pointers from the dialog that fills them and handles the rename. A
 * caller sets the descriptor, runs the dialog and then reads isNameChanged(), as closing with OK
 * alone does not mean that the name changed.
 */
#pragma once

// "Details" of one imported media file: the common attributes and the video, audio or picture values the
// import recorded in its descriptor. OK renames the descriptor when the name was changed to a non-empty text.

#include "widgets/QGMWidget.h"

class QGroupBox;
class QLabel;
class QGMBaseButton;
class QGMLineEdit;
class QGMTMMediaBaseInfo;

// Holds plain pointers; the widgets belong to their Qt parents, so this struct deletes nothing.
// The null defaults matter, because updateDrawLayout tests m_btnCancel to see whether setupUi has
// run.
struct Ui_QGMMediaInfoDlg
{
    QGroupBox *m_gbAttributeInfo = nullptr;
    QLabel *m_lblLocation = nullptr;
    QLabel *m_lblName = nullptr;
    QLabel *m_lblSize = nullptr;
    QLabel *m_lblDuration = nullptr;
    QGMLineEdit *m_leName = nullptr;
    QGMLineEdit *m_leLocation = nullptr;
    QLabel *m_lblSizeValue = nullptr;
    QLabel *m_lblDurationValue = nullptr;
    QGroupBox *m_gbVideoInfo = nullptr;
    QLabel *m_lblVBitRate = nullptr;
    QLabel *m_lblVReslution = nullptr;
    QLabel *m_lblVFrame = nullptr;
    QLabel *m_lblVCodec = nullptr;
    QLabel *m_lblVCodecValue = nullptr;
    QLabel *m_lblVReslutionValue = nullptr;
    QLabel *m_lblVFrameValue = nullptr;
    QLabel *m_lblVBitRateValue = nullptr;
    QGroupBox *m_gbAudioInfo = nullptr;
    QLabel *m_lblASampleRate = nullptr;
    QLabel *m_lblAChannel = nullptr;
    QLabel *m_lblACodec = nullptr;
    QLabel *m_lblABitRate = nullptr;
    QLabel *m_lblABitRateValue = nullptr;
    QLabel *m_lblASampleRateValue = nullptr;
    QLabel *m_lblAChannelValue = nullptr;
    QLabel *m_lblACodecValue = nullptr;
    QGroupBox *m_gbPictureInfo = nullptr;
    QLabel *m_lblPFormat = nullptr;
    QLabel *m_lblPResolution = nullptr;
    QLabel *m_lblPExposureTime = nullptr;
    QLabel *m_lblPFormatValue = nullptr;
    QLabel *m_lblPResolutionValue = nullptr;
    QLabel *m_lblPExposureTimeValue = nullptr;
    QGMBaseButton *m_btnMax = nullptr;
    QGMBaseButton *m_btnClose = nullptr;
    QGMBaseButton *m_btnOk = nullptr;
    QGMBaseButton *m_btnMin = nullptr;
    QGMBaseButton *m_btnCancel = nullptr;

    void setupUi(QWidget *dialog);
};

class QGMMediaInfoDlg : public QGMDialog
{
    Q_OBJECT
public:
    explicit QGMMediaInfoDlg(QWidget *parent = nullptr);
    ~QGMMediaInfoDlg() override;

    // Called once, before exec(); the descriptor must outlive the dialog.
    void setMediaInfo(QGMTMMediaBaseInfo *info);
    // Becomes true in onOk just before the new title is written, and is not reset by another
    // setMediaInfo call.
    bool isNameChanged() const { return m_nameChanged; }
    const Ui_QGMMediaInfoDlg &form() const { return m_ui; }

    void updateDrawLayout() override;

    // Returns an empty string if either part is zero; 25 over 1 gives "25.00 fps".
    static QString frameRateText(quint32 numerator, quint32 denominator);

public slots:
    void onOk();

private:
    static void fitCaption(QLabel *label);
    static void placeRows(const QList<QLabel *> &captions, const QList<QWidget *> &values, bool valuesByCaption);

    Ui_QGMMediaInfoDlg m_ui;
    // Resource type taken from the descriptor, -1 until setMediaInfo runs; it decides which boxes
    // updateDrawLayout places.
    int m_kind = -1;
    QString m_initialName;
    bool m_nameChanged = false;
    // Not owned: the dialog writes the new title through this pointer but never deletes it.
    QGMTMMediaBaseInfo *m_resource = nullptr;
};
