/*
 * Builds the feedback form, keeps its submit button in step with the input and posts the signed
 * result. Changes of issue type or description end in refreshBtn, which alone decides whether
 * submitting is possible. onSubmit checks the e-mail address, signs the fields, starts the upload
 * thread and blocks in a waiting box; the thread's end closes that box and runs submitFinish,
 * which turns the answer into a toast. The request parameters, the signer and the issue types have
 * to be set before a submission can go out.
 */
#include "online/feedback/QGMFeedbackDialog.h"

#include "online/feedback/QGMFeedbackWidgets.h"
#include "online/QPostFeedbackThread.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMTextEdit.h"
#include "widgets/QProgressIndicator.h"

#include <QAbstractItemView>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QTextCursor>
#include <QUrl>

namespace {
constexpr int kWidth = 514;
constexpr int kHeight = 546;
constexpr int kLeft = 30;
} // namespace

QGMFeedbackDialog::QGMFeedbackDialog(QWidget *parent)
    : QGMStandardDialog(parent)
{
    qRegisterMetaType<QGMFeedItemInfo>("QGMFeedItemInfo");
    initWindow();
    initControls();
}

QGMFeedbackDialog::~QGMFeedbackDialog()
{
    // The thread has no parent, so it is deleted here, and its destructor waits for a running
    // upload. Before the first submission the pointer is null and the delete does nothing.
    delete m_thread;
}

void QGMFeedbackDialog::initWindow()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kWidth, kHeight);
    setBackgroundImageFile(appFilePath(QStringLiteral("/image/Feedback/bg.png")), false);
    setBackgroundColor(QColor(245, 245, 245));
    setTitleIconFile(appFilePath(QStringLiteral("/image/common/dlg_logo.png")));
    setTitleText(tr("Feedback"));
    setWindowTitle(tr("Feedback"));
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    connect(closeButton(), &QGMBaseButton::clicked, this, &QGMFeedbackDialog::close);
}

void QGMFeedbackDialog::initControls()
{
    m_issueTitle = new QStarLabel(this);
    m_issueTitle->setText(tr("Please select the scenario where the issue occurs:"));
    m_issueTitle->setStarVisible(true);
    m_issue = new QFBComboBox(this);
    m_issue->setMaxVisibleItems(20);
    m_issue->resize(kWidth - 2 * kLeft, 32);
    connect(m_issue, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QGMFeedbackDialog::issueChanged);

    m_descriptionTitle = new QStarLabel(this);
    m_descriptionTitle->setText(tr("Describe the problem in details:"));
    m_descriptionTitle->setStarVisible(false);
    m_description = new QGMTextEdit(this);
    m_description->textEdit()->setAcceptRichText(false);
    m_description->textEdit()->setPlaceholder(
        tr("1. Any suggestions or opinions are highly appreciated.\n2. For any problem, more specific description "
           "will help us optimize the \nproduct better."));
    m_description->resize(kWidth - 2 * kLeft, 120);
    // Created after the description as its sibling, so it is stacked above it and stays visible
    // when layoutContent moves it into the description's corner.
    m_counter = new QLabel(this);
    setDisCount(0);
    connect(m_description, &QGMTextEdit::textChanged, this, &QGMFeedbackDialog::OnDisTextChange);

    m_picturesTitle = new QStarLabel(this);
    m_picturesTitle->setText(tr("Upload pictures:"));
    m_picturesTitle->setStarVisible(false);
    m_pictures = new QFbImageOperate(this);
    m_pictures->resize(kWidth - 2 * kLeft, 130);

    m_emailTitle = new QStarLabel(this);
    m_emailTitle->setText(tr("Email:"));
    m_emailTitle->setStarVisible(false);
    m_email = new QGMLineEdit(this);
    m_email->setPlaceholder(tr("Leave your email here to help us optimizing the product persistently"));
    m_email->setTextMargins(10, 0, 10, 0);
    m_email->resize(kWidth - 2 * kLeft, 32);

    m_support = new QLabel(this);
    // The inner arg calls build the link first, and the result replaces the %1 of the translated
    // sentence, so a translation can put the link anywhere.
    m_support->setText(tr("If you need help, please go to the %1.Thanks!")
                           .arg(QStringLiteral("<a style='color: %1;' href = %2>%3</a>")
                                    .arg(QStringLiteral("red"), QStringLiteral("2"), tr("Support Center"))));
    connect(m_support, &QLabel::linkActivated, this, &QGMFeedbackDialog::OnSupportUrl);

    m_submit = new QGMBaseButton(this);
    m_submit->setStateImageFile(appFilePath(QStringLiteral("/image/Feedback/btn_submit.png")), 0);
    m_submit->setText(tr("Submit"));
    QFont font = m_submit->font();
    font.setPixelSize(15);
    m_submit->setFont(font);
    if (!m_submit->hasStateImage())
        m_submit->resize(120, 36);
    m_submit->setEnabled(false);
    connect(m_submit, &QGMBaseButton::clicked, this, &QGMFeedbackDialog::onSubmit);
    // Has to follow the creation of the submit button and the description title, because it ends
    // in refreshBtn, which uses both.
    resetIssueCombo();
    layoutContent();
}

