/*
 * Declares the feedback form and the record stored with each issue type. The owner sets the signer
 * and the request parameters, adds the issue types and then calls resetIssueCombo before showing
 * the form. From then on the slots drive it: input changes refresh the counter and the button, and
 * onSubmit leads to submitFinish once the upload ends.
 */
#pragma once

#include "editor/common/QGMStandardDialog.h"

#include <QMetaType>
#include <QPointer>
#include <QString>

#include <functional>

class QFBComboBox;
class QFbImageOperate;
class QFbMessageBox;
class QGMBaseButton;
class QGMLineEdit;
class QGMTextEdit;
class QLabel;
class QPostFeedbackThread;
class QStarLabel;

// One issue type of the feedback form.
struct QGMFeedItemInfo
{
    // Both values are signed and posted with the form, the key as a decimal number.
    QString feedbackType;
    int typeKey = 0;
    bool descriptionRequired = false;
};
Q_DECLARE_METATYPE(QGMFeedItemInfo)

// The feedback form: issue type, description, up to five pictures and an e-mail address, posted signed as one
// multipart request on a thread of its own while a waiting box stays up.
class QGMFeedbackDialog : public QGMStandardDialog
{
    Q_OBJECT
public:
    using Signer = std::function<QByteArray(const QByteArray &)>;
    // Counted in QString units, so a character outside the basic plane, such as many emoji, counts
    // as two.
    static constexpr int kDescriptionLimit = 1000;

    explicit QGMFeedbackDialog(QWidget *parent = nullptr);
    ~QGMFeedbackDialog() override;

    // Gets the UTF-8 text of signatureText; its result is read as Latin-1, and an empty one stops
    // the submission.
    void setSignFunction(const Signer &signer) { m_signer = signer; }
    void setRequestParams(const QString &url, const QString &pid, const QString &did, const QString &version);
    void addIssueType(const QString &text, const QString &feedbackType, int typeKey, bool descriptionRequired);
    void resetIssueCombo();
    void setSupportUrl(const QString &url) { m_supportUrl = url; }

    // The text handed to the signer for the current form.
    QByteArray signatureText() const;
    static bool isValidEmail(const QString &email);

    QFBComboBox *issueCombo() const { return m_issue; }
    QGMTextEdit *descriptionEdit() const { return m_description; }
    QGMLineEdit *emailEdit() const { return m_email; }
    QFbImageOperate *pictures() const { return m_pictures; }
    QGMBaseButton *submitButton() const { return m_submit; }
    QLabel *counterLabel() const { return m_counter; }
    QStarLabel *descriptionTitle() const { return m_descriptionTitle; }

public slots:
    void issueChanged(int index);
    void OnDisTextChange(const QString &text);
    void setDisCount(int count);
    void refreshBtn();
    void onSubmit();
    void submitFinish();
    void OnSupportUrl(const QString &link);

protected:
    void layoutContent() override;

private:
    void initWindow();
    void initControls();
    QString description() const;

    QString m_requestUrl;
    QString m_supportUrl;
    QString m_pid;
    QString m_did;
    QString m_sign;
    QString m_version;
    Signer m_signer;
    // Owned without a QObject parent; null until the first submission.
    QPostFeedbackThread *m_thread = nullptr;
    // Points to a box on onSubmit's stack, and turns null by itself when that box is destroyed.
    QPointer<QFbMessageBox> m_waiting;

    QStarLabel *m_issueTitle = nullptr;
    QFBComboBox *m_issue = nullptr;
    QStarLabel *m_descriptionTitle = nullptr;
    QGMTextEdit *m_description = nullptr;
    QLabel *m_counter = nullptr;
    QStarLabel *m_picturesTitle = nullptr;
    QFbImageOperate *m_pictures = nullptr;
    QStarLabel *m_emailTitle = nullptr;
    QGMLineEdit *m_email = nullptr;
    QLabel *m_support = nullptr;
    QGMBaseButton *m_submit = nullptr;
    // True while OnDisTextChange itself replaces the text.
    bool m_limiting = false;
};