void QGMFeedbackDialog::layoutContent()
{
    // The submit button is the last control initControls creates, so once it exists all the others
    // do too; an earlier layout call has nothing to place.
    if (!m_submit)
        return;
    int y = 50;
    // Puts a widget at the left margin and moves y below it. An issue title 20 high at y = 50 with
    // a gap of 6 puts the combo box at 76.
    const auto place = [&](QWidget *widget, int gap) {
        widget->move(kLeft, y);
        y += widget->height() + gap;
    };
    place(m_issueTitle, 6);
    place(m_issue, 14);
    place(m_descriptionTitle, 6);
    place(m_description, 14);
    m_counter->adjustSize();
    // Inside the description, 8 pixels from its right edge. It takes no room in the column, so y
    // stays as it is.
    m_counter->move(kLeft + m_description->width() - m_counter->width() - 8, m_description->geometry().bottom() - m_counter->height() - 4);
    place(m_picturesTitle, 6);
    place(m_pictures, 10);
    place(m_emailTitle, 6);
    place(m_email, 10);
    m_support->adjustSize();
    place(m_support, 10);
    m_submit->move((width() - m_submit->width()) / 2, height() - m_submit->height() - 16);
}

// Address, pid and did must not be empty, or onSubmit gives up with a failure toast; the version
// may be empty.
void QGMFeedbackDialog::setRequestParams(const QString &url, const QString &pid, const QString &did,
                                         const QString &version)
{
    m_requestUrl = url;
    m_pid = pid;
    m_did = did;
    m_version = version;
}

void QGMFeedbackDialog::addIssueType(const QString &text, const QString &feedbackType, int typeKey,
                                     bool descriptionRequired)
{
    QGMFeedItemInfo info;
    info.feedbackType = feedbackType;
    info.typeKey = typeKey;
    info.descriptionRequired = descriptionRequired;
    // The item carries its whole record, so issueChanged, signatureText and onSubmit read the type
    // from the combo box and need no parallel list. Call resetIssueCombo after the last addition
    // to clear the selection and fit the popup to the new texts.
    m_issue->addItem(text, QVariant::fromValue(info));
}

void QGMFeedbackDialog::resetIssueCombo()
{
    m_issue->setCurrentIndex(-1);
    m_issue->setPlaceholderText(tr("Problem you encountered"));
    m_issue->setToolTip(tr("Problem you encountered"));
    int widest = 0;
    const QFontMetrics metrics(m_issue->font());
    for (int i = 0; i < m_issue->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(m_issue->itemText(i)));
    // The widest text plus 20 pixels, but at most 500: a text of 300 gives 320, one of 600 gives
    // 500. An empty list gets 220.
    m_issue->view()->setMinimumWidth(m_issue->count() ? std::min(widest + 20, 500) : 220);
    refreshBtn();
}

QString QGMFeedbackDialog::description() const
{
    return m_description->textEdit()->toPlainText();
}

void QGMFeedbackDialog::issueChanged(int index)
{
    // For index -1 the item data is invalid and yields a default record, so the star goes out when
    // nothing is selected.
    const QGMFeedItemInfo info = m_issue->itemData(index).value<QGMFeedItemInfo>();
    m_descriptionTitle->setStarVisible(index >= 0 && info.descriptionRequired);
    refreshBtn();
}

void QGMFeedbackDialog::OnDisTextChange(const QString &)
{
    // setPlainText below emits the change signal again; the flag ends that nested call, and the
    // outer one updates the counter and the button.
    if (m_limiting)
        return;
    QTextEdit *edit = m_description->textEdit();
    QString text = edit->toPlainText();
    if (text.size() > kDescriptionLimit) {
        // The characters just typed beyond the limit go, the rest stays where it was.
        QTextCursor cursor = edit->textCursor();
        const int position = cursor.position();
        const int excess = text.size() - kDescriptionLimit;
        // The excess is taken from just before the cursor, where typed or pasted text ends. With
        // 1005 characters and the cursor at 505, from is 500 and the five characters 500 to 504
        // go.
        const int from = std::max(0, position - excess);
        text.remove(from, position - from);
        // Needed when fewer characters than the excess stand before the cursor: with 1005
        // characters and the cursor at 3, only three go, and the last two are cut from the end.
        if (text.size() > kDescriptionLimit)
            text.truncate(kDescriptionLimit);
        m_limiting = true;
        edit->setPlainText(text);
        m_limiting = false;
        // setPlainText puts the cursor at the start, so it is set back to where the removed
        // characters began.
        cursor = edit->textCursor();
        cursor.setPosition(std::min(from, text.size()));
        edit->setTextCursor(cursor);
    }
    setDisCount(std::min(text.size(), kDescriptionLimit));
    refreshBtn();
}

void QGMFeedbackDialog::setDisCount(int count)
{
    m_counter->setText(QStringLiteral("%1/%2").arg(count).arg(kDescriptionLimit));
    m_counter->adjustSize();
}

void QGMFeedbackDialog::refreshBtn()
{
    const bool chosen = m_issue->currentIndex() >= 0;
    // The star is also the stored state for "description required", so whoever changes its
    // visibility changes when the form can be submitted.
    const bool described = !m_descriptionTitle->isStarVisible() || !description().isEmpty();
    m_submit->setEnabled(chosen && described);
}

// The part before the @ needs at least two characters, a domain label may hold one inner hyphen,
// and the last label needs at least two lower-case letters.
bool QGMFeedbackDialog::isValidEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[a-z0-9A-Z]+[- | a-z0-9A-Z . _]+@([a-z0-9A-Z]+(-[a-z0-9A-Z]+)?\\.)+[a-z]{2,}$"));
    return pattern.match(email).hasMatch();
}

QByteArray QGMFeedbackDialog::signatureText() const
{
    const QGMFeedItemInfo info = m_issue->currentData().value<QGMFeedItemInfo>();
    // The keys stand in alphabetical order and the values go in raw, not percent-encoded. Each
    // value gets an arg call of its own before the pieces are joined, so a "%1" typed by the user
    // is not replaced by a later value. Pictures are not part of the signed text.
    return (QStringLiteral("content=%1&").arg(description()) + QStringLiteral("did=%1&").arg(m_did)
            + QStringLiteral("email=%1&").arg(m_email->text()) + QStringLiteral("feedback_type=%1&").arg(info.feedbackType)
            + QStringLiteral("pid=%1&").arg(m_pid) + QStringLiteral("type_key=%1&").arg(info.typeKey)
            + QStringLiteral("version=%1").arg(m_version))
        .toUtf8();
}

void QGMFeedbackDialog::onSubmit()
{
    const QString email = m_email->text();
    if (!email.isEmpty() && !isValidEmail(email)) {
        QFbMessageBox::showToast(tr("Please enter the correct email address."), this);
        return;
    }
    // Without a signer the signature stays empty, which the next test treats as a failed
    // submission.
    m_sign = m_signer ? QString::fromLatin1(m_signer(signatureText())) : QString();
    if (m_requestUrl.isEmpty() || m_pid.isEmpty() || m_did.isEmpty() || m_sign.isEmpty()) {
        QFbMessageBox::showToast(tr("Submission failed!"), this);
        return;
    }
    if (!m_thread) {
        // Created at the first submission and reused, so the signal is connected only once.
        m_thread = new QPostFeedbackThread;
        // One slot for both, so the result is handled before the waiting box's loop ends.
        connect(m_thread, &QPostFeedbackThread::emitFinish, this, [this] {
            if (m_waiting)
                m_waiting->close();
            submitFinish();
        });
    }
    QFbMessageBox waiting(this, false);
    // The box's constructor sets a minimum of 200 by 60, which would stop the resize to 90 wide,
    // so the minimum is lowered first.
    waiting.setMinimumSize(90, 80);
    waiting.resize(90, 80);
    auto *busy = new QProgressIndicator(&waiting);
    busy->setColor(Qt::white);
    // Centred in the box: (90 - 50) / 2 = 20 and (80 - 50) / 2 = 15.
    busy->setGeometry(20, 15, 50, 50);
    busy->startAnimation();
    waiting.move(geometry().center() - waiting.rect().center());
    m_waiting = &waiting;

    // Read from the same controls as signatureText, with no event loop in between, so the posted
    // fields match the signed ones.
    const QGMFeedItemInfo info = m_issue->currentData().value<QGMFeedItemInfo>();
    FeedbackRequest request;
    request.url = m_requestUrl;
    request.pid = m_pid;
    request.did = m_did;
    request.version = m_version;
    request.feedbackType = info.feedbackType;
    request.typeKey = QString::number(info.typeKey);
    request.content = description();
    request.email = email;
    request.sign = m_sign;
    request.images = m_pictures->imagePaths();
    m_thread->post(request);
    // The end of the upload arrives queued, so the box is up before anything can close it.
    waiting.exec();
    m_waiting = nullptr;
}

void QGMFeedbackDialog::submitFinish()
{
    const QString response = m_thread ? m_thread->response() : QString();
    if (response.isEmpty()) {
        QFbMessageBox::showToast(tr("Network error. Please check your network connection!"), this);
        return;
    }
    // Text that is not a JSON object gives an undefined value here. Only the boolean true counts
    // as success; the string "true" or the number 1 ends in the failure toast.
    const QJsonValue status = QJsonDocument::fromJson(response.toUtf8()).object().value(QStringLiteral("status"));
    qDebug("-submitFinish--- %d bytes", int(response.size()));
    if (status.isBool() && status.toBool()) {
        // The form closes first, so the toast is centred on the form's parent; the failure toasts
        // leave the form open with its input for another try.
        close();
        QFbMessageBox::showToast(tr("Submitted successfully! Thank you for your feedback!"), parentWidget());
    } else {
        QFbMessageBox::showToast(tr("Submission failed!"), this);
    }
}

// The link's own target is only a placeholder and is ignored; the address comes from
// setSupportUrl.
void QGMFeedbackDialog::OnSupportUrl(const QString &)
{
    if (m_supportUrl.isEmpty())
        return;
    const QUrl url(m_supportUrl);
    // Other schemes, such as file, are not handed to the desktop, which could open a local program
    // for them.
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        QDesktopServices::openUrl(url);
}
